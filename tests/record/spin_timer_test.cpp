// The spin-timer loop against a fake wall clock: the countdown value, the one
// spin per period however long ago it ended, a clock set back, the four
// notifications and an unreadable stored start.
#include <gtest/gtest.h>

#include <chrono>

#include "record/local_clock.h"
#include "common/pref_keys.h"
#include "record_test_support.h"

namespace qv::test {
namespace {

using namespace std::chrono_literals;

// Checks the spin loop of DataManager with two clocks that move apart: now is the wall clock the
// countdown is measured by, and game.advance runs the game time between ticks. A test stores a
// period start in the preferences, calls StartSpinTime, then reads spinTimer, spinsAvailable and
// the letters gathered in events. The shown time is 8 hours less the time since the start, while
// the spin is granted 6 hours after the start. The last two tests create a second game on one data
// folder to see what start-up does with a stored period.
class SpinTimer : public ::testing::Test {
 protected:
  SpinTimer() {
    LocalClock& clock = GetLocalClock(game.ctx());
    clock.now = [this] { return now; };
    clock.utc_offset = [](TimePoint) { return std::chrono::seconds{2h}; };
    DataManager& dm = Data(game);
    // One letter is added per notification in the order raised, so a string such as UUA checks
    // order and count together. Subscribing after the game exists leaves out whatever its creation
    // raised.
    dm.OnFirstSpinTimeUpdated.subscribe([this] { events += "F"; });
    dm.OnSpinTimeUpdated.subscribe([this] { events += "U"; });
    dm.OnSpinsAdded.subscribe([this] { events += "A"; });
    dm.OnResetSpinTimer.subscribe([this] { events += "R"; });
  }
  void start_period_ago(std::chrono::system_clock::duration ago) {
    // A negative duration puts the start in the future. The text carries the same 2 hour offset
    // that the fake clock reports.
    game.prefs().set_string(keys::kSpinTimer, FormatRoundTrip(now - ago, 2h));
  }
  DataManager& dm() { return Data(game); }
  bool key_present() { return game.prefs().has_key(keys::kSpinTimer); }

