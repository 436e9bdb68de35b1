// The three single-device modes against the design's tables, written out
// here field by field (the local, robot and bet matches and their season
// counters), and the same values as a player meets them in a running match:
// the hand-over wait, the computer's roll window and the win panels' titles.
// The realtime match's season counters are checked against the same table.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "match/match_fixture.h"
#include "match/match_mode.h"

namespace qv::test {
namespace {

struct Counter {
  const char* key;
  int mission, target, next;
};

struct ModeTable {
  const char* name;
  MatchModeId id;
  int scene;
  float turn_s;
  double handover_wait_s;
  int pin_start_current;
  bool computer_red;
  float roll_from_s, roll_to_s;  // timer values between which the computer rolls
  bool blocker_panel;
  const char* start_event;
  const char* final_event;
  std::vector<Counter> start_counters, yellow_win_counters, ladder_counters;
  const char* yellow_win_title;
  const char* red_win_title;
};
void PrintTo(const ModeTable& t, std::ostream* os) { *os << t.name; }

const ModeTable kTables[] = {
    {"offline",
     MatchModeId::Offline,
     6,
     10,
     0.5,
     1,
     false,
     0,
     0,
     false,
     "Offline_Game",
     "OfflineGame_Final",
     {{"B", 1, 5, 2}, {"Q", 16, 30, 17}},
     {{"H", 7, 6, 8}, {"M", 12, 15, 13}},
     {{"J", 9, 10, 10}},
     "Yellow Wins!",
     "Red Wins!"},
    {"robot",
     MatchModeId::Robot,
     5,
     10,
     0.5,
     1,
     true,
     8,
     9,
     true,
     "RobotGame",
     "RobotGame_Final",
     {{"E", 4, 4, 5}, {"S", 18, 40, 19}, {"W", 22, 150, 23}},
     {{"G", 6, 4, 7}},
     {{"K", 10, 12, 11}},
     "You Win!",
     "Robot Wins!"},
    {"bet",
     MatchModeId::Online,
     3,
     15,
     0.3,
     0,
     true,
     11,
     14,
     true,
     "Online_Game",
     "OnlineGame_Final",
     {{"C", 2, 4, 3}, {"R", 17, 35, 18}},
     {{"F", 5, 3, 6}, {"N", 13, 20, 14}},
     {{"L", 11, 9, 12}, {"T", 19, 20, 20}},
     "You Win!",
     "You Lose!"},
};

class ModeRow : public ::testing::TestWithParam<ModeTable> {};

void ExpectCounters(std::span<const SeasonCounter> got, const std::vector<Counter>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].key, want[i].key) << what << " " << i;
    EXPECT_EQ(got[i].mission, want[i].mission) << what << " " << want[i].key;
    EXPECT_EQ(got[i].target, want[i].target) << what << " " << want[i].key;
    EXPECT_EQ(got[i].next, want[i].next) << what << " " << want[i].key;
  }
}

TEST_P(ModeRow, MatchesTheDesignFieldByField) {
  const ModeTable& t = GetParam();
  const MatchMode& m = match_mode(t.id);
  EXPECT_EQ(m.scene_number, t.scene);
  EXPECT_EQ(m.turn_s, t.turn_s);
  EXPECT_EQ(m.handover_wait_s, t.handover_wait_s);
  EXPECT_EQ(m.pin_start_current, t.pin_start_current);
  EXPECT_EQ(m.computer_red, t.computer_red);
  if (t.computer_red) {
    EXPECT_EQ(m.computer_roll_from_s, t.roll_from_s);
    EXPECT_EQ(m.computer_roll_to_s, t.roll_to_s);
  }
  EXPECT_EQ(m.blocker_panel, t.blocker_panel);
  EXPECT_EQ(m.start_event, t.start_event);
  EXPECT_EQ(m.final_event, t.final_event);
  ExpectCounters(m.start_counters, t.start_counters, "start");
  ExpectCounters(m.yellow_win_counters, t.yellow_win_counters, "yellow win");
  ExpectCounters(m.ladder_counters, t.ladder_counters, "ladder");
}

