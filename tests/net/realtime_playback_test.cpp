// A realtime match played back from either phone's replay: the rolls and both
// tokens' squares after every turn are the match's, in a sandbox whose room
// plays the calls the phone received.
#include <gtest/gtest.h>

#include "app/replay_playback.h"
#include "match/replay_player.h"
#include "match/replay_recorder.h"
#include "net/realtime_fixture.h"
#include "support/replay_turns.h"

namespace qv::test {
namespace {

Positions PlayBack(const Replay& replay, double frame_s, int speed) {
  ReplayPlayback pb(replay, {.resources_dir = "resources"});
  pb.start();
  return PlayBackTurns(pb, speed, frame_s, 60 * 60 * 10);
}

class RealtimePlayback : public ::testing::TestWithParam<bool> {};

// With unchecked dice (forced rolls let through) and with fair dice: the
// playback holds no secret, and runs on the recorded commitments and links.
TEST_P(RealtimePlayback, EitherPhonesReplayEndsEveryTurnOnTheMatchsSquares) {
  Positions after_turn;
  std::vector<int> values;
  std::optional<Replay> replays[2];
  {
    RealtimePair p({.fair_dice = GetParam()});
    ASSERT_TRUE(p.ready());
    for (int turn = 0; turn < 14; ++turn) {
      const int i = p.mover();
      p.dice(i).SpecificDice(0);
      p.advance(0.1 * (turn % 4));  // the players take their time, unevenly
      ASSERT_EQ(p.game(i).tap("Dice"), TapResult::Ok);
      ASSERT_TRUE(p.run_until_turn(i == kMaster ? "RED" : "YELLOW")) << turn;
      values.push_back(p.dice(i).Temp_dice_value);
      after_turn.push_back({p.pin(kMaster, "YELLOW").PinFinalvalue, p.pin(kMaster, "RED").PinFinalvalue});
    }
    for (int i = 0; i < 2; ++i) {
      p.game(i).load_scene(1);
      replays[i] = LoadReplay(p.game(i).ctx(), 0);
    }
  }
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == kMaster ? "the master's replay" : "the other phone's replay");
    ASSERT_TRUE(replays[i]);
    ASSERT_EQ(replays[i]->moves.size(), values.size());
    for (std::size_t k = 0; k < values.size(); ++k) EXPECT_EQ(replays[i]->moves[k].value, values[k]) << k;
    for (const auto& [frame_s, speed] : {std::pair{1.0 / 60, 1}, std::pair{1.0 / 60, 4}, std::pair{1.0 / 45, 1}}) {
      SCOPED_TRACE(testing::Message() << "frames of " << frame_s << " s at " << speed << "x");
      EXPECT_EQ(PlayBack(*replays[i], frame_s, speed), after_turn);
    }
    // A seek re-runs the room's calls from the first, backwards as well as forwards.
    ReplayPlayback pb(*replays[i], {.resources_dir = "resources"});
    pb.start();
    for (const int turn : {9, 3, 14}) {
      pb.seek(turn);
      ASSERT_TRUE(pb.driver());
      EXPECT_EQ(pb.driver()->turns_done(), turn);
      EXPECT_EQ(pb.driver()->position(), after_turn[static_cast<std::size_t>(turn - 1)]) << "seek to " << turn;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Dice, RealtimePlayback, ::testing::Bool(),
                         [](const auto& param_info) { return param_info.param ? "fair" : "unchecked"; });

}  // namespace
}  // namespace qv::test
