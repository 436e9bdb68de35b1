// A tic-tac-toe replay is one game: its marks in order, written when the game
// ends; leaving before the next game's first mark writes nothing more.
#include <gtest/gtest.h>

#include "common/pref_keys.h"
#include "engine/node.h"
#include "match/replay_recorder.h"
#include "support/test_game.h"
#include "tictactoe/game_controller_online.h"

namespace qv {
namespace {

TEST(TicTacReplay, EachFinishedGameIsOneReplayThatRebuildsItsBoard) {
  test::TestGame game;
  game.prefs().set_int(keys::kWhoStarts, 0);
  game.load_scene(7);
  GameControllerOnline* gc = game.find_any("GameControllerOnline")->get_component<GameControllerOnline>();
  ASSERT_TRUE(gc);
  TicTacBoard final_board{};
  // At most 7200 frames, 120 s at 1/60 s each, so a game that never ends fails the assertion below
  // instead of hanging.
  for (int f = 0; f < 120 * 60 && !gc->game_finished(); ++f) {
    if (gc->whoseTurn == 0)
      for (int c = 0; c < 9; ++c)
        if (gc->board[c] == 0) {
          // Picks the lowest empty cell. The result is ignored: if the tap is refused, the turn
          // stays 0 and the next frame tries again.
          game.tap("tictactoeSpaces" + std::to_string(c));
          break;
        }
    game.frame();
    // Copied after each frame, so it holds the finished game's marks even after the next set-up
    // clears the controller's board.
    final_board = gc->board;
  }
  ASSERT_TRUE(gc->game_finished());
  game.frame();

  const std::optional<Replay> r = LoadReplay(game.ctx(), 0);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->mode, "tictac");
  EXPECT_TRUE(r->finished);
  TicTacBoard rebuilt{};
  for (const ReplayMove& m : r->moves) {
    ASSERT_EQ(m.kind, "mark");
    ASSERT_EQ(rebuilt[m.value], 0) << "a cell is marked once";
    rebuilt[m.value] = m.side == "X" ? -1 : 1;
  }
  EXPECT_EQ(rebuilt, final_board);
  // The shortest game has five marks: three in a line for the opener and two answers in between.
  ASSERT_GE(r->moves.size(), 5u);
  for (std::size_t k = 1; k < r->moves.size(); ++k) EXPECT_NE(r->moves[k].side, r->moves[k - 1].side) << k;

  game.load_scene(1);
  EXPECT_EQ(game.prefs().get_int(keys::kReplayNext), 1) << "no empty replay for the game not begun";
}

}  // namespace
}  // namespace qv
