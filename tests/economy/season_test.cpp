// The season: the mission pointer from -1 through the claims and the counters
// the matches bump, counts lost while another mission is current, the theme
// rewards, and the 30-day clock.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "economy/economy_fixture.h"
#include "economy/season_controller.h"
#include "economy/season_counter.h"
#include "economy/season_table.h"
#include "economy/shop.h"

namespace qv::test {
namespace {

using namespace std::chrono_literals;

class SeasonTest : public ::testing::Test {
 protected:
  // Loads the menu scene, shows the season page through OnClickPrivacyPanelOpen and runs one frame
  // so the page can start. Tests that need stored progress at start-up write the preferences
  // before calling this.
  SeasonController& open() {
    g.open_menu();
    g.menu().OnClickPrivacyPanelOpen();
    g.game().frame();
    SeasonController* sc = g.node("SeasonController").get_component<SeasonController>();
    EXPECT_NE(sc, nullptr);
    return *sc;
  }
  // The fallback of -99 keeps a missing key from passing for -1, the value a fresh season stores.
  int pointer() { return g.prefs().get_int("SeasonMission", -99); }
  // Goes through BumpSeasonCounter, as a match would, so a bump counts only while its mission is
  // the current one.
  void bump(int mission, int times) {
    for (int i = 0; i < times; ++i) BumpSeasonCounter(g.prefs(), SeasonCounterOf(mission));
  }

