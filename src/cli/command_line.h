// The programs' one command-line parser: the game, the server, the simulator and
// the asset generator read their options through it, so that every one of them
// takes `--opt value` and `--opt=value`, names the option in every error, answers
// --help with a table of its options and --version with the build's version, and
// exits 2 on bad usage and 0 after --help or --version.
//
//   qv::cli::CommandLine cl("quorvane-assets", "draws every picture and sound the game loads");
//   cl.value("--out", "DIR", "the resources folder to write", [&](std::string_view v) { out = v; return ""; });
//   cl.flag("--pictures-only", "no sounds", [&] { pictures_only = true; });
//   if (const std::optional<int> status = cl.parse_or_exit_status(argc, argv)) return *status;
//
// A value's handler returns "" when it takes the value, else the whole error line
// ("--scene needs a scene number from 0 to 7, got \"9\""), which should name the option.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::cli {

/// What a value handler returns: empty when the value was taken, else the error.
using Problem = std::string;

class CommandLine {
 public:
  /// `program` starts every error line and the help; `summary` is the help's first line.
  CommandLine(std::string program, std::string summary);

  /// An option without a value (`--offline`).
  void flag(std::string name, std::string help, std::function<void()> take);
  /// An option with one value (`--listen HOST:PORT`); repeatable when the handler keeps every value.
  void value(std::string name, std::string value_name, std::string help,
             std::function<Problem(std::string_view value)> take);
  /// Another spelling of an option already added (`-h` for `--help`).
  void alias(std::string name, const std::string& of);
  /// A heading in the help before the options added after it ("limits:").
  void section(std::string heading);
  /// The usage line under the summary; by default "usage: PROGRAM [options]".
  void set_usage(std::string usage) { usage_ = std::move(usage); }
  /// Text at the end of the help (signals, files, exit statuses).
  void set_epilogue(std::string text) { epilogue_ = std::move(text); }

  enum class Outcome {
    Run,       ///< every option taken: go on
    Help,      ///< --help was given
    Version,   ///< --version was given
    BadUsage,  ///< error() says what is wrong
  };
  /// Reads `args` (without the program name). The first problem stops it.
  Outcome parse(const std::vector<std::string>& args);
  /// The line that says what was wrong after BadUsage.
  const std::string& error() const { return error_; }

  /// The help: summary, usage, one line or more per option.
  std::string help() const;
  /// "PROGRAM VERSION", as --version prints it.
  std::string version_line() const;

  /// parse() from main's arguments, with the standard handling: --help and --version
  /// print to standard output (status 0), bad usage prints "PROGRAM: error" and a hint
  /// to standard error (status 2); nullopt when the program should run.
  std::optional<int> parse_or_exit_status(int argc, char** argv);
  /// The same for arguments without the program name (a subcommand's).
  std::optional<int> parse_or_exit_status(const std::vector<std::string>& args);

 private:
  struct Option {
    std::string name;
    std::string value_name;  ///< empty: a flag
    std::string help;
    std::function<void()> take_flag;
    std::function<Problem(std::string_view)> take_value;
    std::vector<std::string> aliases;
  };
  struct Entry {
    std::string heading;     ///< a section heading when not empty
    std::size_t option = 0;  ///< else the index of an option
  };
  Option* find(std::string_view name);

  std::string program_;
  std::string summary_;
  std::string usage_;
  std::string epilogue_;
  std::vector<Option> options_;
  std::vector<Entry> layout_;
  std::string error_;
};

/// This build's version: the project's version, with `git describe` of the source
/// tree when it was configured from a git checkout ("1.0.0 (v1.0.0-12-gabc1234)").
std::string_view build_version();

}  // namespace qv::cli
