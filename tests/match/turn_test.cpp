// The Offline turn controller: the 10 s automatic roll, the 0.3 s automatic
// move, taps refused while the die rolls, a token walks or the turn is being
// handed over, the hand-over itself and the end of the match.
#include <gtest/gtest.h>

#include "common/resources.h"
#include "match/match_fixture.h"

namespace qv::test {
namespace {

constexpr int kOffline = 6;

TEST(OfflineTurn, UntouchedSidesStillPlay) {
  MatchFixture m(kOffline);
  ASSERT_TRUE(m.ready());
  // Yellow: rolled for at 10 s, moved 0.3 s after the 1 s roll.
  const double rolled = m.run_until([&] { return !m.values().DiceClick; });
  // One frame of the timer has already passed when the fixture is ready, so it is added to the
  // measured time.
  EXPECT_NEAR(rolled + kFrame_s, 10.0, 2 * kFrame_s);
  EXPECT_EQ(m.count_clip(res::sfx(1)), 1);
  const double shown = m.run_until([&] { return m.dice->stats().rolls == 1; });
  EXPECT_NEAR(shown, 1.0, 2 * kFrame_s);
  // The highlight is on from the moment the roll is shown, and the 0.3 s to the automatic move is
  // counted from here.
  EXPECT_TRUE(m.yellow->highlight()->active_self());
  const double moved = m.run_until([&] { return m.yellow->PinisMoving; });
  EXPECT_NEAR(moved, 0.3, 2 * kFrame_s);

  // Red likewise, after the hand-over.
  ASSERT_GE(m.run_until_turn("RED"), 0);
  const double red_rolled = m.run_until([&] { return !m.values().DiceClick; });
  // Measured from the hand-over, which gives red a full 10 s of its own; no frame has to be added
  // this time.
  EXPECT_NEAR(red_rolled, 10.0, 2 * kFrame_s);
  ASSERT_GE(m.run_until([&] { return m.red->PinisMoving; }), 0);
}

TEST(OfflineTurn, TimerFillFollowsTheTimeLeft) {
  MatchFixture m(kOffline);
  ASSERT_TRUE(m.ready());
  m.game.advance(2.5);
  // The fill is the remaining share of 10 s: with 7.5 s left it is 0.75.
  EXPECT_NEAR(m.dice->TimerImage->image()->fill_amount, m.values().timeLeft / 10.0f, 1e-5);
  EXPECT_NEAR(m.values().timeLeft, 7.5f - kFrame_s, 2 * kFrame_s);
  ExpectNear(m.dice->TimerImage->world_position(), m.dice->Yellowplayer->world_position());
}

// Builds the game without the fixture so that the stale -3 can be set before the scene loads. If
// loading kept that value, the timer would count as run out and the die would roll at once.
TEST(OfflineTurn, EveryMatchStartsWithAFullTurnTimer) {
  TestGame game;
  game.ctx().offline_dice.timeLeft = -3;  // as a finished match leaves it
  game.load_scene(kOffline);
  EXPECT_NEAR(game.ctx().offline_dice.timeLeft, 10.0f - kFrame_s, 1e-4);
  EXPECT_TRUE(game.ctx().offline_dice.DiceClick) << "no roll at once";
}

// The three stretches of a turn in which DiceClick is false although the match goes on.
enum class Phase { Rolling, Walking, HandingOver };

struct RefusedTap {
  const char* what;
  Phase phase;
};

class OfflineRefusedTap : public ::testing::TestWithParam<RefusedTap> {};

// The tap itself reports Ok in all phases, so refusal is shown by the roll sound staying at one,
// one roll in the statistics and a final square of 10 + 3 = 13.
TEST_P(OfflineRefusedTap, DieTapDoesNothing) {
  MatchFixture m(kOffline);
  ASSERT_TRUE(m.ready());
  m.place(*m.yellow, 10);
  ASSERT_EQ(m.roll(3), TapResult::Ok);
  switch (GetParam().phase) {
    case Phase::Rolling:
      // Half of the 1 s roll, so the die is still turning when it is tapped.
      m.game.advance(0.5);
      break;
    case Phase::Walking:
      ASSERT_GE(m.run_until([&] { return m.yellow->PinisMoving; }), 0);
      break;
    case Phase::HandingOver:
      // Landed on 13 but not yet handed over. The check on CurrentPlayer makes sure the tap falls
      // inside that 0.5 s wait and not in red's turn.
      ASSERT_GE(m.run_until([&] { return m.yellow->PinCurrentNumber == 13 && !m.yellow->PinisMoving; }), 0);
      ASSERT_EQ(m.dice->CurrentPlayer, "YELLOW");
      break;
  }
  EXPECT_FALSE(m.values().DiceClick);
  EXPECT_EQ(m.game.tap("Dice"), TapResult::Ok);
  EXPECT_EQ(m.count_clip(res::sfx(1)), 1) << "no second roll sound";

  ASSERT_GE(m.run_until_turn("RED"), 0);
  EXPECT_EQ(m.dice->stats().rolls, 1);
  EXPECT_EQ(m.yellow->PinFinalvalue, 13);
}

INSTANTIATE_TEST_SUITE_P(Phases, OfflineRefusedTap,
                         ::testing::Values(RefusedTap{"rolling", Phase::Rolling}, RefusedTap{"walking", Phase::Walking},
                                           RefusedTap{"handing_over", Phase::HandingOver}),
                         [](const auto& case_info) { return std::string(case_info.param.what); });

TEST(OfflineTurn, HandOverPassesEverythingToTheOtherSide) {
  MatchFixture m(kOffline);
  ASSERT_TRUE(m.ready());
  ExpectNear(m.dice->Dice->world_position(), m.dice->YelloDice->world_position());
  EXPECT_TRUE(m.dice->YellowPointer->active_self());
  EXPECT_FALSE(m.dice->RedPointer->active_self());

  m.place(*m.yellow, 10);
  ASSERT_EQ(m.roll(2), TapResult::Ok);
  ASSERT_GE(m.run_until([&] { return !m.yellow->PinisMoving && m.yellow->PinCurrentNumber == 12; }), 0);
  // Taken just before the hand-over, so the later comparison counts only the sound of this change
  // of turn.
  const int turn_sounds = m.count_clip(res::sfx(6));
  const double handed = m.run_until_turn("RED");
  EXPECT_NEAR(handed, 0.5, 2 * kFrame_s);
  EXPECT_EQ(m.count_clip(res::sfx(6)), turn_sounds + 1);
  EXPECT_FALSE(m.dice->YellowPointer->active_self());
  EXPECT_TRUE(m.dice->RedPointer->active_self());
  ExpectNear(m.dice->Dice->world_position(), m.dice->RedDice->world_position());
  Node& board = *m.red->node().parent();
  // Later children are drawn over earlier ones, so the token of the side to move must be the last
  // child of the board.
  EXPECT_EQ(&board.child(board.child_count() - 1), &m.red->node()) << "the side to move is drawn on top";
  // The timer picture is checked one frame after the hand-over; pointers, die and drawing order
  // are already right in the frame that changes the turn.
  m.game.frame();
  ExpectNear(m.dice->TimerImage->world_position(), m.dice->Redplayer->world_position());

  // In this mode anyone may tap for the side to move.
  ASSERT_EQ(m.roll(1), TapResult::Ok);
  ASSERT_GE(m.run_until_turn("YELLOW"), 0);
  EXPECT_EQ(m.red->PinFinalvalue, 2);
  ExpectNear(m.dice->Dice->world_position(), m.dice->YelloDice->world_position());
}

TEST(OfflineTurn, RedWinShowsOnlyTheRedPanel) {
  MatchFixture m(kOffline);
  ASSERT_TRUE(m.ready());
  m.place(*m.red, 97);
  // Yellow has to move first: its 1 takes it to square 2 and passes the turn, then red's 97 + 3 =
  // 100 wins. These are the two rolls counted at the end.
  ASSERT_EQ(m.roll(1), TapResult::Ok);
  ASSERT_GE(m.run_until_turn("RED"), 0);
  ASSERT_EQ(m.roll(3), TapResult::Ok);
  ASSERT_GE(m.run_until([&] { return m.dice->match_over(); }), 0);
  EXPECT_TRUE(m.dice->RedWinPanel->active_self());
  EXPECT_FALSE(m.dice->YellowWinPanel->active_self());
  // The win particles belong to yellow's victory only.
  EXPECT_FALSE(m.dice->particleWin->active_self());
  m.game.advance(12.0);
  EXPECT_EQ(m.dice->stats().rolls, 2) << "no roll after the end, though the red pointer stays on";
}

TEST(OfflineTurn, YellowWinCelebratesForFourSeconds) {
  MatchFixture m(kOffline);
  ASSERT_TRUE(m.ready());
  m.place(*m.yellow, 98);
  ASSERT_EQ(m.roll(2), TapResult::Ok);
  ASSERT_GE(m.run_until([&] { return m.dice->match_over(); }), 0);
  EXPECT_TRUE(m.dice->particleWin->active_self());
  EXPECT_FALSE(m.dice->YellowPointer->active_self());
  EXPECT_FALSE(m.dice->RedPointer->active_self());
  // Measured from the end of the match. The particles go off after 4 s, while the win panel has to
  // stay.
  const double off = m.run_until([&] { return !m.dice->particleWin->active_self(); });
  EXPECT_NEAR(off, 4.0, 2 * kFrame_s);
  EXPECT_TRUE(m.dice->YellowWinPanel->active_self());
}

TEST(OfflineTurn, ForcedRollIsValidatedAndKeptPerMode) {
  MatchFixture m(kOffline);
  ASSERT_TRUE(m.ready());
  m.dice->SpecificDice(5);
  m.dice->SpecificDice(7);
  m.dice->SpecificDice(-1);
  // 7 and -1 are ignored without disturbing the 5 set before them; the 0 that follows is accepted
  // and replaces it.
  EXPECT_EQ(m.game.ctx().offline_dice.specificvalue, 5) << "only 0..6 are taken";
  EXPECT_EQ(m.game.ctx().robot_dice.specificvalue, 0) << "each mode has its own values";
  m.dice->SpecificDice(0);
  EXPECT_EQ(m.game.ctx().offline_dice.specificvalue, 0);
}

// Taps the die for both sides whenever a roll is allowed and leaves the tokens to their automatic
// moves. The fixed seed makes the match repeatable, and the 1500 s limit on simulated time turns a
// match that hangs into a failed assertion instead of an endless loop.
TEST(OfflineTurn, AWholeMatchIsPlayedByTappingTheDie) {
  MatchFixture m(kOffline, seeded(777));
  ASSERT_TRUE(m.ready());
  double t = 0;
  while (!m.dice->match_over() && t < 1500) {
    if (m.values().DiceClick) {
      ASSERT_EQ(m.game.tap("Dice"), TapResult::Ok);
    }
    m.game.frame(kFrame_s);
    t += kFrame_s;
  }
  ASSERT_TRUE(m.dice->match_over());
  const bool yellow_won = m.yellow->PinFinalvalue == 100;
  // Comparing the two results for inequality fails both when neither token is on 100 and when both
  // are.
  EXPECT_NE(yellow_won, m.red->PinFinalvalue == 100) << "exactly one winner";
  EXPECT_EQ((yellow_won ? m.dice->YellowWinPanel : m.dice->RedWinPanel)->active_self(), true);
  EXPECT_GT(m.dice->stats().rolls, 10);
}

}  // namespace
}  // namespace qv::test