  EconomyGame g;
};

TEST(SeasonTable, TheChainVisitsEveryCounterMissionOnceAndEndsAt25) {
  // Follows next from row 0 for 24 steps, expecting counter A at row 0, B at row 1 and so on to X
  // at row 23. Row 24 has an empty counter, so landing on it would fail the size check. A chain
  // that came back to a row would loop instead of ending at 25.
  int pointer = 0;
  for (int steps = 0; steps < 24; ++steps) {
    const SeasonMissionRow& row = kSeasonMissions[static_cast<std::size_t>(pointer)];
    ASSERT_EQ(row.counter.size(), 1u);
    EXPECT_EQ(row.counter[0], 'A' + pointer);
    EXPECT_GT(row.target, 0);
    pointer = row.next;
  }
  EXPECT_EQ(pointer, 25);
  EXPECT_TRUE(kSeasonMissions[24].counter.empty());
  EXPECT_EQ(kSeasonMissions[18].theme, 6);
  EXPECT_EQ(kSeasonMissions[21].theme, 7);
  EXPECT_EQ(kSeasonMissions[24].theme, 8);
}

TEST_F(SeasonTest, AFreshSeasonHasEveryRowOpenAndThirtyDaysOnTheClock) {
  SeasonController& sc = open();
  EXPECT_EQ(pointer(), -1);
  for (int i = 0; i < 25; ++i) {
    EXPECT_TRUE(sc.ClaimBtn[static_cast<std::size_t>(i)]->active_self()) << i;
    EXPECT_FALSE(sc.FullLocked[static_cast<std::size_t>(i)]->active_self()) << i;
  }
  // Frames move the wall clock, so a fraction of a second has already gone and the display reads
  // just under 30 days.
  EXPECT_EQ(g.text("timeDisplay"), "29 d, 23 h, 59 m, 59 sec");
  EXPECT_TRUE(g.prefs().has_key("StartTime"));
  // A counter bumped before the season has begun counts nothing.
  bump(0, 5);
  // The fallback is -1, so this passes only if the key A exists and holds 0.
  EXPECT_EQ(g.prefs().get_int("A", -1), 0);
}

TEST_F(SeasonTest, ClaimsAndCountersMoveThePointerAlongTheChain) {
  SeasonController& sc = open();
  const int coins = g.record().coins;
  g.clear_sounds();
  // The first claim is what moves the pointer from -1 to 0; until then no counter can run.
  g.tap("ClaimBtn0");
  EXPECT_EQ(g.sounds(), std::vector<std::string>{"Sfx/Sfx11"});  // the reward sound alone
  EXPECT_EQ(g.record().coins, coins + 100);
  EXPECT_EQ(pointer(), 0);
  EXPECT_EQ(g.prefs().get_string("Mission0"), "Completed");
  EXPECT_FALSE(sc.ClaimBtn[0]->active_self());
  EXPECT_TRUE(sc.ClaimedBtn[0]->active_self());
  EXPECT_FLOAT_EQ(sc.Slider[0]->slider()->value, 1.0f);
  EXPECT_EQ(sc.BaseImage[0]->image()->path, "Reward/Reward1");
  EXPECT_EQ(sc.popup.rewardImg->image()->path, "Icons/Coin");
  EXPECT_EQ(sc.popup.Amount->text()->text, "+100");

  bump(0, 3);  // three tic-tac-toe games
  EXPECT_EQ(pointer(), 1);
  bump(1, 5);  // five two-player starts
  EXPECT_EQ(pointer(), 2);
  bump(1, 3);  // no longer the current mission: lost
  EXPECT_EQ(g.prefs().get_int("B"), 5);
  bump(0, 2);
  EXPECT_EQ(g.prefs().get_int("A"), 3);
  EXPECT_EQ(pointer(), 2);

  // Jumps close to the end of the chain: one bump takes X from 199 to 200, and the pointer goes
  // from 23 straight to 25, past the counterless row 24.
  g.prefs().set_int("SeasonMission", 23);
  g.prefs().set_int("X", 199);
  bump(23, 1);
  EXPECT_EQ(pointer(), 25);
}

TEST_F(SeasonTest, AClaimPaysOnce) {
  SeasonController& sc = open();
  const int gems = g.record().gems;
  // Called directly because the claim button is hidden after the first claim; the second call must
  // be refused by ClaimReward itself.
  sc.ClaimReward(1);
  sc.ClaimReward(1);
  EXPECT_EQ(g.record().gems, gems + 10);
}

TEST_F(SeasonTest, ThemeRewardsUnlockTheShopTheme) {
  SeasonController& sc = open();
  sc.ClaimReward(18);
  EXPECT_EQ(g.prefs().get_string("Theme6"), "unlock");
  EXPECT_EQ(sc.popup.rewardImg->image()->path, "Themes/Theme6");
  // The padlock of the next row has started its unlocking animation.
  g.advance(0.6);
  // An alpha below 1 after 0.6 s shows that the fade is under way.
  EXPECT_LT(sc.LockAnim[19]->image()->color.a, 1.0f);

  g.menu().OnClickStoreBtnOpen();
  g.menu().ThemesClickinShop();
  g.game().frame();
  ShopThemes* themes = g.node("Themes").get_component<ShopThemes>();
  ASSERT_NE(themes, nullptr);
  // The shop offers Apply instead of Purchase, so the unlock stored by the claim is honoured there
  // too.
  themes->SelectedTheme(6);
  EXPECT_TRUE(themes->ApplyBtn->active_self());
  EXPECT_FALSE(themes->PurchaseBtn->active_self());
}

TEST_F(SeasonTest, ClaimedRowsAreRestoredWhenThePageStartsAgain) {
  // Both keys are stored before the page opens, since rows are restored at its start. Mission 24
  // also uncovers entry 25, the one after the last claimable row.
  g.prefs().set_string("Mission3", "Completed");
  g.prefs().set_string("Mission24", "Completed");
  SeasonController& sc = open();
  EXPECT_FALSE(sc.ClaimBtn[3]->active_self());
  EXPECT_TRUE(sc.ClaimedBtn[3]->active_self());
  EXPECT_TRUE(sc.ClaimBtn[4]->active_self());
  EXPECT_FALSE(sc.FullLocked[25]->active_self());
  EXPECT_EQ(sc.BaseImage[25]->image()->path, "Reward/Reward1");
  EXPECT_TRUE(g.game().log().contains("Mission 3 Completed Already"));
}

struct SeasonEndCase {
  const char* name;
  std::chrono::seconds since_start;
  const char* clock;  ///< what the clock reads; "Time's up!" once the season is over
};

// Lets a failing case be reported by its name.
void PrintTo(const SeasonEndCase& c, std::ostream* os) { *os << c.name; }

class SeasonEnd : public SeasonTest, public ::testing::WithParamInterface<SeasonEndCase> {};

TEST_P(SeasonEnd, AfterThirtyDaysTheSeasonIsOver) {
  // The wall clock stands on a whole second: the time left is exactly the row's.
  GetLocalClock(g.ctx()).now = [this] { return g.base + g.shift; };
  SeasonController& sc = open();
  // The season starts when the page opens, so the clock is moved only afterwards. With 30 days
  // less 1 s gone, exactly 1 s is left.
  g.pass(GetParam().since_start);
  g.game().frame();
  EXPECT_EQ(g.text("timeDisplay"), GetParam().clock);
  const bool over = std::string(GetParam().clock) == "Time's up!";
  EXPECT_EQ(g.node("Seasondata").active_self(), !over);
  EXPECT_EQ(g.node("SeasonEndtext").active_self(), over);
  if (!over) return;
  const PlayerData before = g.record();
  // Row 0 is still unclaimed here, so only the end of the season can be what refuses the payment.
  sc.ClaimReward(0);
  EXPECT_EQ(g.record(), before);
}

// The middle row fixes the boundary: zero seconds left already counts as over.
INSTANTIATE_TEST_SUITE_P(Clock, SeasonEnd,
                         ::testing::Values(SeasonEndCase{"aSecondLeft", 24h * 30 - 1s, "0 d, 0 h, 0 m, 1 sec"},
                                           SeasonEndCase{"exactlyNothingLeft", 24h * 30, "Time's up!"},
                                           SeasonEndCase{"aDayOver", 24h * 31, "Time's up!"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(SeasonTest, TheRowsArePaged) {
  SeasonController& sc = open();
  EXPECT_TRUE(sc.rows[0]->active_self());
  EXPECT_FALSE(sc.rows[5]->active_self());
  g.tap("SeasonPageDown");
  EXPECT_FALSE(sc.rows[0]->active_self());
  EXPECT_TRUE(sc.rows[5]->active_self());
  // Ten steps run past the last page, and ShowPage must stop there with row 25 in view; likewise
  // -3 below lands on the first page.
  for (int i = 0; i < 10; ++i) sc.ShowPage(sc.page() + 1);
  EXPECT_TRUE(sc.rows[25]->active_self());
  EXPECT_FALSE(sc.rows[0]->active_self());
  sc.ShowPage(-3);
  EXPECT_TRUE(sc.rows[0]->active_self());
}

}  // namespace
}  // namespace qv::test
