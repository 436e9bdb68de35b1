// The play-script line reader on any text: a line is a command, nothing, or an
// error that says why, and a wait is always a finite, non-negative time.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/script_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const qv::ScriptLine line = qv::ParseScriptLine(text);
  if (line.command && !line.error.empty()) std::abort();
  if (!line.command) return 0;
  const qv::ScriptCommand& c = *line.command;
  using Kind = qv::ScriptCommand::Kind;
  if (c.kind == Kind::Wait && !(std::isfinite(c.seconds) && c.seconds >= 0)) std::abort();
  if ((c.kind == Kind::Tap || c.kind == Kind::Type || c.kind == Kind::Shot) && c.name.empty()) std::abort();
  return 0;
}
