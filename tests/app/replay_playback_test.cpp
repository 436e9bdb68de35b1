// Playing replays back: a seeded match on this device, played to its end, is
// played back from the replay it wrote in a sandbox, and every token's square
// (every cell, for tic-tac-toe) after every turn is the match's — at another
// frame rate, at 4x, and after a seek. The playback writes nothing the player
// keeps, and a damaged replay file is refused with its line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "app/replay_playback.h"
#include "common/pref_keys.h"
#include "engine/node.h"
#include "engine/random.h"
#include "match/match_token.h"
#include "match/replay_clock.h"
#include "match/replay_player.h"
#include "match/replay_recorder.h"
#include "match/turn_controller.h"
#include "support/replay_turns.h"
#include "support/test_game.h"
#include "tictactoe/game_controller_online.h"

namespace qv::test {
namespace {

struct Played {
  Replay replay;
  Positions after_turn;  ///< the board after each turn of the match
};

/// Plays a whole match of `scene` (the person's rolls after a seeded pause of
/// up to 2 s) and reads back the replay it left.
Played PlaySnakesMatch(TestGame& game, int scene) {
  game.load_scene(scene);
  TurnController* dice = game.find_any("Dice")->get_component<TurnController>();
  Played out;
  Random pauses(99);
  double wait_s = 0;
  int seen = 0;
  for (int f = 0; f < 60 * 60 * 30 && !dice->match_over(); ++f) {
    const bool persons = !dice->mode().computer_red || dice->yellow_to_play();
    if (persons && dice->values().DiceClick && (wait_s -= 1.0 / 60) <= 0) {
      game.tap("Dice");
      wait_s = pauses.range(0.0f, 2.0f);
    }
    game.frame();
    if ((dice->values().DiceClick || dice->match_over()) && dice->stats().rolls > seen) {
      seen = dice->stats().rolls;
      out.after_turn.push_back({dice->YellowPin->PinFinalvalue, dice->RedPin->PinFinalvalue});
    }
  }
  EXPECT_TRUE(dice->match_over());
  game.frame();
  game.load_scene(1);  // the scene goes and its replay is written
  std::optional<Replay> r = LoadReplay(game.ctx(), 0);
  EXPECT_TRUE(r);
  if (r) out.replay = std::move(*r);
  return out;
}

/// Plays one tic-tac-toe game to its end, the player taking the first free cell.
Played PlayTicTacGame(TestGame& game) {
  game.prefs().set_int(keys::kWhoStarts, 1);  // the computer opens: the player must follow who started
  game.load_scene(7);
  GameControllerOnline* gc = game.find_any("GameControllerOnline")->get_component<GameControllerOnline>();
  Played out;
  int marks = 0;
  for (int f = 0; f < 120 * 60 && !gc->game_finished(); ++f) {
    if (gc->whoseTurn == 0)
      for (int c = 8; c >= 0; --c)
        if (gc->board[c] == 0) {
          game.tap("tictactoeSpaces" + std::to_string(c));
          break;
        }
    game.frame();
    int now = 0;
    for (int cell : gc->board) now += cell != 0;
    if (now > marks) {
      marks = now;
      out.after_turn.emplace_back(gc->board.begin(), gc->board.end());
    }
  }
  EXPECT_TRUE(gc->game_finished());
  game.frame();
  std::optional<Replay> r = LoadReplay(game.ctx(), 0);
  EXPECT_TRUE(r);
  if (r) out.replay = std::move(*r);
  return out;
}

ReplayPlaybackOptions SandboxOptions() { return {.resources_dir = "resources"}; }

/// Every file under `dir` with its bytes.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    files[e.path().string()] = text.str();
  }
  return files;
}

