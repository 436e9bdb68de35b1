// Wall-clock instants as ISO-8601 UTC text, for the analytics and log files.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace qv {

/// The wall clock the desktop sinks stamp their lines with; the App hands in its own.
using WallClock = std::function<std::chrono::system_clock::time_point()>;

/// "2026-12-22T19:18:57.123Z": UTC, milliseconds, truncated toward the past.
std::string format_utc_iso8601(std::chrono::system_clock::time_point instant);

}  // namespace qv
