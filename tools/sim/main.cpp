// quorvane-sim: runs the game's real controllers headless on virtual time, for
// balancing, bots and benchmarks. `quorvane-sim <command> [options]`.
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "commands.h"
#include "ttt_command.h"

namespace {

struct Command {
  std::string_view name;
  std::string_view summary;
  int (*run)(std::span<const std::string_view> args);
};

// One row per subcommand.
constexpr Command kCommands[] = {
    {"match", "whole snakes-and-ladders matches, one JSON object", qv::sim::RunMatchCommand},
    {"ttt", "the tic-tac-toe computer's move for each board on standard input", qv::sim::RunTttCommand},
};

/// The top level: --help and --version; anything else before a command is bad usage.
qv::cli::CommandLine top_level() {
  qv::cli::CommandLine cl("quorvane-sim", "the game's real controllers headless on virtual time");
  cl.set_usage("usage: quorvane-sim <command> [options]   (its options: <command> --help)");
  std::string commands = "commands:\n";
  for (const Command& c : kCommands) {
    std::string line = "  " + std::string(c.name);
    line.resize(10, ' ');
    commands += line + std::string(c.summary) + "\n";
  }
  cl.set_epilogue(commands);
  return cl;
}

}  // namespace

int main(int argc, char** argv) {
  qv::cli::CommandLine top = top_level();
  if (argc >= 2) {
    const std::string_view name = argv[1];
    std::vector<std::string_view> args(argv + 2, argv + argc);
    for (const Command& c : kCommands)
      if (c.name == name) return c.run(args);
    if (name.rfind("-", 0) != 0) {
      std::fprintf(stderr, "quorvane-sim: unknown command \"%s\" (see quorvane-sim --help)\n", argv[1]);
      return 2;
    }
  }
  if (const std::optional<int> status = top.parse_or_exit_status(argc, argv)) return *status;
  // No command at all.
  std::fprintf(stderr, "quorvane-sim: which command? (see quorvane-sim --help)\n%s", top.help().c_str());
  return 2;
}
