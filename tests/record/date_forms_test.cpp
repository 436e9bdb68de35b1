/*
 * Checks the two text forms in which dates are stored. The round-trip form keeps seven decimals
 * and a zone, so its text alone fixes the instant; the general form has whole seconds and no zone,
 * so reading it needs the offset it was written with. Most tests parse a text to an instant, then
 * format that instant under several offsets. Both forms share one range of accepted instants,
 * tested at its edges. A last test checks the preference keys for clashes.
 */
#include "record/date_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/pref_keys.h"

namespace qv {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// The second argument of ParseRoundTrip is the offset for texts without a zone; this text has its
// own, so 0s plays no part. 13:45:30 at +02:00 is 11:45:30 UTC, and five and a half hours earlier
// is 06:15:30.
TEST(RoundTripForm, ReadsAndWritesTheDesignsExample) {
  const auto t = ParseRoundTrip("2024-05-01T13:45:30.1234567+02:00", 0s);
  ASSERT_TRUE(t);
  EXPECT_EQ(FormatRoundTrip(*t, 2h), "2024-05-01T13:45:30.1234567+02:00");
  EXPECT_EQ(FormatRoundTrip(*t, 0s), "2024-05-01T11:45:30.1234567+00:00");
  EXPECT_EQ(FormatRoundTrip(*t, -(5h + 30min)), "2024-05-01T06:15:30.1234567-05:30");
}

TEST(RoundTripForm, ZoneFormsNameTheSameInstant) {
  const auto offset = ParseRoundTrip("2024-05-01T13:45:30.0000000+02:00", 0s);
  const auto utc = ParseRoundTrip("2024-05-01T11:45:30.0000000Z", 0s);
  // Without a zone the given 2h applies: 13:45:30 less two hours is the same 11:45:30 UTC.
  const auto unzoned = ParseRoundTrip("2024-05-01T13:45:30.0000000", 2h);
  ASSERT_TRUE(offset && utc && unzoned);
  EXPECT_EQ(*offset, *utc);
  EXPECT_EQ(*offset, *unzoned);
}

// A tick is 100 ns, the last of the seven decimals. Adding 50 ns is less than a tick and is
// dropped, not rounded up; adding 100 ns carries through to the next year.
TEST(RoundTripForm, FormattingTruncatesToTicksAndCrossesDayAndYear) {
  const auto t = ParseRoundTrip("2023-12-31T23:59:59.9999999+00:00", 0s);
  ASSERT_TRUE(t);
  EXPECT_EQ(FormatRoundTrip(*t + 50ns, 0s), "2023-12-31T23:59:59.9999999+00:00");
  EXPECT_EQ(FormatRoundTrip(*t + 100ns, 0s), "2024-01-01T00:00:00.0000000+00:00");
  EXPECT_EQ(FormatRoundTrip(*t, 1h), "2024-01-01T00:59:59.9999999+01:00");
}

// The form is strict: exactly seven decimals, a capital T and Z, a colon in the offset, nothing
// after it, and a date and hour that exist.
TEST(RoundTripForm, RefusesEverythingElse) {
  for (const char* bad :
       {"", "2024-05-01", "2024-05-01T13:45:30+02:00", "2024-05-01T13:45:30.123456+02:00",
        "2024-05-01T13:45:30.12345678+02:00", "2024-05-01 13:45:30.1234567+02:00", "2024-13-01T13:45:30.1234567+02:00",
        "2023-02-29T13:45:30.1234567+02:00", "2024-05-01T24:00:00.0000000+02:00", "2024-05-01T13:45:30.1234567+0200",
        "2024-05-01T13:45:30.1234567+02:00 ", "2024-05-01T13:45:30.1234567z", "05/01/2024 13:45:30"})
    EXPECT_FALSE(ParseRoundTrip(bad, 0s)) << bad;
  EXPECT_TRUE(ParseRoundTrip("2024-02-29T13:45:30.1234567+02:00", 0s)) << "a leap day is a day";
}

TEST(GeneralForm, InvariantMonthFirstWithSeconds) {
  const auto t = ParseRoundTrip("2024-05-01T08:04:03.9000000+00:00", 0s);
  ASSERT_TRUE(t);
  EXPECT_EQ(FormatGeneral(*t, 2h), "05/01/2024 10:04:03");
  const auto back = ParseGeneral("05/01/2024 10:04:03", 2h);
  ASSERT_TRUE(back);
  // The general form drops the .9 second, so what reads back is the instant floored to whole
  // seconds, not the original.
  EXPECT_EQ(*back, floor<seconds>(*t));
  for (const char* bad : {"5/1/2024 10:04:03", "05/01/2024 10:04", "13/01/2024 10:04:03", "05/01/2024T10:04:03"})
    EXPECT_FALSE(ParseGeneral(bad, 0s)) << bad;
}

// Years the game never writes are refused in both forms: before the fix a year
// past 2262 overflowed the nanosecond clock (undefined behaviour) and read as a
// date in the past.
TEST(StoredDates, YearsOutside1970To2200AreNotDates) {
  struct Case {
    const char* round_trip;
    const char* general;
    bool valid;
  };
  const Case cases[] = {
      {"1970-01-01T00:00:00.0000000+00:00", "01/01/1970 00:00:00", true},
      {"2200-12-31T23:59:59.9999999+00:00", "12/31/2200 23:59:59", true},
      {"1969-12-31T23:59:59.9999999+00:00", "12/31/1969 23:59:59", false},
      {"2201-01-01T00:00:00.0000000+00:00", "01/01/2201 00:00:00", false},
      {"9999-12-31T23:59:59.9999999+14:00", "12/31/9999 23:59:59", false},
      {"0000-01-01T00:00:00.0000000-14:00", "01/01/0000 00:00:00", false},
      {"1677-09-21T00:12:43.1452241Z", "09/21/1677 00:12:43", false},
      {"2262-04-11T23:47:16.8547758Z", "04/11/2262 23:47:16", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseRoundTrip(c.round_trip, 0s).has_value(), c.valid) << c.round_trip;
    // These texts all carry a zone, so a different default offset must not change the verdict.
    EXPECT_EQ(ParseRoundTrip(c.round_trip, -14h).has_value(), c.valid) << c.round_trip;
    EXPECT_EQ(ParseGeneral(c.general, 0s).has_value(), c.valid) << c.general;
  }
  // The last valid instant still formats back exactly under any offset.
  const auto last = ParseRoundTrip("2200-12-31T23:59:59.9999999+00:00", 0s);
  ASSERT_TRUE(last);
  // The range limits the instant, not the printed year: 14 hours past the last moment of 2200 is
  // 13:59:59 on the first day of 2201.
  EXPECT_EQ(FormatRoundTrip(*last, 14h), "2201-01-01T13:59:59.9999999+14:00");
}

// The range is the instant's: a date near either end written at any zone offset reads back,
// although its local text may fall in 1969 or 2201.
TEST(StoredDates, InstantsNearTheEndsReadBackAtEveryOffset) {
  using std::chrono::sys_days;
  // Whole seconds only, since the general form would lose a fraction and the comparison below
  // would fail.
  const TimePoint instants[] = {
      sys_days{std::chrono::year{1970} / 1 / 1} + 30min,
      sys_days{std::chrono::year{1970} / 1 / 1},
      sys_days{std::chrono::year{2200} / 12 / 31} + 23h + 59min + 59s,
  };
  for (const TimePoint t : instants) {
    // Quarter-hour steps from -14h to +14h give 113 offsets for each instant.
    for (std::chrono::minutes offset = -14h; offset <= 14h; offset += 15min) {
      const std::string round_trip = FormatRoundTrip(t, offset);
      EXPECT_EQ(ParseRoundTrip(round_trip, 0s), t) << round_trip;
      const std::string general = FormatGeneral(t, offset);
      // The text has no zone, so it must be read with the offset used to write it; the round-trip
      // text above needs no such help.
      EXPECT_EQ(ParseGeneral(general, offset), t) << general << " at " << offset.count() << " s";
    }
  }
  // 00:30 UTC less five hours is 19:30 the day before, so a 1969 text can name a valid instant.
  EXPECT_EQ(FormatRoundTrip(instants[0], -5h), "1969-12-31T19:30:00.0000000-05:00");
  // Just outside, the same texts are refused.
  EXPECT_FALSE(ParseRoundTrip("1969-12-31T18:59:59.9999999-05:00", 0s));
  // 18:59:59 at -5h is 23:59:59 UTC, one second before 1970 begins. The 2201 text below is
  // midnight UTC, the first instant past the other end.
  EXPECT_FALSE(ParseGeneral("12/31/1969 18:59:59", -5h));
  EXPECT_FALSE(ParseRoundTrip("2201-01-01T05:00:00.0000000+05:00", 0s));
}

// Gathers fixed, numbered and counter keys in one list and sorts it, so that two equal names would
// end up side by side for adjacent_find.
TEST(PrefKeys, FixedNamesAreUniqueAndDistinctFromStemAndCounterKeys) {
  std::vector<std::string> names;
  for (const auto& k : keys::kFixedKeys) names.emplace_back(k.name);
  for (int n = keys::kBoardKeyFirst; n <= keys::kBoardKeyLast; ++n) names.push_back(keys::Board(n));
  for (int n = keys::kThemeKeyFirst; n <= keys::kThemeKeyLast; ++n) names.push_back(keys::Theme(n));
  for (int n = keys::kMissionKeyFirst; n <= keys::kMissionKeyLast; ++n) names.push_back(keys::Mission(n));
  for (const auto& c : keys::kSeasonCounters) names.emplace_back(c.key);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  // A counter's position in the table must equal its mission number, so reordering the table
  // breaks this.
  for (std::size_t i = 0; i < keys::kSeasonCounters.size(); ++i)
    EXPECT_EQ(keys::kSeasonCounters[i].mission, static_cast<std::int32_t>(i)) << keys::kSeasonCounters[i].key;
}

}  // namespace
}  // namespace qv