TEST_P(ModeRow, TheTurnPassesAfterTheHandOverWait) {
  const ModeTable& t = GetParam();
  MatchFixture m(t.scene);
  ASSERT_TRUE(m.ready());
  m.place(*m.yellow, 10);
  ASSERT_EQ(m.roll(2), TapResult::Ok);
  ASSERT_GE(m.run_until([&] { return m.yellow->PinisMoving; }), 0);
  ASSERT_GE(m.run_until([&] { return !m.yellow->PinisMoving; }), 0);  // landed on 12: the hand-over starts
  const double waited = m.run_until([&] { return m.dice->CurrentPlayer == "RED"; });
  // The first frame at or after the wait: 30 frames for 0.5 s, 18 for 0.3 s.
  EXPECT_EQ(std::lround(waited / kFrame_s), std::lround(std::ceil(t.handover_wait_s / kFrame_s - 1e-6)));
}

TEST_P(ModeRow, TheWinPanelsCarryTheirTitles) {
  const ModeTable& t = GetParam();
  MatchFixture m(t.scene);
  ASSERT_TRUE(m.ready());
  auto title = [&](Node* panel) {
    Node* n = panel ? panel->find("Title") : nullptr;
    return n && n->text() ? n->text()->text : std::string("(none)");
  };
  EXPECT_EQ(title(m.dice->YellowWinPanel), t.yellow_win_title);
  EXPECT_EQ(title(m.dice->RedWinPanel), t.red_win_title);
}

TEST(ComputerRoll, ComesWithinItsModesWindowOfTheTurn) {
  for (const ModeTable& t : kTables) {
    if (!t.computer_red) continue;  // two people play the Offline mode
    SCOPED_TRACE(t.name);
    double earliest = 1e9, latest = 0;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
      MatchFixture m(t.scene, seeded(seed));
      ASSERT_TRUE(m.ready());
      m.place(*m.yellow, 10);
      m.place(*m.red, 10);
      ASSERT_EQ(m.roll(1), TapResult::Ok);
      ASSERT_GE(m.run_until_turn("RED"), 0);
      const double rolled = m.run_until([&] { return !m.values().DiceClick; });
      earliest = std::min(earliest, rolled);
      latest = std::max(latest, rolled);
    }
    // The timer value drawn in [from, to] means a roll between turn - to and turn - from seconds in.
    EXPECT_GE(earliest, t.turn_s - t.roll_to_s - kFrame_s);
    EXPECT_LE(latest, t.turn_s - t.roll_from_s + 2 * kFrame_s);
    EXPECT_LT(earliest, t.turn_s - t.roll_to_s + 0.5 * (t.roll_to_s - t.roll_from_s)) << "early rolls happen";
    EXPECT_GT(latest, t.turn_s - t.roll_from_s - 0.5 * (t.roll_to_s - t.roll_from_s)) << "late rolls happen";
  }
}

// The realtime match's row: only its season counters are checked here (its flow
// is played on two devices in net/). "X" is not in the row: it has its own rule.
TEST(RealtimeRow, CountsTheDesignsSeasonCounters) {
  const MatchMode& m = match_mode(MatchModeId::Realtime);
  ExpectCounters(m.start_counters, {{"D", 3, 3, 4}}, "start");
  ExpectCounters(m.yellow_win_counters, {{"O", 14, 25, 15}}, "yellow win");
  ExpectCounters(m.ladder_counters, {{"U", 20, 25, 21}}, "ladder");
}

// "X" counts the realtime starts for mission 23 (target 200); reaching the target
// sets the mission to 24 and at once to 25, past the track's last counter.
TEST(RealtimeRow, XCountsStartsForMission23AndItsTargetLeadsTo25) {
  const struct {
    const char* what;
    int mission_before, x_before;
    int mission_after, x_after;
  } cases[] = {
      {"counts while mission 23 is current", 23, 10, 23, 11},
      {"one short of 200", 23, 198, 23, 199},
      {"the 200th start: 24, then at once 25", 23, 199, 25, 200},
      {"another mission: no count, no jump", 22, 199, 22, 199},
      {"mission 24 is left alone", 24, 200, 24, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestGame game;
    game.prefs().set_int("SeasonMission", c.mission_before);
    game.prefs().set_int("X", c.x_before);
    game.load_scene(4);  // the realtime match starts (alone here: the master's side)
    game.frame();
    EXPECT_EQ(game.prefs().get_int("X", -1), c.x_after);
    EXPECT_EQ(game.prefs().get_int("SeasonMission", -1), c.mission_after);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeRow, ::testing::ValuesIn(kTables),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace qv::test
