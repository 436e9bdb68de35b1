// The seven-day daily reward: claims once per 24 h of universal time, missed
// days cost nothing, the week clears after day 7, and claimed days stay marked
// across a restart.
#include <gtest/gtest.h>

#include <filesystem>

#include "economy/daily_reward.h"
#include "economy/economy_fixture.h"
#include "record/date_forms.h"

namespace qv::test {
namespace {

using namespace std::chrono_literals;

class DailyRewardTest : public ::testing::Test {
 protected:
  /// Opens the menu and the daily reward pop-up, and runs a frame.
  Dailyreward& open() {
    g.open_menu();
    g.menu().OnClickSocialPanelOpen();
    g.game().frame();
    Dailyreward* d = g.node("Dailyreward").get_component<Dailyreward>();
    EXPECT_NE(d, nullptr);
    return *d;
  }
  /// Stores a last claim `ago` before now, as the panel writes it.
  void claimed_ago(std::chrono::system_clock::duration ago) {
    g.prefs().set_string("lastClaimTime", FormatGeneral(g.now() - ago, 0s));
  }
  bool shown(const std::string& name) { return g.node(name).active_self(); }

  EconomyGame g;
};

TEST_F(DailyRewardTest, FirstClaimPaysDayOneAndStartsTheWait) {
  const int coins = g.ctx().config.initial_coins;
  Dailyreward& d = open();
  EXPECT_EQ(g.prefs().get_int("currentDay", -1), 0);
  EXPECT_TRUE(d.CanClaimReward());
  EXPECT_EQ(g.text("timeRemainingText"), "Your Reward is Ready !!!");
  EXPECT_TRUE(shown("shine0"));

  g.clear_sounds();
  g.tap("claimBtn");
  // The claim's own sound is the reward; no click in front of it.
  EXPECT_EQ(g.sounds(), std::vector<std::string>{"Sfx/Sfx11"});
  EXPECT_EQ(g.record().coins, coins + 100);
  EXPECT_EQ(g.prefs().get_int("currentDay"), 1);
  EXPECT_EQ(g.prefs().get_int("Claimedno"), 1);
  EXPECT_TRUE(shown("claimed0"));
  EXPECT_FALSE(shown("shine0"));
  EXPECT_TRUE(d.popup.RewardPanel->active_self());
  EXPECT_EQ(d.popup.rewardImg->image()->path, "Icons/Coin");
  EXPECT_EQ(d.popup.Amount->text()->text, "+100") << "the pop-up says what was won";
  auto stored = ParseGeneral(g.prefs().get_string("lastClaimTime"), 0s);
  ASSERT_TRUE(stored.has_value());
  EXPECT_LE(g.now() - *stored, 1s);

  // The pop-up's picture rises to 125 and goes back off screen when closed.
  g.advance(0.6);
  EXPECT_FLOAT_EQ(d.popup.rewardImg->local_position().y, 125.0f);
  g.clear_sounds();
  g.tap("CloseRewardPanel");
  g.game().frame();
  EXPECT_EQ(g.sounds(), std::vector<std::string>{"Sfx/Sfx0"});
  EXPECT_FALSE(d.popup.RewardPanel->active_self());
  EXPECT_FLOAT_EQ(d.popup.rewardImg->local_position().y, 1200.0f);
}

TEST_F(DailyRewardTest, SecondClaimWithinADayIsRefusedAndCountsDown) {
  Dailyreward& d = open();
  d.ClaimReward();
  const PlayerData after_first = g.record();
  g.game().frame();
  EXPECT_EQ(g.text("timeRemainingText"), "Come back After: 23:59:59");
  EXPECT_TRUE(shown("claimedBtn"));
  EXPECT_FALSE(shown("claimBtn"));

  d.ClaimReward();
  EXPECT_EQ(g.record(), after_first);
  EXPECT_EQ(g.prefs().get_int("currentDay"), 1);

  g.pass(18h + 52min + 50s);
  g.game().frame();
  EXPECT_EQ(g.text("timeRemainingText"), "Come back After: 05:07:09");
}

TEST_F(DailyRewardTest, DaysAwayPayTheNextDayNotDayOne) {
  g.prefs().set_int("currentDay", 1);
  g.prefs().set_int("Claimedno", 1);
  claimed_ago(24h * 5);
  const int gems = g.ctx().config.initial_gems;
  Dailyreward& d = open();
  ASSERT_TRUE(d.CanClaimReward());
  d.ClaimReward();
  EXPECT_EQ(g.record().gems, gems + 20);
  EXPECT_EQ(d.popup.rewardImg->image()->path, "Icons/Gem");
  EXPECT_EQ(g.prefs().get_int("currentDay"), 2);
}

TEST_F(DailyRewardTest, DaySevenPaysBothAndTheWeekClearsADayLater) {
  g.prefs().set_int("currentDay", 6);
  g.prefs().set_int("Claimedno", 6);
  claimed_ago(25h);
  Dailyreward& d = open();
  const PlayerData before = g.record();
  d.ClaimReward();
  EXPECT_EQ(g.record().coins, before.coins + 500);
  EXPECT_EQ(g.record().gems, before.gems + 500);
  EXPECT_EQ(g.prefs().get_int("currentDay"), 7);
  g.game().frame();
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(shown("claimed" + std::to_string(i))) << i;

  g.pass(24h);
  g.game().frame();  // the wait ends
  g.game().frame();  // the week is cleared
  EXPECT_EQ(g.prefs().get_int("currentDay"), 0);
  EXPECT_EQ(g.prefs().get_int("Claimedno"), 0);
  for (int i = 0; i < 7; ++i) EXPECT_FALSE(shown("claimed" + std::to_string(i))) << i;
  EXPECT_TRUE(shown("shine0"));
  d.ClaimReward();
  EXPECT_EQ(g.record().coins, before.coins + 600);
}

TEST_F(DailyRewardTest, ClaimedDaysStayMarkedAfterARestart) {
  g.prefs().set_int("currentDay", 3);
  g.prefs().set_int("Claimedno", 3);
  claimed_ago(1h);
  Dailyreward& d = open();
  EXPECT_TRUE(d.RewardClicked);
  EXPECT_FALSE(d.CanClaimReward());
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(shown("claimed" + std::to_string(i))) << i;
  for (int i = 3; i < 7; ++i) EXPECT_FALSE(shown("claimed" + std::to_string(i))) << i;
  EXPECT_EQ(g.text("timeRemainingText"), "Come back After: 22:59:59");
}

TEST_F(DailyRewardTest, AnUnreadableClaimTimeCountsAsNoClaimAndIsLogged) {
  g.prefs().set_string("lastClaimTime", "yesterday-ish");
  Dailyreward& d = open();
  EXPECT_TRUE(d.CanClaimReward());
  EXPECT_TRUE(g.game().log().contains("lastClaimTime"));
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

// The claim asks the store to reach the disk: the store's write-ahead log is
// checkpointed into the database file (and emptied) by the claim itself.
TEST_F(DailyRewardTest, TheClaimFlushesTheStoreToDisk) {
  Dailyreward& d = open();
  const std::filesystem::path wal = g.game().data_dir() / "prefs.sqlite3-wal";
  g.prefs().set_int("SeasonMission", 3);  // some write since the last checkpoint
  ASSERT_TRUE(std::filesystem::exists(wal));
  ASSERT_GT(std::filesystem::file_size(wal), 0u) << "writes wait in the log until a flush";
  d.ClaimReward();
  EXPECT_EQ(std::filesystem::file_size(wal), 0u) << "the claim flushed the store";
}

}  // namespace
}  // namespace qv::test
