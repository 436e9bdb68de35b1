#include "platform/log.h"

#include <cstdio>

namespace qv {

void StderrLog::write(LogLevel level, std::string_view line) {
  if (level < min_level_) return;
  static constexpr const char* kNames[] = {"debug", "info", "warning", "error"};
  std::fprintf(stderr, "[%s] %.*s\n", kNames[static_cast<int>(level)], static_cast<int>(line.size()), line.data());
}

}  // namespace qv
