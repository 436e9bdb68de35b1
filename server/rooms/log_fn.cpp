/*
 * Turns log levels into names and back through one table, and builds a log line from a time, a
 * level and a text.
 */
#include "server/rooms/log_fn.h"

#include <cstdio>
#include <ctime>

namespace qv::server {

namespace {
// Indexed by the value of LogLevel, so the order must follow the enum's.
constexpr std::string_view kNames[] = {"debug", "info", "notice", "warning", "error"};
}  // namespace

std::string_view log_level_name(LogLevel level) { return kNames[static_cast<int>(level)]; }

std::string format_log_line(std::chrono::system_clock::time_point when, LogLevel level, std::string_view line) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
  // Division truncates towards zero, so a fraction before 1970 needs one second less: -1 ms gives
  // second -1 and, below, 999 ms.
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(((ms % 1000) + 1000) % 1000));
  std::string out = stamp;
  out += " [";
  out += log_level_name(level);
  out += "] ";
  out += line;
  return out;
}

std::optional<LogLevel> parse_log_level(std::string_view name) {
  for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i)
    if (kNames[i] == name) return static_cast<LogLevel>(i);
  return std::nullopt;
}

}  // namespace qv::server
