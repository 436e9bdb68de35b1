/*
 * Turns an argument list into handler calls and prints the help that matches. Options sit in one
 * list, while a second one keeps the order of options and headings for the help. Parsing goes left
 * to right, calling each handler as its option is met, and stops at the first problem; the
 * exit-status functions turn the outcome into output and a status. Options have to be added before
 * parsing, and an option before its alias.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace qv::cli {

namespace {
/// The column where an option's help starts, and the width it is wrapped to.
constexpr std::size_t kHelpColumn = 26;
// Leaves 80 - 26 = 54 characters for the help text beside the names.
constexpr std::size_t kLineWidth = 80;

/// `text` in lines of at most `width` characters, broken between words; a '\n' in it always
/// breaks. A word longer than the width stands alone on its line.
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    const std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string line;
    std::size_t at = 0;
    // The <= lets an empty paragraph through once with an empty word, and at = size + 1 then ends
    // the loop.
    while (at <= paragraph.size()) {
      std::size_t space = paragraph.find(' ', at);
      if (space == std::string::npos) space = paragraph.size();
      const std::string word = paragraph.substr(at, space - at);
      // The 1 is the joining space: at width 54 a line of 50 still takes a word of 3 but not one
      // of 4. An empty line takes a word of any length, so no blank line is pushed before an
      // overlong one.
      if (!line.empty() && line.size() + 1 + word.size() > width) {
        lines.push_back(line);
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
      at = space + 1;
    }
    // Runs for an empty paragraph too, so the result has at least one line and an option with
    // empty help still gets its row.
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}
}  // namespace

CommandLine::CommandLine(std::string program, std::string summary)
    : program_(std::move(program)), summary_(std::move(summary)), usage_("usage: " + program_ + " [options]") {}

void CommandLine::flag(std::string name, std::string help, std::function<void()> take) {
  // The size before the push is the index the new option is about to get.
  layout_.push_back({.option = options_.size()});
  options_.push_back({.name = std::move(name), .help = std::move(help), .take_flag = std::move(take)});
}

// The value name must not be empty: parse() tells flags from value options by it and would call
// the unset take_flag.
void CommandLine::value(std::string name, std::string value_name, std::string help,
                        std::function<Problem(std::string_view)> take) {
  layout_.push_back({.option = options_.size()});
  options_.push_back({.name = std::move(name),
                      .value_name = std::move(value_name),
                      .help = std::move(help),
                      .take_value = std::move(take)});
}

// Does nothing when no option called `of` has been added yet.
void CommandLine::alias(std::string name, const std::string& of) {
  if (Option* o = find(of)) o->aliases.push_back(std::move(name));
}

void CommandLine::section(std::string heading) { layout_.push_back({.heading = std::move(heading)}); }

// The first match wins when a name was added twice. The pointer goes into options_, so adding
// another option can invalidate it.
CommandLine::Option* CommandLine::find(std::string_view name) {
  for (Option& o : options_)
    if (o.name == name || std::find(o.aliases.begin(), o.aliases.end(), name) != o.aliases.end()) return &o;
  return nullptr;
}

CommandLine::Outcome CommandLine::parse(const std::vector<std::string>& args) {
  error_.clear();
  bool help = false;
  bool version = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // --opt=value; a lone "-" or a word that is no option is refused as such below.
    std::string_view name = arg;
    std::optional<std::string_view> inline_value;
    if (arg.rfind("--", 0) == 0) {
      // Splits at the first '=', so "--opt=a=b" gives the value "a=b", and "--opt=" gives an empty
      // value that still counts as given.
      if (const auto eq = arg.find('='); eq != std::string::npos) {
        name = std::string_view(arg).substr(0, eq);
        inline_value = std::string_view(arg).substr(eq + 1);
      }
    }
    // Tested before the added options, so an added "--help" would not be reached. Parsing goes on
    // afterwards, and a later bad argument still ends in BadUsage.
    if (name == "--help" || name == "-h" || name == "--version") {
      if (inline_value) {
        error_ = std::string(name) + " takes no value, got \"" + std::string(*inline_value) + "\"";
        return Outcome::BadUsage;
      }
      (name == "--version" ? version : help) = true;
      continue;
    }
    Option* o = find(name);
    if (!o) {
      error_ = arg.rfind("-", 0) == 0 ? "unknown option \"" + std::string(name) + "\""
                                      : "unexpected argument \"" + arg + "\" (options start with --)";
      return Outcome::BadUsage;
    }
    if (o->value_name.empty()) {
      if (inline_value) {
        error_ = o->name + " takes no value, got \"" + std::string(*inline_value) + "\"";
        return Outcome::BadUsage;
      }
      o->take_flag();
      continue;
    }
    // The view points into args, so a handler that keeps the value has to copy it.
    std::string_view value;
    if (inline_value) {
      value = *inline_value;
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like: in "--out --help" the value is
      // "--help". The increment keeps the loop from reading it again as an option.
      value = args[++i];
    } else {
      error_ = o->name + " needs a value (" + o->value_name + ")";
      return Outcome::BadUsage;
    }
    // Handlers already called for earlier arguments are not undone when this one refuses.
    if (Problem why = o->take_value(value); !why.empty()) {
      error_ = std::move(why);
      return Outcome::BadUsage;
    }
  }
  // --help wins over --version, and both over the checks the program makes after parsing.
  if (help) return Outcome::Help;
  if (version) return Outcome::Version;
  return Outcome::Run;
}

std::string CommandLine::help() const {
  std::string out = program_ + ": " + summary_ + "\n\n" + usage_ + "\n\n";
  auto add = [&out](std::string left, const std::string& text) {
    left = "  " + left;
    // A name too long for the column gets a line of its own, and its help starts below it.
    if (left.size() + 1 > kHelpColumn) {
      out += left + "\n";
      left.clear();
    }
    // Pads the name to the column. At most 25 characters, indent included, get here with a name,
    // which leaves at least one space before the help.
    left.resize(kHelpColumn, ' ');
    // Continuation lines of the help text line up under its first one.
    bool first = true;
    for (const std::string& line : wrapped(text, kLineWidth - kHelpColumn)) {
      out += (first ? left : std::string(kHelpColumn, ' ')) + line + "\n";
      first = false;
    }
  };
  for (const Entry& e : layout_) {
    // An empty heading marks an option entry, so section() must be given some text; otherwise its
    // entry would print as option 0.
    if (!e.heading.empty()) {
      out += "\n" + e.heading + "\n";
      continue;
    }
    const Option& o = options_[e.option];
    std::string left = o.name;
    for (const std::string& a : o.aliases) left += ", " + a;
    if (!o.value_name.empty()) left += " " + o.value_name;
    add(left, o.help);
  }
  add("--help, -h", "this text");
  add("--version", "the version of this build");
  // Goes out as given, neither wrapped nor ended with a newline.
  if (!epilogue_.empty()) out += "\n" + epilogue_;
  return out;
}

std::string CommandLine::version_line() const { return program_ + " " + std::string(build_version()); }

std::optional<int> CommandLine::parse_or_exit_status(int argc, char** argv) {
  // Skips the program name, so argc must be at least 1.
  return parse_or_exit_status(std::vector<std::string>(argv + 1, argv + argc));
}

std::optional<int> CommandLine::parse_or_exit_status(const std::vector<std::string>& args) {
  switch (parse(args)) {
    case Outcome::Run:
      return std::nullopt;
    case Outcome::Help:
      std::fputs(help().c_str(), stdout);
      return 0;
    case Outcome::Version:
      std::printf("%s\n", version_line().c_str());
      return 0;
    case Outcome::BadUsage:
      break;
  }
  std::fprintf(stderr, "%s: %s (see %s --help)\n", program_.c_str(), error_.c_str(), program_.c_str());
  return 2;
}

}  // namespace qv::cli
