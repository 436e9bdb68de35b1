// Reading the economy pages' stored dates, and the time-span texts they show.
//
// The stored dates ("lastClaimTime" in universal time, "RewardsCompletionDateTime"
// and "StartTime" in local time) use the general date-time form of the record's
// date forms (record/date_forms.h), "MM/dd/yyyy HH:mm:ss". A text that does not
// parse counts as missing: the reader logs one line naming the key and the page
// goes on as if the key were absent. "Now" comes from the game's LocalClock
// (record/local_clock.h), which tests move by days.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "record/date_forms.h"

namespace qv {

class Context;

/// Which zone a stored date's fields are in.
enum class DateZone { Universal, Local };

/// The current instant of this game's clock.
TimePoint EconomyNow(Context& ctx);

/// The current time as the general form in the given zone ("05/01/2024 13:45:30").
std::string NowGeneralText(Context& ctx, DateZone zone);

/// The date stored under `key`: nullopt when the key is missing or empty, and
/// also (with one log line) when its text does not parse.
std::optional<TimePoint> ReadStoredDate(Context& ctx, std::string_view key, DateZone zone);

/// Whole seconds of a span, truncated toward zero (a time span's components).
long long WholeSeconds(std::chrono::nanoseconds span);

/// "hh:mm:ss" from the hours component (0..23, whole days dropped), minutes and
/// seconds of `span`, each two digits (a negative part prints as "-05").
std::string FormatSpanHms(std::chrono::nanoseconds span);

/// "{0:00}:{1:00}:{2:00}" of s / 3600, (s % 3600) / 60 and s % 60 (integer division).
std::string FormatClockSeconds(long long s);

/// "{0} d, {1} h, {2} m, {3} sec": days, hours 0..23, minutes and seconds of `span`.
std::string FormatSpanDhms(std::chrono::nanoseconds span);

/// Two digits at least, a minus sign in front of a negative value ("-05").
std::string TwoDigits(long long v);

}  // namespace qv