  TestGame game;
  TimePoint now = TimePoint{} + std::chrono::hours{24 * 365 * 54};
  std::string events;
};

TEST_F(SpinTimer, NoStoredPeriodResetsAtOnceAndEnds) {
  dm().StartSpinTime();
  EXPECT_EQ(events, "R");
  game.advance(3.0);
  EXPECT_EQ(events, "R") << "the loop does not wait or repeat";
}

TEST_F(SpinTimer, OneMinuteShortOfSixHoursShowsTwoHoursOneMinuteThenGrantsOneSpin) {
  dm().playerData.spinsAvailable = 2;
  start_period_ago(5h + 59min);
  dm().StartSpinTime();
  // 5 h 59 min is 21540 s, and 28800 - 21540 leaves 7260 s.
  EXPECT_EQ(dm().spinTimer, 2 * 3600 + 60);  // 02:01:00 on the wheel
  EXPECT_EQ(dm().playerData.spinsAvailable, 2);
  EXPECT_TRUE(key_present());

  now += 1min;
  game.advance(1.05);
  EXPECT_EQ(dm().playerData.spinsAvailable, 3);
  EXPECT_FALSE(key_present());
  EXPECT_EQ(dm().spinTimer, 28800);
  // The first U comes from StartSpinTime itself, the second U and the A from the tick that finds 6
  // hours gone.
  EXPECT_EQ(events, "UUA");

  game.advance(1.05);
  EXPECT_EQ(events, "UUAR") << "one tick later the loop sees no period and ends";
  game.advance(5.0);
  EXPECT_EQ(dm().playerData.spinsAvailable, 3);
}

TEST_F(SpinTimer, APeriodThatEndedDaysAgoGrantsExactlyOneSpin) {
  dm().playerData.spinsAvailable = 1;
  start_period_ago(72h);
  dm().StartSpinTime();
  EXPECT_EQ(dm().playerData.spinsAvailable, 2);
  game.advance(5.0);
  EXPECT_EQ(dm().playerData.spinsAvailable, 2);
}

TEST_F(SpinTimer, ClockSetBackCountsAboveEightHoursAndGrantsNothingUntilSixHoursAfterTheStart) {
  dm().playerData.spinsAvailable = 1;
  start_period_ago(-2h);  // the stored start lies two hours in the future
  dm().StartSpinTime();
  // The time since the start is -7200 s, so taking it from 28800 gives 36000.
  EXPECT_EQ(dm().spinTimer, 28800 + 7200);
  now += 7h;  // five hours after the start
  game.advance(1.05);
  EXPECT_EQ(dm().playerData.spinsAvailable, 1);
  now += 1h;  // six hours after it
  game.advance(1.05);
  EXPECT_EQ(dm().playerData.spinsAvailable, 2);
}

TEST_F(SpinTimer, TheCountdownDropsTheFractionOfASecondTowardZero) {
  dm().playerData.spinsAvailable = 1;
  // Rounding down would differ for a start in the future: -1900 ms would become -2 s and show
  // 28802, where cutting to -1 s shows 28801.
  const std::pair<std::chrono::milliseconds, std::int32_t> cases[] = {
      {1900ms, 28799}, {-1900ms, 28801}, {0ms, 28800}, {-999ms, 28800}};
  for (const auto& [ago, shown] : cases) {
    start_period_ago(ago);
    dm().StartSpinTime();
    EXPECT_EQ(dm().spinTimer, shown) << ago.count() << " ms ago";
  }
}

TEST_F(SpinTimer, FirstSpinNoticeComesOnlyWithNoSpinsLeft) {
  dm().playerData.spinsAvailable = 0;
  start_period_ago(1h);
  dm().StartSpinTime();
  game.advance(1.05);
  EXPECT_EQ(events, "FUFU");

  events.clear();
  dm().playerData.spinsAvailable = 1;
  game.advance(1.05);
  EXPECT_EQ(events, "U");
}

TEST_F(SpinTimer, TheCountdownStopsWithGameTime) {
  start_period_ago(1h);
  dm().StartSpinTime();
  events.clear();
  game.engine().clock().set_time_scale(0);
  game.advance(3.0);
  EXPECT_EQ(events, "");
  game.engine().clock().set_time_scale(1);
  // The 3 s at scale 0 add nothing to the wait between ticks, so this brings one tick and not
  // several.
  game.advance(1.1);
  EXPECT_EQ(events, "U");
}

TEST_F(SpinTimer, AnUnreadableStartCountsAsNoPeriodAndIsRemoved) {
  game.prefs().set_string(keys::kSpinTimer, "05/01/2024 13:45:30");
  dm().StartSpinTime();
  EXPECT_EQ(events, "R");
  EXPECT_FALSE(key_present()) << "so the wheel can open a fresh period";
  EXPECT_TRUE(game.log().contains("05/01/2024 13:45:30"));
}

TEST_F(SpinTimer, AStartInAYearTheGameNeverWroteGrantsNothingAndIsRemoved) {
  // Both dates lie outside what a 64-bit count of nanoseconds from 1970 can hold, about 1677 to
  // 2262. Taken at face value, the 1601 start would also look long over and earn a spin.
  for (const char* stored : {"9999-12-31T23:59:59.9999999+00:00", "1601-01-01T00:00:00.0000000+00:00"}) {
    dm().playerData.spinsAvailable = 1;
    events.clear();
    game.prefs().set_string(keys::kSpinTimer, stored);
    dm().StartSpinTime();
    EXPECT_EQ(events, "R") << stored;
    EXPECT_EQ(dm().playerData.spinsAvailable, 1) << stored << ": no spin for a date the game never wrote";
    EXPECT_FALSE(key_present()) << stored;
    EXPECT_TRUE(game.log().contains(stored));
  }
}

TEST_F(SpinTimer, RestartingWhileRunningKeepsOneLoop) {
  dm().playerData.spinsAvailable = 1;
  start_period_ago(1h);
  dm().StartSpinTime();
  dm().StartSpinTime();
  events.clear();
  game.advance(1.05);
  // Two loops side by side would give UU for this one tick.
  EXPECT_EQ(events, "U");
}

TEST(SpinTimerAtCreation, AStoredPeriodIsCountedFromTheFirstRun) {
  DataDir dir;
  {
    TestGame first(dir.options());
    first.prefs().set_string(keys::kSpinTimer, NowRoundTrip(first.ctx()));
    first.app().focus_lost();
  }
  TestGame game(dir.options());
  // This test installs no fake clock, so the value is bounded and not exact: 800 s may pass
  // between storing the start and reading the timer.
  EXPECT_GT(Data(game).spinTimer, 28000) << "the loop started at creation and counts down from 8 h";
  EXPECT_TRUE(game.prefs().has_key(keys::kSpinTimer));
}

TEST(SpinTimerAtCreation, NotStartedAfterAFailedLoad) {
  DataDir dir;
  {
    TestGame first(dir.options());
    first.prefs().set_string(keys::kSpinTimer, NowRoundTrip(first.ctx()));
  }
  dir.write_save("garbage");
  TestGame game(dir.options());
  EXPECT_EQ(Data(game).spinTimer, 0);
}

}  // namespace
}  // namespace qv::test
