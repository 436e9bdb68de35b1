// The matches at uneven frame rates: steady 12 fps, and 60 fps with single
// long frames (0.1 s, 0.3 s). Timed steps end up to a frame late and each
// link of a tween chain loses its last frame's overshoot, so any decision
// taken at the end of such a chain from who is current would drift past a
// hand-over. These tests pin the decisions to the events themselves: the
// ladder gem goes to the player exactly when the player climbed, the turn
// passes to the other side after every move, and the side that moves is the
// side whose turn it is.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "match/match_fixture.h"
#include "record/data_manager.h"

namespace qv::test {
namespace {

constexpr int kOnline = 3;
constexpr int kRobot = 5;
constexpr int kOffline = 6;

// --- the bet match's ladder gem ---------------------------------------------------------

/// Plays one ladder climb (from 1 with a 3, to 16) of `climber_yellow`'s side
/// in the bet match under `pace`, the pace's long frame falling `long_at_s`
/// after the climb began; the gems the player got for it.
int GemsForOneClimb(FramePace pace, bool climber_yellow) {
  MatchFixture m(kOnline);
  EXPECT_TRUE(m.ready());
  if (!m.ready()) return -1;
  PlayerData& record = m.game.ctx().data_manager().playerData;
  m.place(*m.yellow, climber_yellow ? 1 : 40);  // 40 + 3 = 43: nothing happens there
  m.place(*m.red, climber_yellow ? 40 : 1);
  m.pace = pace;
  m.dice->SpecificDice(3);
  EXPECT_EQ(m.game.tap("Dice"), TapResult::Ok);
  MatchToken& climber = climber_yellow ? *m.yellow : *m.red;
  EXPECT_GE(m.run_until([&] { return climber.MovedOn; }), 0) << "the climb starts";
  const std::int32_t before = record.gems;
  m.pace.arm();
  // The banner ends about 2.2 s into the climb and the gem icon pulses 1 s more;
  // by 5 s the gem, if any, is paid, and the next side has not climbed (it walks 40 -> 43).
  m.run_for(5.0);
  EXPECT_NE(m.dice->CurrentPlayer, climber_yellow ? "YELLOW" : "RED") << "the turn passed after the climb";
  return record.gems - before;
}

TEST(BetLadderGem, GoesToThePlayerExactlyWhenThePlayerClimbedAtSteady12Fps) {
  const FramePace steady{"steady_12fps", 1.0 / 12.0};
  EXPECT_EQ(GemsForOneClimb(steady, true), 1) << "the player's climb";
  EXPECT_EQ(GemsForOneClimb(steady, false), 0) << "the computer's climb";
}

TEST(BetLadderGem, GoesToThePlayerExactlyWhenThePlayerClimbedWhereverALongFrameFalls) {
  // A long frame anywhere in the climb, from its first frame to past the hand-over.
  for (const double long_s : {0.1, 0.3}) {
    for (int tenth = 0; tenth <= 26; ++tenth) {
      const double at_s = 0.05 + 0.1 * tenth;
      const FramePace pace{"60fps_one_long_frame", 1.0 / 60.0, long_s, at_s};
      EXPECT_EQ(GemsForOneClimb(pace, true), 1) << long_s << " s frame " << at_s << " s into the player's climb";
      EXPECT_EQ(GemsForOneClimb(pace, false), 0) << long_s << " s frame " << at_s << " s into the computer's climb";
    }
  }
}

// --- whole matches ----------------------------------------------------------------------

struct PaceCase {
  const char* name;
  FramePace pace;
};

/// Steady 12 fps, and 60 fps with a long frame every 1.7 s (so long frames
/// fall on every phase of the turns: rolls, walks, climbs, bites, hand-overs).
std::vector<PaceCase> MatchPaces() {
  return {{"steady_12fps", FramePace{"steady_12fps", 1.0 / 12.0}},
          {"60fps_0_1s_frames", FramePace{"60fps_0.1", 1.0 / 60.0, 0.1, 0.9, 1.7}},
          {"60fps_0_3s_frames", FramePace{"60fps_0.3", 1.0 / 60.0, 0.3, 0.9, 1.7}}};
}

struct ModeCase {
  const char* name;
  int scene;
  bool bet_match;  ///< player statistics and ladder gems
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class WholeMatchAtUnevenFrames : public ::testing::TestWithParam<std::tuple<ModeCase, PaceCase, std::uint64_t>> {};

TEST_P(WholeMatchAtUnevenFrames, TurnsAlternateAndEveryClimbIsCountedForItsSide) {
  const auto& [mode, pace_case, seed] = GetParam();
  MatchFixture m(mode.scene, seeded(seed));
  ASSERT_TRUE(m.ready());
  PlayerData& record = m.game.ctx().data_manager().playerData;
  const PlayerData before = record;
  m.pace = pace_case.pace;
  m.pace.arm();

  int yellow_climbs = 0, red_climbs = 0, handovers = 0, misplaced_moves = 0;
  bool yellow_gliding = false, red_gliding = false, yellow_walking = false, red_walking = false;
  std::string side = m.dice->CurrentPlayer;
  double t = 0;
  while (!m.dice->match_over() && t < 3000) {
    // The person taps the die whenever a roll is allowed (both sides offline).
    if (m.values().DiceClick && (mode.scene == kOffline || m.dice->CurrentPlayer == "YELLOW")) m.dice->OnMouseDown();
    const double dt = m.pace.next();
    m.game.frame(dt);
    t += dt;
    if (m.dice->CurrentPlayer != side) {
      ++handovers;
      side = m.dice->CurrentPlayer;
    }
    // A token starts walking only in its own side's turn.
    if (m.yellow->PinisMoving && !yellow_walking && m.dice->CurrentPlayer != "YELLOW") ++misplaced_moves;
    if (m.red->PinisMoving && !red_walking && m.dice->CurrentPlayer != "RED") ++misplaced_moves;
    yellow_walking = m.yellow->PinisMoving;
    red_walking = m.red->PinisMoving;
    yellow_climbs += m.yellow->MovedOn && !yellow_gliding;
    red_climbs += m.red->MovedOn && !red_gliding;
    yellow_gliding = m.yellow->MovedOn;
    red_gliding = m.red->MovedOn;
  }
  ASSERT_TRUE(m.dice->match_over()) << "the match ends";
  m.run_for(4.0);  // the last climb's banner and gem, if any
  const bool yellow_won = m.yellow->PinFinalvalue == 100;
  EXPECT_NE(yellow_won, m.red->PinFinalvalue == 100) << "exactly one winner";
  EXPECT_TRUE((yellow_won ? m.dice->YellowWinPanel : m.dice->RedWinPanel)->active_self());
  EXPECT_EQ(misplaced_moves, 0);
  // Each roll shown ends in one hand-over, except the winning one.
  EXPECT_EQ(handovers, m.dice->stats().rolls - 1);
  EXPECT_EQ(m.dice->stats().ladders, yellow_climbs + red_climbs);
  if (mode.bet_match) {
    EXPECT_EQ(record.gems - before.gems, yellow_climbs)
        << "a gem for each of the player's climbs, none for the computer's";
    EXPECT_EQ(record.stairsUp - before.stairsUp, yellow_climbs + red_climbs);
    EXPECT_EQ(record.snakeBites - before.snakeBites, m.dice->stats().snakes);
  } else {
    EXPECT_EQ(record.gems, before.gems);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, WholeMatchAtUnevenFrames,
                         ::testing::Combine(::testing::Values(ModeCase{"offline", kOffline, false},
                                                              ModeCase{"robot", kRobot, false},
                                                              ModeCase{"bet", kOnline, true}),
                                            ::testing::ValuesIn(MatchPaces()), ::testing::Values(11u, 2024u)),
                         [](const auto& param_info) {
                           return std::string(std::get<0>(param_info.param).name) + "_" +
                                  std::get<1>(param_info.param).name + "_seed" +
                                  std::to_string(std::get<2>(param_info.param));
                         });

}  // namespace
}  // namespace qv::test