struct Case {
  const char* name;
  int scene;  // 0: tic-tac-toe
  std::uint64_t seed;
  int speed;
  double frame_s;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ReplayPlaybackTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReplayPlaybackTest, EveryTurnEndsOnTheMatchsSquares) {
  const Case c = GetParam();
  TestGame game(TestGameOptions{.seed = c.seed});
  const Played played = c.scene ? PlaySnakesMatch(game, c.scene) : PlayTicTacGame(game);
  ASSERT_TRUE(played.replay.finished);
  ASSERT_EQ(played.replay.moves.size(), played.after_turn.size());
  ASSERT_GE(played.after_turn.size(), 5u);

  // A sandbox that fell back on the desktop's folders would land in here.
  const std::string home = game.data_dir().string();
  const char* old_xdg = std::getenv("XDG_DATA_HOME");
  const std::string kept_xdg = old_xdg ? old_xdg : "";
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  const auto before = Snapshot(game.data_dir());
  const std::size_t events = game.analytics().events.size();
  const int next_slot = game.prefs().get_int(keys::kReplayNext);

  {
    ReplayPlayback pb(played.replay, SandboxOptions());
    pb.start();
    const Positions seen = PlayBackTurns(pb, c.speed, c.frame_s, 60 * 60 * 30);
    EXPECT_EQ(seen, played.after_turn);

    // A seek re-runs to the turn asked for, backwards as well as forwards.
    const int count = static_cast<int>(played.after_turn.size());
    for (const int turn : {count / 2, 1, count}) {
      pb.seek(turn);
      ASSERT_TRUE(pb.driver());
      EXPECT_EQ(pb.driver()->turns_done(), turn);
      EXPECT_EQ(pb.driver()->position(), played.after_turn[static_cast<std::size_t>(turn - 1)]) << "seek to " << turn;
    }
    pb.app().engine().scenes().load(1);  // the match screen goes, as on leaving the playback
    pb.frame(1.0 / 60);
    EXPECT_FALSE(LoadReplay(pb.app().context(), 0)) << "a playback writes no replay of itself, not even in memory";
  }

  EXPECT_EQ(Snapshot(game.data_dir()), before) << "the save file, preferences, analytics and replays are untouched";
  EXPECT_EQ(game.analytics().events.size(), events);
  EXPECT_EQ(game.prefs().get_int(keys::kReplayNext), next_slot);
  if (old_xdg) {
    setenv("XDG_DATA_HOME", kept_xdg.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ReplayPlaybackTest,
                         ::testing::Values(Case{"offline", 6, 31, 1, 1.0 / 45}, Case{"robot", 5, 77, 1, 1.0 / 60},
                                           Case{"robot_at_4x", 5, 78, 4, 1.0 / 30},
                                           Case{"bet_match", 3, 12, 2, 1.0 / 60}, Case{"tictac", 0, 5, 1, 1.0 / 50}),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

TEST(ReplayPlayback, TheOverlaySetsTheSpeedAndSeeksWhereTheBarIsTapped) {
  Replay r{.mode = "offline"};
  for (int k = 0; k < 10; ++k) r.moves.push_back({"roll", k % 2 ? "RED" : "YELLOW", 1, 1.5 + 4.0 * k});
  ReplayPlayback pb(r, SandboxOptions());
  pb.start();
  pb.frame(1.0 / 60);
  Input& input = pb.engine().input();
  ASSERT_EQ(input.tap(*pb.engine().find_active("ReplaySpeed4")), TapResult::Ok);
  pb.frame(1.0 / 60);
  EXPECT_EQ(pb.speed(), 4);
  ASSERT_EQ(input.tap(*pb.engine().find_active("ReplaySeek")), TapResult::Ok);  // the bar's middle: turn 5
  for (int f = 0; f < 9; ++f) pb.frame(1.0 / 60);
  EXPECT_EQ(pb.driver()->turns_done(), 0) << "a seek waits until the bar has settled";
  for (int f = 0; f < 6; ++f) pb.frame(1.0 / 60);  // then the re-run
  ASSERT_TRUE(pb.driver());
  EXPECT_EQ(pb.driver()->turns_done(), 5);
  // Ones from square 1: yellow 2, 3, then 4 and up its ladder to 16; red 2, 3.
  EXPECT_EQ(pb.driver()->position(), (std::vector<int>{16, 3}));
  ASSERT_EQ(input.tap(*pb.engine().find_active("ReplaySpeed1")), TapResult::Ok);
  pb.frame(1.0 / 60);
  EXPECT_EQ(pb.speed(), 1);
}

TEST(ReplayPlayback, ALeftMatchStandsStillAfterItsLastRoll) {
  ReplayPlayback pb({.mode = "robot", .moves = {{"roll", "YELLOW", 2, 1.2}, {"roll", "RED", 5, 4.0}}},
                    SandboxOptions());
  pb.start();
  for (int f = 0; f < 60 * 60; ++f) pb.frame(1.0 / 60);  // a minute: the turn timer would roll on by itself
  TurnController* dice = pb.engine().find_active("Dice")->get_component<TurnController>();
  ASSERT_TRUE(dice);
  EXPECT_EQ(dice->stats().rolls, 2);
  ASSERT_TRUE(pb.driver());
  EXPECT_EQ(pb.driver()->position(), (std::vector<int>{3, 6})) << "the computer's roll is the recorded one too";
}

// A recording keeps every pause of its match; a playback cuts one longer than
// kReplayLongestWait_s, so minutes of thinking do not play as minutes, and the
// marks still land where they did.
TEST(ReplayPlayback, LongPausesOfTheRecordingAreCutShort) {
  const struct {
    const char* what;
    double pause_s;
    int speed;
  } cases[] = {{"three minutes at 4x", 180, 4}, {"ten minutes at 1x", 600, 1}, {"a second at 1x", 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // O (the computer, who starts) takes the top row; X thinks for a long while before its second mark.
    const double t = 1 + c.pause_s;
    const Replay r{.mode = "tictac",
                   .finished = true,
                   .moves = {{"mark", "O", 0, 1.0},
                             {"mark", "X", 4, 2.0},
                             {"mark", "O", 1, 3.0},
                             {"mark", "X", 8, 3.0 + t},
                             {"mark", "O", 2, 4.0 + t}}};
    ReplayPlayback pb(r, SandboxOptions());
    pb.start();
    pb.set_speed(c.speed);
    int frames = 0;
    for (; frames < 60 * 60 * 15 && !(pb.driver() && pb.driver()->played_out()); ++frames) pb.frame(1.0 / 60);
    ASSERT_TRUE(pb.driver() && pb.driver()->played_out());
    EXPECT_EQ(pb.driver()->position(), (std::vector<int>{1, 1, 1, 0, -1, 0, 0, 0, -1}));
    // Each wait at most the cut (2 s of game time), the recorded ones shorter: about 8 s at 1x.
    const double played_s = frames / 60.0 * c.speed;
    EXPECT_LT(played_s, 4 * kReplayLongestWait_s + 1.5) << played_s;
    EXPECT_GT(played_s, 3.0) << "the recorded short waits are kept";
  }
}

TEST(ReplayPlayback, ShowsThePlayersOwnNameOnTheCards) {
  ReplayPlaybackOptions o = SandboxOptions();
  o.player_name = "Ada";
  ReplayPlayback pb({.mode = "offline", .moves = {{"roll", "YELLOW", 3, 2.0}}}, std::move(o));
  pb.start();
  pb.frame(1.0 / 60);
  Node* name = pb.engine().find_active("YellowPlayerName");
  ASSERT_TRUE(name && name->text());
  EXPECT_EQ(name->text()->text, "Ada");
}

TEST(ReplayPlayback, TheMenuButtonEndsIt) {
  ReplayPlayback pb({.mode = "offline", .finished = false, .moves = {{"roll", "YELLOW", 3, 2.0}}}, SandboxOptions());
  pb.start();
  pb.frame(1.0 / 60);
  ASSERT_EQ(pb.app().engine().input().tap(*pb.engine().find_active("ReplayMenu")), TapResult::Ok);
  pb.frame(1.0 / 60);
  EXPECT_TRUE(pb.ended());
}

TEST(ReplayFile, ARefusedFileSaysWhy) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qv-replay-file-test";
  std::filesystem::create_directories(dir);
  const struct {
    const char* text;  // nullptr: no file at all
    const char* error;
  } cases[] = {
      {nullptr, "no such file"},
      {"quorvane replay 1\nmode offline\nboard 0\ntheme 0\nseed 1\nend left\nroll YELLOW 9 1.000\n",
       "line 7: bad roll"},
      {"quorvane replay 1\nmode offline\nend left\ncall 1.000 peer Dice M q:1\n", "line 4: bad call argument"},
      {"hello\n", "line 1: not a replay"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::filesystem::path file = dir / ("r" + std::to_string(n++) + ".txt");
    if (c.text) std::ofstream(file) << c.text;
    const ReplayFileRead read = ReadReplayFile(file);
    EXPECT_FALSE(read.replay) << file;
    EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qv::test
