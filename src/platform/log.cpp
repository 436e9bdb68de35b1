/*
 * Filters lines by level for standard error, or hands them unfiltered to several logs in turn.
 */
#include "platform/log.h"

#include <cstdio>
#include <utility>

namespace qv {

void StderrLog::write(LogLevel level, std::string_view line) {
  if (level < min_level_) return;
  // Indexed by the LogLevel value, so the order must match the enum.
  static constexpr const char* kNames[] = {"debug", "info", "warning", "error"};
  // A string_view need not end in a null, hence the explicit length.
  std::fprintf(stderr, "[%s] %.*s\n", kNames[static_cast<int>(level)], static_cast<int>(line.size()), line.data());
}

TeeLog::TeeLog(std::unique_ptr<Log> first) { add(std::move(first)); }

void TeeLog::add(std::unique_ptr<Log> more) {
  if (more) logs_.push_back(std::move(more));
}

void TeeLog::write(LogLevel level, std::string_view line) {
  for (const auto& log : logs_) log->write(level, line);
}

}  // namespace qv
