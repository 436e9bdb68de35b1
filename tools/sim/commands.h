// The simulator's subcommands. Each lives in its own <name>_command.cpp and
// takes the arguments after its name; main.cpp's table dispatches to them.
#pragma once

#include <span>
#include <string_view>

namespace qv::sim {

/// `match --mode offline|robot|online|realtime --matches N --seed S [--frame SECONDS]`: whole
/// snakes-and-ladders matches, one JSON object on standard output.
int RunMatchCommand(std::span<const std::string_view> args);

}  // namespace qv::sim
