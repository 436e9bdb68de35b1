// The spin wheel: the draw's segment boundaries in both tables, the doubled
// spin after an ad, a timed spin at x1, the wheel's step counts, the clock text
// and the prize payout.
#include <gtest/gtest.h>

#include <cmath>

#include "economy/date_text.h"
#include "economy/economy_fixture.h"
#include "economy/spin_wheel_manager.h"
#include "record/date_forms.h"

namespace qv::test {
namespace {

using namespace std::chrono_literals;

TEST(SpinWheelTables, DrawsLandOnTheFirstSegmentWhoseRunningSumReachesR) {
  const auto x1 = CumulativeTable(kWheelProbabilities);
  const auto x2 = CumulativeTable(kWheelProbabilities2X);
  EXPECT_EQ(x1, (std::array<int, 8>{39, 50, 65, 73, 83, 88, 97, 100}));
  EXPECT_EQ(x2, (std::array<int, 8>{23, 37, 55, 66, 78, 85, 95, 100}));
  struct Case {
    int r, x1_segment, x2_segment;
  } cases[] = {{1, 1, 1},  {23, 1, 1}, {24, 1, 2}, {37, 1, 2}, {38, 1, 3}, {39, 1, 3}, {40, 2, 3},
               {50, 2, 3}, {51, 3, 3}, {97, 7, 8}, {95, 7, 7}, {96, 7, 8}, {98, 8, 8}, {100, 8, 8}};
  for (const Case& c : cases) {
    EXPECT_EQ(SegmentFor(x1, c.r), c.x1_segment) << "x1 r=" << c.r;
    EXPECT_EQ(SegmentFor(x2, c.r), c.x2_segment) << "x2 r=" << c.r;
  }
}

TEST(SpinWheelTexts, TheClockShowsHoursMinutesSeconds) {
  EXPECT_EQ(FormatClockSeconds(7265), "02:01:05");
  EXPECT_EQ(FormatClockSeconds(28800), "08:00:00");
  EXPECT_EQ(FormatClockSeconds(0), "00:00:00");
}

class SpinWheelTest : public ::testing::Test {
 protected:
  SpinWheelManager& open(int spins) {
    g.open_menu();
    g.record().spinsAvailable = spins;
    g.menu().OnClickSpinWheelPanelOpen();
    g.game().frame();
    EXPECT_NE(g.ctx().spin_wheel, nullptr);
    return *g.ctx().spin_wheel;
  }
  bool shown(std::string_view name) { return g.node(name).active_in_hierarchy(); }
  /// Runs one spin to its payout.
  void spin(SpinWheelManager& w) {
    w.SpinWheel();
    ASSERT_TRUE(w.spinning);
    for (int i = 0; i < 60 * 8 && w.spinning; ++i) g.game().frame();
    ASSERT_FALSE(w.spinning);
  }
  static float steps_of(float degrees) { return -degrees / 22.5f; }

