// The economy's design tables, written out here as the design gives them and
// met the way a player meets them: every day of the daily track, every season
// mission's target, next mission and reward, every board and theme price, and
// every wheel segment's prize at x1 and x2.
#include <gtest/gtest.h>

#include <string>

#include "economy/daily_reward.h"
#include "economy/economy_fixture.h"
#include "economy/season_controller.h"
#include "economy/season_counter.h"
#include "economy/season_table.h"
#include "economy/shop.h"
#include "economy/spin_wheel_manager.h"
#include "record/date_forms.h"

namespace qv::test {
namespace {

using namespace std::chrono_literals;

// --- daily reward -----------------------------------------------------------

struct DailyDay {
  int coins, gems;
  // One picture per day, even for day seven, which pays both currencies but shows the coin.
  const char* picture;
};
// Indexed by the number of days already claimed, which is what currentDay holds: index 0 is day
// one.
constexpr DailyDay kDailyTrack[7] = {{100, 0, "Icons/Coin"},  {0, 20, "Icons/Gem"},   {150, 0, "Icons/Coin"},
                                     {0, 50, "Icons/Gem"},    {250, 0, "Icons/Coin"}, {0, 100, "Icons/Gem"},
                                     {500, 500, "Icons/Coin"}};

TEST(DailyTrack, EachDayPaysItsRewardADayApart) {
  EconomyGame g;
  g.open_menu();
  g.menu().OnClickSocialPanelOpen();
  g.game().frame();
  Dailyreward* daily = g.node("Dailyreward").get_component<Dailyreward>();
  ASSERT_NE(daily, nullptr);
  // The seven claims run on one game, so each depends on the state the one before left behind. The
  // check at the top of each pass also proves that the wait added at the end of the previous pass
  // was long enough.
  for (int day = 0; day < 7; ++day) {
    // Balances are compared as differences, so the starting coins and gems do not matter.
    const PlayerData before = g.record();
    ASSERT_TRUE(daily->CanClaimReward()) << "day " << day + 1;
    daily->ClaimReward();
    EXPECT_EQ(g.record().coins - before.coins, kDailyTrack[day].coins) << "day " << day + 1;
    EXPECT_EQ(g.record().gems - before.gems, kDailyTrack[day].gems) << "day " << day + 1;
    EXPECT_EQ(daily->popup.rewardImg->image()->path, kDailyTrack[day].picture) << "day " << day + 1;
    EXPECT_EQ(g.prefs().get_int("currentDay"), day + 1);
    daily->CloseRewardPanel();
    // pass() only moves the wall clock; the frame after it is what lets the open page notice that
    // the wait is over.
    g.pass(24h + 1s);
    g.game().frame();
  }
}

// --- season missions -----------------------------------------------------------

struct Mission {
  const char* counter;  // "" for mission 24
  // next is the value SeasonMission takes once the counter reaches target.
  int target, next;
  // A theme of 0 means the mission unlocks none; other values are the number of the theme it
  // unlocks.
  int coins, gems, theme;
};
// The row index is the mission number. Each row leads to the one after it except mission 23, which
// jumps to 25: mission 24 has a reward but no counter, so counting never points at it.
constexpr Mission kMissions[25] = {
    {"A", 3, 1, 100, 0, 0},   {"B", 5, 2, 0, 10, 0},   {"C", 4, 3, 150, 0, 0},     {"D", 3, 4, 0, 15, 0},
    {"E", 4, 5, 200, 0, 0},   {"F", 3, 6, 0, 20, 0},   {"G", 4, 7, 250, 0, 0},     {"H", 6, 8, 0, 25, 0},
    {"I", 10, 9, 300, 0, 0},  {"J", 10, 10, 0, 30, 0}, {"K", 12, 11, 350, 0, 0},   {"L", 9, 12, 0, 25, 0},
    {"M", 15, 13, 400, 0, 0}, {"N", 20, 14, 0, 40, 0}, {"O", 25, 15, 450, 0, 0},   {"P", 50, 16, 0, 45, 0},
    {"Q", 30, 17, 500, 0, 0}, {"R", 35, 18, 0, 50, 0}, {"S", 40, 19, 0, 0, 6},     {"T", 20, 20, 1000, 0, 0},
    {"U", 25, 21, 0, 500, 0}, {"V", 100, 22, 0, 0, 7}, {"W", 150, 23, 5000, 0, 0}, {"X", 200, 25, 0, 1000, 0},
    {"", 0, 0, 0, 0, 8},
};

TEST(SeasonMissions, EachCounterMovesThePointerOnExactlyAtItsTarget) {
  EconomyGame g;
  // Stops at 23 because row 24 has no counter to bump.
  for (int m = 0; m < 24; ++m) {
    const Mission& row = kMissions[m];
    const SeasonCounter counter = SeasonCounterOf(m);
    EXPECT_EQ(counter.key, row.counter) << "mission " << m;
    EXPECT_EQ(counter.mission, m);
    // The pointer is set by hand for each row, so a row is tested by itself and does not rely on
    // the previous row's next value.
    g.prefs().set_int("SeasonMission", m);
    // Leaves the counter one short. For mission 0 the target is 3, so two bumps bring "A" to 2 and
    // the pointer stays at 0; the third bump, after the checks, moves it to 1.
    for (int i = 1; i < row.target; ++i) BumpSeasonCounter(g.prefs(), counter);
    EXPECT_EQ(g.prefs().get_int(row.counter), row.target - 1) << "mission " << m;
    EXPECT_EQ(g.prefs().get_int("SeasonMission"), m) << "mission " << m << ": one short of the target";
    BumpSeasonCounter(g.prefs(), counter);
    EXPECT_EQ(g.prefs().get_int("SeasonMission"), row.next) << "mission " << m << " at its target";
  }
}

TEST(SeasonMissions, EachClaimPaysItsReward) {
  EconomyGame g;
  g.open_menu();
  g.menu().OnClickPrivacyPanelOpen();
  g.game().frame();
  SeasonController* sc = g.node("SeasonController").get_component<SeasonController>();
  ASSERT_NE(sc, nullptr);
  // Covers all 25 rows, mission 24 included. The claims are called directly with no counter filled
  // first, so this test is about what a claim pays and not about when it may be made.
  for (int m = 0; m < 25; ++m) {
    const Mission& row = kMissions[m];
    const PlayerData before = g.record();
    sc->ClaimReward(m);
    EXPECT_EQ(g.record().coins - before.coins, row.coins) << "mission " << m;
    EXPECT_EQ(g.record().gems - before.gems, row.gems) << "mission " << m;
    // Missions 18, 21 and 24 unlock themes 6, 7 and 8. The shop also sells these themes, under the
    // same "Theme" keys.
    if (row.theme > 0) {
      EXPECT_EQ(g.prefs().get_string("Theme" + std::to_string(row.theme)), "unlock") << "mission " << m;
      EXPECT_EQ(sc->popup.rewardImg->image()->path, "Themes/Theme" + std::to_string(row.theme));
    }
    EXPECT_EQ(g.prefs().get_string("Mission" + std::to_string(m)), "Completed");
  }
}

// --- shop prices -----------------------------------------------------------------

TEST(ShopPrices, EveryPricedSkinShowsAndChargesItsPrice) {
  EconomyGame g;
  g.open_menu();
  g.menu().OnClickStoreBtnOpen();
  g.menu().BoardsClickinShop();
  g.game().frame();
  ShopBoards* boards = g.node("Boards").get_component<ShopBoards>();
  ShopThemes* themes = g.node("Themes").get_component<ShopThemes>();
  ASSERT_TRUE(boards && themes);
  // Prices are in gems, and entry n - 1 belongs to number n. Number 0 of either kind has no entry
  // here.
  constexpr int kBoardPrices[5] = {1000, 1500, 2000, 2500, 3000};                         // boards 1..5
  constexpr int kThemePrices[8] = {3299, 6299, 9999, 12299, 15299, 99999, 99999, 99999};  // themes 1..8
  for (int n = 1; n <= 5; ++n) {
    // The balance is set to exactly the price, so one purchase shows both that an equal balance is
    // enough and that nothing more or less is taken.
    g.record().gems = kBoardPrices[n - 1];
    // The purchase call takes no number: it buys whatever was selected last, so the selection has
    // to come first.
    boards->SelectedBoard(n);
    EXPECT_EQ(boards->PurchaseBtn->child(0).text()->text, std::to_string(kBoardPrices[n - 1])) << "board " << n;
    boards->Purchase_With_GemBtn_Method();
    EXPECT_EQ(g.record().gems, 0) << "board " << n << " costs exactly its price";
    EXPECT_EQ(g.prefs().get_string("Board" + std::to_string(n)), "unlock") << "board " << n;
  }
  for (int n = 1; n <= 8; ++n) {
    // One gem short first: with 3298 gems, theme 1 at 3299 must stay locked. The balance is then
    // raised to the price and the purchase repeated without selecting again, so a refused purchase
    // must keep the selection.
    g.record().gems = kThemePrices[n - 1] - 1;
    themes->SelectedTheme(n);
    EXPECT_EQ(themes->PurchaseBtn->child(0).text()->text, std::to_string(kThemePrices[n - 1])) << "theme " << n;
    themes->Purchase_With_GemBtn_Method();
    EXPECT_EQ(g.prefs().get_string("Theme" + std::to_string(n)), "lock") << "theme " << n << ": one gem short";
    g.record().gems = kThemePrices[n - 1];
    themes->Purchase_With_GemBtn_Method();
    EXPECT_EQ(g.record().gems, 0) << "theme " << n;
    EXPECT_EQ(g.prefs().get_string("Theme" + std::to_string(n)), "unlock") << "theme " << n;
  }
}

// --- wheel prizes ------------------------------------------------------------------

struct Prize {
  // Gems come first here, while DailyDay and Mission put coins first; swapping them in a row would
  // still compile.
  int gems, coins, spins;
};
// Entry segment - 1 belongs to segment 1 to 8. Segment 8 pays nothing.
constexpr Prize kPrizeX1[8] = {{50, 0, 0},  {0, 250, 0}, {150, 0, 0}, {0, 0, 1},
                               {0, 500, 0}, {250, 0, 0}, {0, 750, 0}, {0, 0, 0}};
// Each amount is twice its x1 entry, extra spins included, and is written out so that the test
// does not repeat the doubling it checks.
constexpr Prize kPrizeX2[8] = {{100, 0, 0},  {0, 500, 0}, {300, 0, 0},  {0, 0, 2},
                               {0, 1000, 0}, {500, 0, 0}, {0, 1500, 0}, {0, 0, 0}};

TEST(WheelPrizes, EverySegmentPaysItsPrizeAtBothMultipliers) {
  for (int multiplier : {1, 2}) {
    for (int segment = 1; segment <= 8; ++segment) {
      const Prize& want = (multiplier == 1 ? kPrizeX1 : kPrizeX2)[segment - 1];
      const WheelPrize got = WheelPrizeOf(segment, multiplier);
      EXPECT_EQ(got.gems, want.gems) << "segment " << segment << " x" << multiplier;
      EXPECT_EQ(got.coins, want.coins) << "segment " << segment << " x" << multiplier;
      EXPECT_EQ(got.spins, want.spins) << "segment " << segment << " x" << multiplier;
    }
  }
}

TEST(WheelPrizes, ASpinPaysThePrizeOfTheSegmentItLandsOn) {
  EconomyGame g;
  g.open_menu();
  g.menu().OnClickSpinWheelPanelOpen();
  g.game().frame();
  SpinWheelManager& w = *g.ctx().spin_wheel;
  // Indexed directly by multiplier (1 or 2) and segment (1 to 8), so row 0 and column 0 stay
  // unused.
  bool seen[3][9] = {};
  for (int i = 0; i < 40; ++i) {
    // Alternate x1 spins (a spin in hand) and x2 spins (the last spin after an ad).
    const bool doubled = i % 2 == 1;
    // Two spins in hand keep an x1 spin from being the last one. An x2 spin starts from none, and
    // the wheel is told so before the ad is marked as watched.
    g.record().spinsAvailable = doubled ? 0 : 2;
    w.UpdateRemainingSpins();
    if (doubled) {
      // The flag is set before the single spin is granted, so the second update sees both together
      // and the multiplier becomes 2.
      w.adWatched = true;
      g.record().spinsAvailable = 1;
      w.UpdateRemainingSpins();
    }
    // Copied before the spin so that the prize is judged by the multiplier the spin started with.
    const int multiplier = w.multiplier;
    ASSERT_EQ(multiplier, doubled ? 2 : 1);
    // Taken before SpinWheel, so it still includes the spin about to be used.
    const PlayerData before = g.record();
    w.SpinWheel();
    ASSERT_TRUE(w.spinning);
    int frames = 0;
    // Runs at most 480 frames, 8 s at 60 a second, so a wheel that never stops fails the check
    // below instead of hanging the test.
    for (; frames < 60 * 8 && w.spinning; ++frames) g.game().frame();
    ASSERT_FALSE(w.spinning);
    EXPECT_GT(frames, 60 * 2) << "four turns take more than 2 s: the spin really ran";
    const Prize& want = (multiplier == 1 ? kPrizeX1 : kPrizeX2)[w.gift - 1];
    seen[multiplier][w.gift] = true;
    EXPECT_EQ(g.record().gems - before.gems, want.gems) << "segment " << w.gift << " x" << multiplier;
    EXPECT_EQ(g.record().coins - before.coins, want.coins) << "segment " << w.gift << " x" << multiplier;
    // The used spin is taken off first to leave only what was won. For segment 4 at x1, 2 spins
    // become 1 and then 2 again, and 2 - (2 - 1) = 1; at x2, 1 becomes 0 and then 2, and 2 - 0 =
    // 2.
    EXPECT_EQ(g.record().spinsAvailable - (before.spinsAvailable - 1), want.spins)
        << "segment " << w.gift << " x" << multiplier;
  }
  int segments_seen = 0;
  for (int s = 1; s <= 8; ++s) segments_seen += seen[1][s] + seen[2][s];
  EXPECT_GE(segments_seen, 6) << "the draws cover most segments";
}

}  // namespace
}  // namespace qv::test
