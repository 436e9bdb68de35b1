// The Robot match: the computer rolls 1 to 2 s into its turn and moves 0.3 s
// after the roll; the person's taps do nothing during the computer's turn,
// with or without the blocker panel; the person still gets the 10 s timer.
#include <gtest/gtest.h>

#include "common/resources.h"
#include "match/match_fixture.h"

namespace qv::test {
namespace {

// What MatchFixture is given for a match against the computer; the replay tests pass the same 5
// and find the mode "robot".
constexpr int kRobot = 5;

class RobotTiming : public ::testing::TestWithParam<std::uint64_t> {};

// Each wait is measured from the point where the one before it ended: turn to red, roll taken, pin
// moving. Repeating it for four turns shows that the delay is set afresh each time.
TEST_P(RobotTiming, ComputerRollsOneToTwoSecondsIntoItsTurn) {
  MatchFixture m(kRobot, seeded(GetParam()));
  ASSERT_TRUE(m.ready());
  m.place(*m.yellow, 10);
  m.place(*m.red, 10);
  for (int turn = 0; turn < 4; ++turn) {
    ASSERT_EQ(m.roll(1), TapResult::Ok) << "turn " << turn;
    ASSERT_GE(m.run_until_turn("RED"), 0);
    EXPECT_TRUE(m.dice->DontClickPanel->active_self());
    // DiceClick is true while the die waits for a roll and drops when one is taken, so this is the
    // computer's delay in seconds.
    const double rolled = m.run_until([&] { return !m.values().DiceClick; });
    EXPECT_GE(rolled, 1.0 - kFrame_s) << "turn " << turn;
    EXPECT_LE(rolled, 2.0 + 2 * kFrame_s) << "turn " << turn;
    // Agrees with a roll 1 to 2 s into a 10 s turn: 10 - 2 = 8 and 10 - 1 = 9.
    EXPECT_GE(m.dice->temp_red_timer_for_run, 8.0f);
    EXPECT_LE(m.dice->temp_red_timer_for_run, 9.0f);
    const double moved = m.run_until([&] { return m.red->PinisMoving; });
    EXPECT_NEAR(moved, 1.0 + 0.3, 3 * kFrame_s) << "the 1 s roll, then the automatic move";
    ASSERT_GE(m.run_until_turn("YELLOW"), 0);
    EXPECT_FALSE(m.dice->DontClickPanel->active_self());
  }
  // Four turns of one square each from square 10.
  EXPECT_EQ(m.red->PinFinalvalue, 14);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RobotTiming, ::testing::Values(1u, 2u, 3u, 99u, 4242u));

TEST(RobotMatch, PersonsTapsAreRefusedInTheComputersTurn) {
  MatchFixture m(kRobot);
  ASSERT_TRUE(m.ready());
  m.place(*m.yellow, 10);
  ASSERT_EQ(m.roll(1), TapResult::Ok);
  ASSERT_GE(m.run_until_turn("RED"), 0);
  EXPECT_EQ(m.game.tap("Dice"), TapResult::Covered) << "the blocker lies over the die";
  // The one play is yellow's own roll; a tap that got through would make it two.
  EXPECT_EQ(m.count_clip(res::sfx(1)), 1);
  EXPECT_TRUE(m.values().DiceClick);
}

TEST(RobotMatch, PersonsTapsAreRefusedEvenWithoutTheBlocker) {
  MatchFixture m(kRobot);
  ASSERT_TRUE(m.ready());
  Node* blocker = m.dice->DontClickPanel;
  // Cleared before the node is destroyed, so the dice is not left holding a dangling pointer.
  m.dice->DontClickPanel = nullptr;  // a scene without one
  blocker->destroy();
  m.place(*m.yellow, 10);
  ASSERT_EQ(m.roll(1), TapResult::Ok);
  ASSERT_GE(m.run_until_turn("RED"), 0);
  EXPECT_EQ(m.game.tap("Dice"), TapResult::Ok) << "nothing covers the die now";
  // Also called directly, so the refusal must come from the dice's own turn check.
  m.dice->OnMouseDown();
  EXPECT_TRUE(m.values().DiceClick) << "the person's roll request is not taken for red";
  EXPECT_EQ(m.count_clip(res::sfx(1)), 1);
  // The computer still rolls by itself.
  const double rolled = m.run_until([&] { return !m.values().DiceClick; });
  EXPECT_LE(rolled, 2.0 + 2 * kFrame_s);
  EXPECT_EQ(m.count_clip(res::sfx(1)), 2);
}

// Nothing is tapped here, so the roll can only come from the turn timer.
TEST(RobotMatch, PersonIsRolledForAfterTenSeconds) {
  MatchFixture m(kRobot);
  ASSERT_TRUE(m.ready());
  const double rolled = m.run_until([&] { return !m.values().DiceClick; });
  EXPECT_NEAR(rolled + kFrame_s, 10.0, 2 * kFrame_s);
  EXPECT_EQ(m.dice->CurrentPlayer, "YELLOW");
  ASSERT_GE(m.run_until([&] { return m.yellow->PinisMoving; }), 0);
}

TEST(RobotMatch, ComputerWinShowsTheRedPanelAndStops) {
  MatchFixture m(kRobot);
  ASSERT_TRUE(m.ready());
  m.place(*m.red, 95);
  ASSERT_EQ(m.roll(1), TapResult::Ok);
  ASSERT_GE(m.run_until_turn("RED"), 0);
  // Forces the 5 that takes red from 95 to exactly 100, instead of waiting for the computer's own
  // roll.
  m.dice->SpecificDice(5);
  ASSERT_GE(m.run_until([&] { return m.dice->match_over(); }), 0);
  EXPECT_EQ(m.red->PinFinalvalue, 100);
  EXPECT_TRUE(m.dice->RedWinPanel->active_self());
  EXPECT_EQ(m.game.tap("HomeScene"), TapResult::Ok) << "the win panel's home button lies above the blocker";
}

// Each mode keeps its own shared dice values, so a robot roll must leave the offline ones at 0.
TEST(RobotMatch, ClassWideValuesAreTheRobotModes) {
  MatchFixture m(kRobot);
  ASSERT_TRUE(m.ready());
  ASSERT_EQ(m.roll(2), TapResult::Ok);
  ASSERT_GE(m.run_until([&] { return m.dice->stats().rolls == 1; }), 0);
  EXPECT_EQ(m.game.ctx().robot_dice.DiceCurrentValue, 2);
  EXPECT_EQ(m.game.ctx().offline_dice.DiceCurrentValue, 0);
}

}  // namespace
}  // namespace qv::test
