// Wall-clock instants as ISO-8601 UTC text, for the analytics and log files
// and the dates the desktop stand-ins keep in the preference store.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

/// The wall clock the desktop sinks stamp their lines with; the App hands in its own.
using WallClock = std::function<std::chrono::system_clock::time_point()>;

/// "2026-12-22T19:18:57.123Z": UTC, milliseconds, truncated toward the past.
std::string format_utc_iso8601(std::chrono::system_clock::time_point instant);

/// The years parse_utc_iso8601 accepts, as the player record's dates.
inline constexpr int kFirstUtcYear = 1970;
inline constexpr int kLastUtcYear = 2200;

/// Reads text written by format_utc_iso8601 (the milliseconds may be left out):
/// exactly those digits, a year in [kFirstUtcYear, kLastUtcYear]; nullopt otherwise.
std::optional<std::chrono::system_clock::time_point> parse_utc_iso8601(std::string_view text);

}  // namespace qv
