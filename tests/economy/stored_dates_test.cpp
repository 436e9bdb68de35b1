// The economy's stored dates in a zone away from UTC: "lastClaimTime" is
// universal time, "RewardsCompletionDateTime" and "StartTime" are local time
// (general form, MM/dd/yyyy HH:mm:ss), "SpinTimer" is local time in the
// round-trip form with its offset. Each is checked under a whole-hour and a
// half-hour offset, so a date written or read in the wrong zone is off by
// hours and shows.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "economy/economy_fixture.h"
#include "record/date_forms.h"

namespace qv::test {
namespace {

using namespace std::chrono_literals;

struct Zone {
  const char* name;
  std::chrono::seconds offset;
};
void PrintTo(const Zone& z, std::ostream* os) { *os << z.name; }

class StoredDates : public ::testing::TestWithParam<Zone> {
 protected:
  StoredDates() { g.utc_offset = GetParam().offset; }
  /// How far the stored general-form date under `key`, read at `offset`, lies from now.
  std::chrono::system_clock::duration off_now(const char* key, std::chrono::seconds offset) {
    const auto t = ParseGeneral(g.prefs().get_string(key), offset);
    EXPECT_TRUE(t.has_value()) << key << " = " << g.prefs().get_string(key);
    if (!t) return std::chrono::hours{1000};
    const auto d = g.now() - *t;
    return d < d.zero() ? -d : d;
  }
  EconomyGame g;
};

TEST_P(StoredDates, TheDailyClaimIsStoredAndReadInUniversalTime) {
  g.open_menu();
  g.menu().OnClickSocialPanelOpen();
  g.game().frame();
  g.tap("claimBtn");
  EXPECT_LE(off_now("lastClaimTime", 0s), 1s) << "written in universal time";
}

TEST_P(StoredDates, TheDailyWaitCountsFromTheUniversalClaimTime) {
  // A claim 23 h ago (universal) still waits an hour; 25 h ago is claimable.
  struct Case {
    std::chrono::hours ago;
    const char* status_prefix;
  } cases[] = {{23h, "Come back After: 00:59:5"}, {25h, "Your Reward is Ready !!!"}};
  for (const Case& c : cases) {
    EconomyGame run;
    run.utc_offset = GetParam().offset;
    run.prefs().set_string("lastClaimTime", FormatGeneral(run.now() - c.ago, 0s));
    run.open_menu();
    run.menu().OnClickSocialPanelOpen();
    run.game().frame();
    const std::string status = run.text("timeRemainingText");
    EXPECT_EQ(status.rfind(c.status_prefix, 0), 0u) << c.ago.count() << " h ago: " << status;
  }
}

TEST_P(StoredDates, TheTracksCompletionIsStoredAndReadInLocalTime) {
  g.prefs().set_int("CurrentRewardIndex", 5);
  g.open_menu();
  g.menu().OnClickRewardOpen();
  g.game().frame();
  g.tap("watchAdButton");
  g.advance(7.2);
  g.advance(2.2);
  g.tap("HouseAdClose");
  g.advance(1.8);
  ASSERT_EQ(g.prefs().get_int("CurrentRewardIndex"), 6);
  EXPECT_LE(off_now("RewardsCompletionDateTime", g.utc_offset), 15s) << "written in local time";
  const std::string left = g.text("remainingTimeText");
  EXPECT_EQ(left.rfind("Next rewards available in: 00:29:", 0), 0u) << left;
}

TEST_P(StoredDates, TheSeasonStartIsStoredAndReadInLocalTime) {
  g.open_menu();
  g.menu().OnClickPrivacyPanelOpen();
  g.game().frame();
  EXPECT_LE(off_now("StartTime", g.utc_offset), 1s) << "written in local time";
  EXPECT_EQ(g.text("timeDisplay"), "29 d, 23 h, 59 m, 59 sec");
}

TEST_P(StoredDates, TheSpinPeriodIsStoredInLocalTimeWithItsOffset) {
  g.prefs().delete_key("SpinTimer");
  g.open_menu();
  g.record().spinsAvailable = 1;
  g.menu().OnClickSpinWheelPanelOpen();
  g.game().frame();
  const std::string stored = g.prefs().get_string("SpinTimer");
  const auto t = ParseRoundTrip(stored, g.utc_offset);
  ASSERT_TRUE(t.has_value()) << stored;
  EXPECT_LE(g.now() - *t, 1s);
  EXPECT_EQ(stored, FormatRoundTrip(*t, g.utc_offset)) << "the local fields and the zone's offset";
}

INSTANTIATE_TEST_SUITE_P(Zones, StoredDates,
                         ::testing::Values(Zone{"utc_minus_5h", -5h}, Zone{"utc_plus_5h30", 5h + 30min}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace qv::test
