// The stored dates of the economy pages read back, and a damaged one counts as
// missing (logged once per read) instead of stopping the page.
#include <gtest/gtest.h>

#include "economy/date_text.h"
#include "economy/economy_fixture.h"

namespace qv::test {
namespace {

using namespace std::chrono_literals;

TEST(DateText, StoredDatesReadBackInTheirZone) {
  EconomyGame g;
  // Replaces the fixture's offset of -5 h with +2 h, so the same instant gives different text in
  // the two zones and a mixed-up zone cannot pass.
  GetLocalClock(g.ctx()).utc_offset = [](TimePoint) { return std::chrono::seconds{2 * 3600}; };
  g.prefs().set_string("StartTime", NowGeneralText(g.ctx(), DateZone::Local));
  g.prefs().set_string("lastClaimTime", NowGeneralText(g.ctx(), DateZone::Universal));
  const TimePoint now = g.now();
  for (auto [key, zone] : {std::pair{"StartTime", DateZone::Local}, std::pair{"lastClaimTime", DateZone::Universal}}) {
    auto back = ReadStoredDate(g.ctx(), key, zone);
    ASSERT_TRUE(back.has_value()) << key;
    // The text keeps whole seconds only, so the date read back may be up to a second early but
    // never late.
    EXPECT_LT(now - *back, 1s) << key;
    EXPECT_GE(now - *back, 0s) << key;
  }
  // The fixture's clock starts at 12:00 universal time on 1 May 2024, which is 14:00 at +2 h.
  EXPECT_EQ(g.prefs().get_string("lastClaimTime"), "05/01/2024 12:00:00");
  EXPECT_EQ(g.prefs().get_string("StartTime"), "05/01/2024 14:00:00");
}

TEST(DateText, MissingEmptyAndDamagedDatesCountAsMissing) {
  EconomyGame g;
  EXPECT_FALSE(ReadStoredDate(g.ctx(), "StartTime", DateZone::Local));
  // An empty text counts as never stored, so unlike the damaged ones below it leaves no log entry.
  g.prefs().set_string("RewardsCompletionDateTime", "");
  EXPECT_FALSE(ReadStoredDate(g.ctx(), "RewardsCompletionDateTime", DateZone::Local));
  EXPECT_FALSE(g.game().log().contains("RewardsCompletionDateTime"));
  // One wrong layout, then three in the right layout with an impossible value: month 13, 30
  // February and hour 25.
  for (const char* bad : {"2024-05-01T12:00:00", "13/01/2024 12:00:00", "02/30/2024 12:00:00", "05/01/2024 25:00:00"}) {
    g.prefs().set_string("StartTime", bad);
    EXPECT_FALSE(ReadStoredDate(g.ctx(), "StartTime", DateZone::Local)) << bad;
  }
  EXPECT_TRUE(g.game().log().contains("StartTime"));
}

TEST(DateText, SpansPrintAsThePagesShowThem) {
  // Fractions are cut off, not rounded: 59.9 s prints as 59.
  EXPECT_EQ(FormatSpanHms(23h + 59min + 59s + 900ms), "23:59:59");
  EXPECT_EQ(FormatSpanHms(24h), "00:00:00");  // the hours part of a span of one day
  EXPECT_EQ(FormatSpanHms(1h + 5min + 9s), "01:05:09");
  EXPECT_EQ(FormatSpanDhms(24h * 29 + 23h + 59min + 58s + 500ms), "29 d, 23 h, 59 m, 58 sec");
  // The sign does not count towards the two digits.
  EXPECT_EQ(TwoDigits(-5), "-05");
}

TEST(DateText, ADamagedSeasonStartRunsTheClockFromNow) {
  EconomyGame g;
  g.prefs().set_string("StartTime", "not a date");
  g.open_menu();
  g.menu().OnClickPrivacyPanelOpen();
  g.game().frame();
  g.game().frame();
  // Just under 30 days are left, as for a season that began when the page opened.
  EXPECT_EQ(g.text("timeDisplay"), "29 d, 23 h, 59 m, 59 sec");
  EXPECT_EQ(g.prefs().get_string("StartTime"), "not a date");  // never rewritten
}

}  // namespace
}  // namespace qv::test
