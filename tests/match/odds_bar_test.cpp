// The odds bar: hidden unless switched on; when on, its fill is yellow's
// chance from the exact table for the squares at rest and the side whose turn
// it is, and it holds still while a roll or a walk is under way.
#include <gtest/gtest.h>

#include "common/pref_keys.h"
#include "match/match_fixture.h"
#include "match/odds_bar.h"
#include "match/win_odds.h"

namespace qv::test {
namespace {

// Has to run before the scene is loaded. The tests either call it ahead of load_scene or hand it
// to MatchFixture as its preparation step.
void SwitchOn(TestGame& game) { game.prefs().set_int(keys::kOddsBar, 1); }

// Yellow's share of the bar, from 0 to 1.
float Fill(TestGame& game) { return game.find_any("OddsFill")->image()->fill_amount; }

class OddsBarModes : public ::testing::TestWithParam<int> {};

// The inner block ends the first game before the second one is created, so the two settings are
// tried on separate games.
TEST_P(OddsBarModes, HiddenWhenOffShownWhenOn) {
  {
    TestGame game;
    game.load_scene(GetParam());
    ASSERT_TRUE(game.find_any("OddsBar"));
    EXPECT_FALSE(game.find("OddsBar")) << "off by default";
  }
  TestGame game;
  SwitchOn(game);
  game.load_scene(GetParam());
  game.frame();
  ASSERT_TRUE(game.find("OddsBar"));
  // Squares 1 and 1 hold for the bet match too: its token waits with PinCurrentNumber 0, but its
  // PinFinalvalue is already 1.
  const double start = game.ctx().win_odds->yellow_wins(1, 1, SideToMove::Yellow);
  EXPECT_NEAR(start, 0.509591, 5e-7);
  EXPECT_FLOAT_EQ(Fill(game), static_cast<float>(start));
  EXPECT_EQ(game.find_any("OddsText")->text()->text, "Yellow 51%");
}

INSTANTIATE_TEST_SUITE_P(Scenes, OddsBarModes, ::testing::Values(3, 5, 6));

TEST(OddsBar, FollowsTheTableAfterEveryMove) {
  MatchFixture m(6, {}, SwitchOn);
  TestGame* g = &m.game;
  ASSERT_TRUE(m.ready());
  ASSERT_TRUE(g->find("OddsBar"));
  const WinOdds& odds = *g->ctx().win_odds;

  // The squares both tokens rest on after the roll, and the roll that leads there.
  struct Step {
    int yellow, red, roll;
  };
  // Ordinary squares, so each roll is one walk: yellow 40 -> 43, red 70 -> 75, yellow 43 -> 45.
  m.place(*m.yellow, 40);
  m.place(*m.red, 70);
  g->frame();
  EXPECT_FLOAT_EQ(Fill(*g), static_cast<float>(odds.yellow_wins(40, 70, SideToMove::Yellow)));

  const Step steps[] = {{43, 70, 3}, {43, 75, 5}, {45, 75, 2}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.roll);
    const float before = Fill(*g);
    ASSERT_EQ(m.roll(s.roll), TapResult::Ok);
    ASSERT_GE(m.run_until([&] { return m.yellow->PinisMoving || m.red->PinisMoving; }), 0);
    EXPECT_FLOAT_EQ(Fill(*g), before) << "still during the walk";
    // DiceClick turns true again when the next turn opens. The extra frame afterwards gives the
    // bar time to take the new value.
    ASSERT_GE(m.run_until([&] { return m.values().DiceClick; }), 0);
    g->frame();
    ASSERT_EQ(m.yellow->PinFinalvalue, s.yellow);
    ASSERT_EQ(m.red->PinFinalvalue, s.red);
    // The same squares give different odds depending on who rolls next, so the side is read from
    // the controller.
    const SideToMove to_move = m.dice->CurrentPlayer == "YELLOW" ? SideToMove::Yellow : SideToMove::Red;
    EXPECT_FLOAT_EQ(Fill(*g), static_cast<float>(odds.yellow_wins(s.yellow, s.red, to_move)));
  }
}

TEST(OddsBar, AWinFillsTheBarForTheWinner) {
  MatchFixture m(6, {}, SwitchOn);
  ASSERT_TRUE(m.ready());
  m.place(*m.yellow, 97);
  ASSERT_EQ(m.roll(3), TapResult::Ok);
  ASSERT_GE(m.run_until([&] { return m.dice->match_over(); }), 0);
  m.game.frame();
  EXPECT_FLOAT_EQ(Fill(m.game), 1.0f);
  EXPECT_EQ(m.game.find_any("OddsText")->text()->text, "Yellow 100%");
}

// Rounds to the nearest percent instead of cutting off: 0.996 is 99.6 and shows as 100, 0.004 is
// 0.4 and shows as 0. So 100% can appear before the match is won.
TEST(OddsBar, TextIsWholePercent) {
  const struct {
    double chance;
    const char* text;
  } cases[] = {
      {0, "Yellow 0%"}, {1, "Yellow 100%"}, {0.509591, "Yellow 51%"}, {0.004, "Yellow 0%"}, {0.996, "Yellow 100%"}};
  for (const auto& c : cases) EXPECT_EQ(OddsText(c.chance), c.text) << c.chance;
}

}  // namespace
}  // namespace qv::test
