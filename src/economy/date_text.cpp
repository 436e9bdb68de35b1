/*
 * Turns the game clock and stored date texts into instants, and time spans into display text.
 * Instants are independent of zone; an offset comes in only when a text is written or parsed. The
 * span formatters first cut to whole seconds, then split those with integer division.
 */
#include "economy/date_text.h"

#include <cstdio>

#include "common/context.h"
#include "platform/log.h"
#include "record/local_clock.h"

namespace qv {

namespace {
std::chrono::seconds offset_of(Context& ctx, DateZone zone, TimePoint at) {
  return zone == DateZone::Universal ? std::chrono::seconds{0} : GetLocalClock(ctx).utc_offset(at);
}
}  // namespace

TimePoint EconomyNow(Context& ctx) { return GetLocalClock(ctx).now(); }

std::string NowGeneralText(Context& ctx, DateZone zone) {
  // One instant serves both the text and its offset, so the two cannot disagree around a change of
  // local offset.
  const TimePoint now = EconomyNow(ctx);
  return FormatGeneral(now, offset_of(ctx, zone, now));
}

std::optional<TimePoint> ReadStoredDate(Context& ctx, std::string_view key, DateZone zone) {
  Preferences& prefs = ctx.prefs();
  if (!prefs.has_key(key)) return std::nullopt;
  const std::string text = prefs.get_string(key);
  if (text.empty()) return std::nullopt;
  auto parsed = ParseGeneral(text, offset_of(ctx, zone, EconomyNow(ctx)));
  if (!parsed)
    ctx.log().warn("the stored date \"" + std::string(key) + "\" = \"" + LogExcerpt(text) +
                   "\" is not in the form MM/dd/yyyy HH:mm:ss; treating it as missing");
  return parsed;
}

long long WholeSeconds(std::chrono::nanoseconds span) {
  return std::chrono::duration_cast<std::chrono::seconds>(span).count();
}

std::string TwoDigits(long long v) {
  char buf[32];
  // The sign is written separately because "%02lld" counts it in the width and would print -5 as
  // "-5".
  if (v < 0)
    std::snprintf(buf, sizeof buf, "-%02lld", -v);
  else
    std::snprintf(buf, sizeof buf, "%02lld", v);
  return buf;
}

std::string FormatSpanHms(std::chrono::nanoseconds span) {
  const long long s = WholeSeconds(span);
  // 90061 seconds give "01:01:01", the full day being dropped. Remainders keep the sign, so -65
  // seconds give "00:-01:-05".
  return TwoDigits((s / 3600) % 24) + ":" + TwoDigits((s / 60) % 60) + ":" + TwoDigits(s % 60);
}

std::string FormatClockSeconds(long long s) {
  // Hours are not wrapped at 24 here: 90061 gives "25:01:01".
  return TwoDigits(s / 3600) + ":" + TwoDigits((s % 3600) / 60) + ":" + TwoDigits(s % 60);
}

std::string FormatSpanDhms(std::chrono::nanoseconds span) {
  const long long s = WholeSeconds(span);
  return std::to_string(s / 86400) + " d, " + std::to_string((s / 3600) % 24) + " h, " + std::to_string((s / 60) % 60) +
         " m, " + std::to_string(s % 60) + " sec";
}

}  // namespace qv
