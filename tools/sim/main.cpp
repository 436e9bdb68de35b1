// quorvane-sim: runs the game's real controllers headless on virtual time, for
// balancing, bots and benchmarks. `quorvane-sim <command> [options]`.
#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

#include "commands.h"
#include "ttt_command.h"

namespace {

struct Command {
  std::string_view name;
  std::string_view usage;
  int (*run)(std::span<const std::string_view> args);
};

// One row per subcommand.
constexpr Command kCommands[] = {
    {"match",
     "match --mode offline|robot|online|realtime --matches N --seed S [--jobs N] [--frame SECONDS] [--frame-by-frame]",
     qv::sim::RunMatchCommand},
    {"ttt", "ttt [--jobs N] < boards.txt", qv::sim::RunTttCommand},
};

int usage() {
  std::fprintf(stderr, "usage: quorvane-sim <command> [options]\ncommands:\n");
  for (const Command& c : kCommands) std::fprintf(stderr, "  %.*s\n", static_cast<int>(c.usage.size()), c.usage.data());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string_view name = argv[1];
  std::vector<std::string_view> args(argv + 2, argv + argc);
  for (const Command& c : kCommands)
    if (c.name == name) return c.run(args);
  std::fprintf(stderr, "quorvane-sim: unknown command \"%s\"\n", argv[1]);
  return usage();
}