  EconomyGame g;
};

TEST_F(SpinWheelTest, NoSpinLeftOffersADoubledSpinForAnAd) {
  SpinWheelManager& w = open(0);
  EXPECT_TRUE(shown("spinButtonAdHolder"));
  EXPECT_FALSE(shown("spinButtonText"));
  EXPECT_TRUE(shown("x2Text"));
  EXPECT_FALSE(shown("remainingSpinsText"));
  EXPECT_EQ(w.multiplier, 2);

  g.tap("spinButton");
  EXPECT_TRUE(w.adWatched);
  EXPECT_FALSE(g.node("spinButton").button()->interactable);
  g.advance(7.2);
  g.advance(2.2);  // the house ad is watched to its end
  g.tap("HouseAdClose");
  g.game().frame();
  EXPECT_EQ(g.record().spinsAvailable, 1);
  EXPECT_TRUE(shown("x2Text"));
  EXPECT_EQ(w.multiplier, 2);
  EXPECT_EQ(g.text("remainingSpinsText"), "1 SPIN LEFT");
  EXPECT_TRUE(g.node("spinButton").button()->interactable);

  const PlayerData before = g.record();
  spin(w);
  const WheelPrize& prize = kWheelPrizes[static_cast<std::size_t>(w.gift - 1)];
  EXPECT_EQ(g.record().gems, before.gems + 2 * prize.gems) << "segment " << w.gift;
  EXPECT_EQ(g.record().coins, before.coins + 2 * prize.coins) << "segment " << w.gift;
  EXPECT_EQ(g.record().spinsAvailable, 2 * prize.spins);
}

TEST_F(SpinWheelTest, AFailedFreeSpinAdGivesNoSpinAndFreesTheButtons) {
  SpinWheelManager& w = open(0);
  g.game().network().online = false;
  g.tap("spinButton");
  g.game().frame();
  EXPECT_EQ(g.record().spinsAvailable, 0);
  EXPECT_TRUE(g.toasted(" Sorry! Ad Not Available!"));
  EXPECT_TRUE(g.node("spinButton").button()->interactable);
  EXPECT_TRUE(w.adWatched);  // stays set until the next spin starts
}

TEST_F(SpinWheelTest, ATimedSpinArrivingWithoutAnAdIsAtSingleValue) {
  SpinWheelManager& w = open(0);
  ASSERT_EQ(w.multiplier, 2);
  // A period that started six hours ago: the DataManager's next tick grants one spin.
  g.prefs().set_string("SpinTimer", FormatRoundTrip(g.now() - 6h - 1s, g.utc_offset));
  g.ctx().data_manager().StartSpinTime();
  g.advance(1.1);
  EXPECT_EQ(g.record().spinsAvailable, 1);
  EXPECT_EQ(w.multiplier, 1);
  EXPECT_FALSE(shown("x2Text"));
  EXPECT_TRUE(shown("spinButtonText"));
  EXPECT_EQ(g.text("remainingSpinsText"), "1 SPIN LEFT");
}

TEST_F(SpinWheelTest, OpeningWithoutARunningPeriodStartsOne) {
  g.prefs().delete_key("SpinTimer");
  open(1);
  ASSERT_TRUE(g.prefs().has_key("SpinTimer"));
  EXPECT_TRUE(ParseRoundTrip(g.prefs().get_string("SpinTimer"), 0s).has_value());
  g.advance(1.1);
  // The loop publishes 8 h minus the elapsed seconds; the clock shows it.
  EXPECT_EQ(g.text("spinTimeText"), FormatClockSeconds(g.ctx().data_manager().spinTimer));
  EXPECT_GE(g.ctx().data_manager().spinTimer, 28798);
}

TEST_F(SpinWheelTest, FirstSpinTurnsFourTurnsAndLaterSpinsReturnToRestFirst) {
  SpinWheelManager& w = open(3);
  Node& wheel = g.node("wheel");
  spin(w);
  const int first = w.gift;
  EXPECT_EQ(w.lastSpinSteps, 64 + 2 * first - 1);
  EXPECT_FLOAT_EQ(steps_of(wheel.rotation()), static_cast<float>(64 + 2 * first - 1));
  EXPECT_FLOAT_EQ(g.node("indicator").rotation(), 0.0f);

  spin(w);
  EXPECT_EQ(w.preGift, first);
  EXPECT_EQ(w.lastSpinSteps, (17 - 2 * first) + 64 + 2 * w.gift - 1);
  // Every spin ends with the centre of its segment under the pointer.
  const float rest = std::fmod(steps_of(wheel.rotation()), 16.0f);
  EXPECT_FLOAT_EQ(rest, static_cast<float>(2 * w.gift - 1));
}

TEST_F(SpinWheelTest, APrizeOfSpinsIsAddedToTheCounter) {
  SpinWheelManager& w = open(1);
  // Replay seeds until the draw lands on segment 4 (one spin at x1).
  for (int attempt = 0; attempt < 200 && w.gift != 4; ++attempt) {
    g.record().spinsAvailable = 1;
    w.UpdateRemainingSpins();
    ASSERT_EQ(w.multiplier, 1);
    spin(w);
  }
  ASSERT_EQ(w.gift, 4);
  EXPECT_EQ(w.spins, 1);
  EXPECT_EQ(g.record().spinsAvailable, 1);
  EXPECT_EQ(w.popup.rewardImg->image()->path, "Icons/Spin");
  EXPECT_EQ(w.popup.Amount->text()->text, "+1");
  EXPECT_EQ(g.text("remainingSpinsText"), "1 SPIN LEFT");
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

// The timed period starts when the wheel opens with none running, and only
// then: reopening within the period keeps its start, and a period that ends
// while the wheel is hidden starts again only when the wheel is next opened.
TEST_F(SpinWheelTest, ReopeningWithinThePeriodKeepsItsStart) {
  g.prefs().delete_key("SpinTimer");
  open(0);
  const std::string started = g.prefs().get_string("SpinTimer");
  ASSERT_FALSE(started.empty());
  g.menu().OnClickSpinWheelPanelClose();
  g.pass(3h);
  g.advance(1.1);
  g.menu().OnClickSpinWheelPanelOpen();
  g.game().frame();
  EXPECT_EQ(g.prefs().get_string("SpinTimer"), started) << "the running period is kept";
  // So the timed spin comes 6 h after the first opening.
  g.menu().OnClickSpinWheelPanelClose();
  g.pass(3h);
  g.advance(1.5);
  EXPECT_EQ(g.record().spinsAvailable, 1);
}

TEST_F(SpinWheelTest, APeriodEndingWhileTheWheelIsHiddenRestartsOnlyWhenItOpens) {
  g.prefs().delete_key("SpinTimer");
  open(0);
  g.menu().OnClickSpinWheelPanelClose();
  g.game().frame();
  g.pass(6h + 1s);
  g.advance(2.5);  // the grant, then the loop's next tick finds no period
  ASSERT_EQ(g.record().spinsAvailable, 1);
  EXPECT_FALSE(g.prefs().has_key("SpinTimer")) << "no new period while the wheel is hidden";
  g.pass(1h);
  g.menu().OnClickSpinWheelPanelOpen();
  g.game().frame();
  ASSERT_TRUE(g.prefs().has_key("SpinTimer"));
  const auto start = ParseRoundTrip(g.prefs().get_string("SpinTimer"), g.utc_offset);
  ASSERT_TRUE(start.has_value());
  EXPECT_LE(g.now() - *start, 1s) << "the new period starts at the opening";
}

}  // namespace
}  // namespace qv::test
