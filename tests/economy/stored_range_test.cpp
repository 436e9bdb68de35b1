// Values of the preference store outside their meaningful range, as a store
// edited by hand or left by another version holds them: each counts as
// absent (the key's initial value), with one log line naming the key and the
// value, so the daily track, the watch-ad track and the skin pictures go on
// as on a fresh install instead of breaking for ever.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

#include "common/resources.h"
#include "economy/economy_fixture.h"
#include "economy/reward_manager.h"
#include "engine/node.h"

namespace qv::test {
namespace {

/// Log lines that name `key` and `value` together.
int LinesNaming(TestGame& game, const std::string& key, int value) {
  int n = 0;
  for (const auto& l : game.log().lines)
    n += l.text.find(key) != std::string::npos && l.text.find(std::to_string(value)) != std::string::npos;
  return n;
}

class OutOfRangeDay : public ::testing::TestWithParam<int> {};

TEST_P(OutOfRangeDay, CountsAsAFreshTrackAndTheClaimPaysDayOne) {
  EconomyGame g;
  g.prefs().set_int("currentDay", GetParam());
  const PlayerData before = g.record();
  g.open_menu();
  g.menu().OnClickSocialPanelOpen();
  g.advance(0.5);
  EXPECT_EQ(g.prefs().get_int("currentDay"), 0);
  EXPECT_TRUE(g.node("shine0").active_self()) << "day 1 is offered";
  g.tap("claimBtn");
  EXPECT_EQ(g.record().coins, before.coins + 100) << "day 1's 100 coins";
  EXPECT_EQ(g.prefs().get_int("currentDay"), 1);
  EXPECT_EQ(g.prefs().get_int("Claimedno"), 1);
  g.advance(0.5);
  EXPECT_EQ(LinesNaming(g.game(), "currentDay", GetParam()), 1) << "logged once, not on every frame";
}

INSTANTIATE_TEST_SUITE_P(Values, OutOfRangeDay, ::testing::Values(INT_MAX, 8, -1, INT_MIN));

class OutOfRangeRewardIndex : public ::testing::TestWithParam<int> {};

TEST_P(OutOfRangeRewardIndex, OpensTheTrackAtItsFirstReward) {
  EconomyGame g;
  g.prefs().set_int("CurrentRewardIndex", GetParam());
  g.open_menu();
  g.menu().OnClickRewardOpen();
  g.advance(0.5);
  RewardManager* rm = RewardTrackOf(g.ctx()).Instance;
  ASSERT_NE(rm, nullptr);
  EXPECT_EQ(g.text("watchedAdsText"), "0/6");
  EXPECT_TRUE(g.node("watchAdButton").button()->interactable) << "the track is open";
  EXPECT_FALSE(g.node("noMoreRewardsPanel").active_self());
  EXPECT_TRUE(g.node("rewardsParent").child(0).active_self()) << "the first reward is offered";

  // Watching an ad pays the first reward.
  const UserReward first = rm->userRewards[0];
  const PlayerData before = g.record();
  g.tap("watchAdButton");
  g.advance(7.2);
  g.advance(2.2);
  g.tap("HouseAdClose");
  g.advance(1.8);
  if (first.RewardType == UserRewardType::Coins)
    EXPECT_EQ(g.record().coins, before.coins + first.Amount);
  else
    EXPECT_EQ(g.record().gems, before.gems + first.Amount);
  EXPECT_EQ(g.prefs().get_int("CurrentRewardIndex"), 1);
  EXPECT_EQ(LinesNaming(g.game(), "CurrentRewardIndex", GetParam()), 1);
}

INSTANTIATE_TEST_SUITE_P(Values, OutOfRangeRewardIndex, ::testing::Values(7, -1, INT_MAX));

struct SkinCase {
  const char* what;
  int board;
  int theme;
};

void PrintTo(const SkinCase& c, std::ostream* os) { *os << c.what; }

class OutOfRangeSkin : public ::testing::TestWithParam<SkinCase> {};

TEST_P(OutOfRangeSkin, EveryScreenShowsTheDefaultPictures) {
  const SkinCase& c = GetParam();
  TestGame game;
  game.prefs().set_int("Current_Board", c.board);
  game.prefs().set_int("Current_Theme", c.theme);
  // The loading screen, a match, tic-tac-toe, then the shop's tagged pictures in the menu.
  game.load_scene(2);
  Node* loading_bg = game.find_any("Background");
  ASSERT_NE(loading_bg, nullptr);
  EXPECT_EQ(loading_bg->image()->path, res::theme(0)) << "loading screen";
  game.load_scene(6);
  EXPECT_EQ(game.find_any("Background")->image()->path, res::theme(0)) << "match";
  EXPECT_EQ(game.find_any("Board")->image()->path, res::board(0)) << "match";
  game.load_scene(7);
  EXPECT_EQ(game.find_any("ThemeBackground")->image()->path, res::theme(0)) << "tic-tac-toe";
  game.load_scene(1);
  game.frame();
  int tagged = 0;
  game.engine().for_each_node(
      [&](Node& n) {
        if ((n.tag() == "Board" || n.tag() == "ThemePanel") && n.image()) {
          ++tagged;
          EXPECT_EQ(n.image()->path, n.tag() == "Board" ? res::board(0) : res::theme(0)) << n.name();
        }
      },
      /*active_only=*/false);
  EXPECT_GT(tagged, 0);
  EXPECT_EQ(game.prefs().get_int("Current_Board"), 0);
  EXPECT_EQ(game.prefs().get_int("Current_Theme"), 0);
  EXPECT_EQ(LinesNaming(game, "Current_Board", c.board), 1);
  EXPECT_EQ(LinesNaming(game, "Current_Theme", c.theme), 1);
}

INSTANTIATE_TEST_SUITE_P(Values, OutOfRangeSkin,
                         ::testing::Values(SkinCase{"past_the_last", 10, 9}, SkinCase{"far_out", 99, 99},
                                           SkinCase{"negative", -1, -2}),
                         [](const auto& param_info) { return std::string(param_info.param.what); });

}  // namespace
}  // namespace qv::test
