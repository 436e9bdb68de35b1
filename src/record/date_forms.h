// The two fixed date texts the preference store holds, with the invariant
// culture's digits and separators:
//
//   round-trip "o":  2024-05-01T13:45:30.1234567+02:00  ("SpinTimer")
//   general "G":     05/01/2024 13:45:30                ("lastClaimTime", "StartTime", ...)
//
// Instants are system_clock time points; a local text is written with the zone
// offset the caller gives (LocalClock supplies the device's). Parsing is exact:
// anything else is rejected with nullopt, never half-read. An instant outside
// 1970–2200 (UTC) is not a date the game wrote and reads as an impossible date, so
// no arithmetic on a parsed instant can overflow the clock; every instant inside
// reads back from its text at any offset.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

using TimePoint = std::chrono::system_clock::time_point;

/// `instant` as local time at `utc_offset`, in the round-trip form with seven
/// fraction digits (100 ns ticks, truncated toward the past) and the offset.
std::string FormatRoundTrip(TimePoint instant, std::chrono::seconds utc_offset);

/// Parses the round-trip form exactly: "yyyy-MM-ddTHH:mm:ss.fffffff" followed by
/// "+hh:mm" / "-hh:mm", "Z" (universal), or nothing (a local time, read at
/// `unzoned_offset`). Nullopt for any other text or an impossible date.
std::optional<TimePoint> ParseRoundTrip(std::string_view text, std::chrono::seconds unzoned_offset);

/// `instant` at `utc_offset` as "MM/dd/yyyy HH:mm:ss" (seconds truncated).
std::string FormatGeneral(TimePoint instant, std::chrono::seconds utc_offset);

/// Parses "MM/dd/yyyy HH:mm:ss" exactly, read at `utc_offset`; nullopt otherwise.
std::optional<TimePoint> ParseGeneral(std::string_view text, std::chrono::seconds utc_offset);

}  // namespace qv
