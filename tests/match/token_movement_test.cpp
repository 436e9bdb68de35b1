// The token's rules in a real Offline match: the exact finish, ladders and
// snakes (one jump per move), walking square by square, the highlight as the
// only tap permission, and the combo banner's pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "common/resources.h"
#include "match/match_fixture.h"

namespace qv::test {
namespace {

// Each test puts the yellow token on a chosen square, forces the die's value and runs frames until
// a condition or turn is reached, then compares squares, positions, sounds and timing. A move goes
// from the roll to the highlight, then by a tap or on its own into the walk, and from there to a
// jump, a win or the hand-over. PinFinalvalue is the square the move is committed to, while
// PinCurrentNumber follows the token step by step. The waiting helpers return the time taken,
// negative when the condition was not met, which is why their results are asserted to be at least
// 0.
constexpr int kOffline = 6;

// The walk ends on start + roll, and ends_on differs from that only where a jump follows. For
// example 94 + 2 = 96 is a snake's head, so the token ends on 84.
struct Landing {
  const char* what;
  int start;
  int roll;
  int ends_on;
  int jump_sfx;  // 4 ladder, 3 snake, -1 none
};

class TokenLanding : public ::testing::TestWithParam<Landing> {};

TEST_P(TokenLanding, EndsOnTheTableSquareAndPassesTheTurn) {
  const Landing& c = GetParam();
  MatchFixture m(kOffline);
  ASSERT_TRUE(m.ready());
  m.place(*m.yellow, c.start);
  ASSERT_EQ(m.roll(c.roll), TapResult::Ok);

  // Nothing taps the token here, so this also covers the automatic move.
  ASSERT_GE(m.run_until_turn("RED"), 0) << "the turn passes after the move (a 6 gives no second roll)";
  EXPECT_EQ(m.yellow->PinFinalvalue, c.ends_on);
  // Both numbers must agree once the move is over, after a jump as well as after a plain walk.
  EXPECT_EQ(m.yellow->PinCurrentNumber, c.ends_on);
  EXPECT_FALSE(m.yellow->PinisMoving);
  // The extra sound comes with the start of the token's move, not with the tap on the die: a lost
  // roll plays none of these. A roll of 5 gives 6.
  EXPECT_EQ(m.count_clip(res::sfx(2)), c.roll + 1) << "one step sound per square plus the tap";
  EXPECT_EQ(m.count_clip(res::sfx(4)), c.jump_sfx == 4 ? 1 : 0);
  EXPECT_EQ(m.count_clip(res::sfx(3)), c.jump_sfx == 3 ? 1 : 0);
  // Comparing whole lists demands exactly one buzz of 50 for a snake and none for any other
  // landing.
  EXPECT_EQ(m.game.vibrator().buzzes, c.jump_sfx == 3 ? std::vector<std::int64_t>{50} : std::vector<std::int64_t>{});

  // Nothing further happens on the square reached by the jump.
  m.game.advance(3.0);
  EXPECT_EQ(m.yellow->PinFinalvalue, c.ends_on);
  ExpectNear(m.yellow->node().world_position(), m.waypoint_pos(c.ends_on));
  // No case ends on square 1, where red starts, so the token is not shrunk for sharing a square.
  EXPECT_FLOAT_EQ(m.yellow->node().scale().x, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Board, TokenLanding,
                         ::testing::Values(Landing{"plain", 10, 5, 15, -1}, Landing{"six_no_extra_roll", 31, 6, 37, -1},
                                           Landing{"ladder_from_start", 1, 3, 16, 4},
                                           Landing{"ladder_90_climbs_to_92_only", 87, 3, 92, 4},
                                           Landing{"snake_96_to_84", 94, 2, 84, 3},
                                           Landing{"snake_28_to_6", 25, 3, 6, 3}),
                         [](const auto& case_info) { return std::string(case_info.param.what); });

TEST(ExactFinish, RollPastHundredIsLostAndTheTurnPasses) {
  MatchFixture m(kOffline);
  ASSERT_TRUE(m.ready());
  m.place(*m.yellow, 97);
  ASSERT_EQ(m.roll(4), TapResult::Ok);
  // Waits until the die shows its value, so the highlight is checked after the roll is decided and
  // the 0.5 s below is counted from that moment.
  ASSERT_GE(m.run_until([&] { return m.values().DiceCurrentValue == 4; }), 0);
  EXPECT_FALSE(m.yellow->highlight()->active_self()) << "no highlight for a roll past 100";
  EXPECT_EQ(m.dice->stats().lost_rolls, 1);

  const double t = m.run_until_turn("RED", 5);
  ASSERT_GE(t, 0);
  EXPECT_NEAR(t, 0.5, 3 * kFrame_s) << "only the hand-over wait";
  EXPECT_EQ(m.yellow->PinFinalvalue, 97);
  EXPECT_EQ(m.yellow->PinCurrentNumber, 97);
  EXPECT_EQ(m.count_clip(res::sfx(2)), 0) << "the token never moved";
  EXPECT_FALSE(m.dice->match_over());
}

TEST(ExactFinish, ExactRollWinsAndEndsTheMatch) {
  MatchFixture m(kOffline);
  ASSERT_TRUE(m.ready());
  m.place(*m.yellow, 97);
  // 97 + 3 = 100, the exact finish; one more would be lost as in the test above.
  ASSERT_EQ(m.roll(3), TapResult::Ok);
  ASSERT_GE(m.run_until([&] { return m.dice->match_over(); }), 0);
  EXPECT_EQ(m.yellow->PinFinalvalue, 100);
  EXPECT_EQ(m.count_clip(res::sfx(5)), 1);
  EXPECT_TRUE(m.dice->YellowWinPanel->active_self());

  // No hand-over and no further roll, though the timer runs out.
  const int rolls = m.dice->stats().rolls;
  m.game.advance(12.0);
  EXPECT_EQ(m.dice->CurrentPlayer, "YELLOW");
  EXPECT_FALSE(m.values().DiceClick);
  // Shows that the 12 seconds really ran the turn timer out; otherwise the unchanged player and
  // roll count would prove little.
  EXPECT_LT(m.values().timeLeft, 0);
  EXPECT_EQ(m.dice->stats().rolls, rolls);
}

TEST(Walk, StepsOneSquareEveryFifteenHundredthsOfASecond) {
  // 0.15 s is 9 frames at 60 fps and 4.5, so 5, at 30, whenever the die was tapped.
  const struct {
    int fps;
    int step_frames;
  } rates[] = {{60, 9}, {30, 5}};
  for (const auto& rate : rates) {
    // The different start frames shift the walk against the accumulated game time, so a step
    // length that depended on rounding in that sum would show up as one frame more or less.
    for (int tapped_at_frame : {0, 1, 2, 3, 7, 60, 150, 480}) {
      SCOPED_TRACE(std::to_string(rate.fps) + " fps, tapped at frame " + std::to_string(tapped_at_frame));
      MatchFixture m(kOffline);
      ASSERT_TRUE(m.ready());
      const double frame_s = 1.0 / rate.fps;
      // Sets the step the fixture's own waiting helpers use. The loop below passes frame_s itself,
      // and both must agree or the frame counts are wrong.
      m.pace.frame_s = frame_s;
      for (int i = 0; i < tapped_at_frame; ++i) m.game.frame(frame_s);
      m.place(*m.yellow, 10);
      ASSERT_EQ(m.roll(4), TapResult::Ok);
      ASSERT_GE(m.run_until([&] { return m.yellow->PinisMoving; }), 0);
      EXPECT_EQ(m.yellow->PinFinalvalue, 14) << "committed to the target at the start of the walk";
      // The first step is taken as the walk starts, without waiting 0.15 s: from 10 with a roll of
      // 4, the token is already on 11 while its target is 14.
      EXPECT_EQ(m.yellow->PinCurrentNumber, 11);
      ExpectNear(m.yellow->node().world_position(), m.waypoint_pos(11));
      // Turns seconds into whole frames; rounding absorbs the small error of summing frame times.
      auto frames = [&](double s) { return std::lround(s / frame_s); };
      EXPECT_EQ(frames(m.run_until([&] { return m.yellow->PinCurrentNumber == 12; })), rate.step_frames);
      // Steps to 13 and 14 and then the landing make three waits, 27 frames at 60 fps and 15 at
      // 30. Each wait is rounded up by itself: carrying the half frame over would give 14 at 30
      // fps.
      EXPECT_EQ(frames(m.run_until([&] { return !m.yellow->PinisMoving; })), 3 * rate.step_frames)
          << "two more steps, then the landing 0.15 s after the last";
    }
  }
}

TEST(Highlight, IsTheOnlyPermissionATapChecks) {
  MatchFixture m(kOffline);
  ASSERT_TRUE(m.ready());
  m.place(*m.yellow, 10);
  m.game.frame();

  // Ok says only that the tap was accepted, not that the token moved, so the square is checked
  // separately.
  EXPECT_EQ(m.game.tap("YellowPin"), TapResult::Ok);
  m.game.advance(0.5);
  EXPECT_EQ(m.yellow->PinFinalvalue, 10) << "no highlight before a roll: the tap does nothing";

  ASSERT_EQ(m.roll(2), TapResult::Ok);
  ASSERT_GE(m.run_until([&] { return m.yellow->highlight()->active_self(); }), 0);
  EXPECT_FALSE(m.red->highlight()->active_self());
  EXPECT_EQ(m.game.tap("RedPin"), TapResult::Ok);
  EXPECT_EQ(m.red->PinFinalvalue, 1) << "the other side's token has no highlight";

  EXPECT_EQ(m.game.tap("YellowPin"), TapResult::Ok);
  // Checked straight after the tap, with no waiting in between, so the automatic move cannot be
  // what started the walk.
  EXPECT_TRUE(m.yellow->PinisMoving) << "a tap moves at once, before the automatic move";
  EXPECT_FALSE(m.yellow->highlight()->active_self());
  EXPECT_EQ(m.game.tap("YellowPin"), TapResult::Ok);  // a second tap during the walk
  ASSERT_GE(m.run_until_turn("RED"), 0);
  // 10 + 2 = 12; a second move by the same roll would have ended on 14.
  EXPECT_EQ(m.yellow->PinFinalvalue, 12) << "neither the second tap nor the automatic move adds a move";
}

TEST(Combo, ClimbShowsTheBannerAndResetsIt) {
  MatchFixture m(kOffline);
  ASSERT_TRUE(m.ready());
  Node& banner = *m.yellow->comboVfx;
  ASSERT_EQ(m.roll(3), TapResult::Ok);  // 1 + 3 = 4, the ladder to 16
  // The banner's delay is measured from the moment MovedOn is set, when the banner must still be
  // hidden.
  ASSERT_GE(m.run_until([&] { return m.yellow->MovedOn; }), 0);
  EXPECT_FALSE(banner.active_self());
  const double shown = m.run_until([&] { return banner.active_self(); });
  EXPECT_NEAR(shown, 0.5, 2 * kFrame_s);
  EXPECT_EQ(m.count_clip(res::sfx(9)), 1);
  const std::string picture = banner.image()->path;
  EXPECT_EQ(picture, res::combo(m.yellow->selectedEffect));
  // Halfway through its show the banner has risen and grown; the looser tolerances allow for where
  // the frames fall.
  m.game.advance(0.5);
  EXPECT_NEAR(banner.local_position().y, 355, 1.0f);
  EXPECT_NEAR(banner.scale().x, 1.4f, 0.05f);
  ASSERT_GE(m.run_until([&] { return !banner.active_self(); }), 0);
  m.game.advance(0.1);
  // Position, scale and alpha must be back at their starting values after the banner hides, or the
  // next climb would begin from where this one stopped.
  EXPECT_NEAR(banner.local_position().y, -515, 0.01f);
  EXPECT_NEAR(banner.scale().x, 0.5f, 0.001f);
  EXPECT_NEAR(banner.image()->color.a, 1.0f, 0.001f);
}

TEST(Combo, ConsecutivePicturesNeverRepeat) {
  MatchFixture m(kOffline);
  ASSERT_TRUE(m.ready());
  std::set<int> seen;
  // Starts at -1, which is no picture, so the first choice is free to be any of them.
  int last = m.yellow->selectedEffect;
  EXPECT_EQ(last, -1);
  for (int i = 0; i < 200; ++i) {
    m.yellow->UpdateComboVfx();
    const int now = m.yellow->selectedEffect;
    ASSERT_NE(now, last) << "climb " << i;
    ASSERT_GE(now, 0);
    ASSERT_LT(now, res::kComboCount);
    seen.insert(now);
    last = now;
  }
  // Every value in the set was checked to be in range, so a full count means that no picture is
  // missing.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(res::kComboCount)) << "every picture can appear";
}

TEST(SnakeBite, ReseatsTheTokenOnTheTail) {
  MatchFixture m(kOffline);
  ASSERT_TRUE(m.ready());
  m.place(*m.yellow, 94);
  ASSERT_EQ(m.roll(2), TapResult::Ok);
  // Shrinks to nothing on the head, then stands full size on the tail.
  ASSERT_GE(m.run_until([&] { return m.yellow->PinCurrentNumber == 84; }), 0);
  EXPECT_TRUE(m.yellow->biteParticle->active_self());
  ASSERT_GE(m.run_until_turn("RED"), 0);
  ExpectNear(m.yellow->node().world_position(), m.waypoint_pos(84));
  EXPECT_FLOAT_EQ(m.yellow->node().scale().x, 1.0f);
  EXPECT_FALSE(m.yellow->biteParticle->active_self());
  EXPECT_EQ(m.dice->stats().snakes, 1);
}

// The sounds of whole moves, in the order the player hears them.
struct MoveSounds {
  const char* what;
  int scene;
  int start;
  int roll;
  // One 2 for the start of the move and one per square, then 4 for a ladder followed by 9 for its
  // banner, or 3 for a snake, and last 6 for the hand-over. A win ends with 5 and has no
  // hand-over.
  std::vector<int> sfx;  // after the die's roll sound
};

class MoveSoundOrder : public ::testing::TestWithParam<MoveSounds> {};

TEST_P(MoveSoundOrder, RollStepsJumpComboAndHandOver) {
  const MoveSounds& c = GetParam();
  MatchFixture m(c.scene);
  ASSERT_TRUE(m.ready());
  m.place(*m.yellow, c.start);
  // Cleared after the setup and before the roll, so the list begins with the die's own sound.
  m.game.audio().plays.clear();
  ASSERT_EQ(m.roll(c.roll), TapResult::Ok);
  m.game.advance(5.0);  // a climb hands over 0.5 s after its 2 s glide
  std::vector<std::string> expected{res::sfx(1)};
  for (int i : c.sfx) expected.push_back(res::sfx(i));
  std::vector<std::string> heard;
  for (const std::string& clip : m.game.audio().clips())
    if (clip.rfind("Sfx/", 0) == 0) heard.push_back(clip);
  // Drops whatever is heard after the expected sounds, such as those of the next turn. A list that
  // is too short stays short and fails the comparison.
  heard.resize(std::min(heard.size(), expected.size()));
  EXPECT_EQ(heard, expected);
}

// The robot scene 5 and scene 3 must give the same order as the offline match for the same kind of
// move.
INSTANTIATE_TEST_SUITE_P(Moves, MoveSoundOrder,
                         ::testing::Values(MoveSounds{"plain", kOffline, 10, 2, {2, 2, 2, 6}},
                                           MoveSounds{"ladder", kOffline, 2, 2, {2, 2, 2, 4, 9, 6}},
                                           MoveSounds{"snake", kOffline, 26, 2, {2, 2, 2, 3, 6}},
                                           MoveSounds{"finish", kOffline, 98, 2, {2, 2, 2, 5}},
                                           MoveSounds{"robot_ladder", 5, 2, 2, {2, 2, 2, 4, 9, 6}},
                                           MoveSounds{"bet_snake", 3, 26, 2, {2, 2, 2, 3, 6}},
                                           MoveSounds{"bet_finish", 3, 98, 2, {2, 2, 2, 5}}),
                         [](const auto& case_info) { return std::string(case_info.param.what); });

}  // namespace
}  // namespace qv::test
