// One line of a play script read into a command, apart from any running game,
// so that the reading can be tested (and fuzzed) on its own. The runner acts on
// the command; what a command means is described in script_runner.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv {

struct ScriptCommand {
  enum class Kind { Tap, Type, KeyBack, Wait, Shot, Dump, FocusLost, Quit };
  Kind kind = Kind::Dump;
  std::string name;    ///< the node (tap, type) or the file (shot)
  std::string text;    ///< what `type` enters
  double seconds = 0;  ///< how long `wait` lets the game run: finite and not negative
};

/// A line read: a command, nothing (a blank line or a comment), or an error
/// naming what is wrong with it.
struct ScriptLine {
  std::optional<ScriptCommand> command;
  std::string error;  ///< empty unless the line is refused
};

ScriptLine ParseScriptLine(std::string_view line);

}  // namespace qv
