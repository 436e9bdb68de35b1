// Tic-tac-toe at uneven frame rates (steady 12 fps; 60 fps with a 0.1 s or a
// 0.3 s frame every 1.3 s): the computer still marks only on its own turn and
// only once per turn, each result panel matches the board it ends, and the
// series goes on game after game.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

#include "engine/node.h"
#include "match/frame_pace.h"
#include "support/test_game.h"
#include "tictactoe/game_controller_online.h"
#include "tictactoe/solution_line.h"

namespace qv {
namespace {

using test::FramePace;
using test::TestGame;

struct PaceCase {
  const char* name;
  FramePace pace;
};
void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class TicTacAtUnevenFrames : public ::testing::TestWithParam<PaceCase> {};

/// The mark (+1 computer, -1 player) of the first full line of `board`, else 0.
int LineWinner(const TicTacBoard& board) {
  for (const SolutionLineOnline& line : GameControllerOnline::SolutionLines(board))
    if (line.HasWinner()) return line.Winner();
  return 0;
}

TEST_P(TicTacAtUnevenFrames, EveryResultMatchesItsBoardAndTheComputerMarksOncePerTurn) {
  test::TestGameOptions options;
  options.seed = 99;
  TestGame game(options);
  game.load_scene(7);
  Node* holder = game.find_any("GameControllerOnline");
  ASSERT_NE(holder, nullptr);
  GameControllerOnline& gc = *holder->get_component<GameControllerOnline>();
  FramePace pace = GetParam().pace;
  pace.arm();

  auto shown = [&](std::string_view name) {
    Node* n = game.find_any(name);
    return n && n->active_in_hierarchy();
  };
  int results = 0, draws = 0, computer_wins = 0, wrong_results = 0, marks_out_of_turn = 0;
  bool panel_up = false;
  TicTacBoard last = gc.board;
  int last_turn = gc.whoseTurn;
  int pick = 0;
  double t = 0;
  while (t < 120) {
    // The player marks the next free cell (cycling through them) whenever it may.
    if (gc.whoseTurn == 0 && !gc.GameOver()) {
      for (int k = 0; k < 9; ++k) {
        const int c = (pick + k) % 9;
        if (gc.board[static_cast<std::size_t>(c)] == 0) {
          EXPECT_EQ(game.tap("tictactoeSpaces" + std::to_string(c)), TapResult::Ok);
          pick = c + 2;
          break;
        }
      }
    }
    last = gc.board;
    last_turn = gc.whoseTurn;
    const double dt = pace.next();
    game.frame(dt);
    t += dt;
    // Marks the computer placed in this frame: only on its turn, and one at most.
    int computer_marks = 0;
    for (std::size_t i = 0; i < 9; ++i) computer_marks += gc.board[i] == 1 && last[i] == 0;
    if (computer_marks > 1 || (computer_marks == 1 && last_turn != 1)) ++marks_out_of_turn;

    const bool up = shown("PlayerOneWinPanel") || shown("PlayerTwoWinPanel") || shown("DrawMatchPanel");
    if (up && !panel_up) {
      ++results;
      const int winner = LineWinner(gc.board);
      if (shown("PlayerOneWinPanel") && winner != -1) ++wrong_results;
      if (shown("PlayerTwoWinPanel")) {
        ++computer_wins;
        if (winner != 1) ++wrong_results;
      }
      if (shown("DrawMatchPanel")) {
        ++draws;
        for (int v : gc.board) wrong_results += v == 0;
        if (winner != 0) ++wrong_results;
      }
    }
    panel_up = up;
  }
  EXPECT_EQ(marks_out_of_turn, 0);
  EXPECT_EQ(wrong_results, 0);
  EXPECT_GE(results, 10) << "the series goes on game after game";
  EXPECT_GT(computer_wins + draws, 0);
}

INSTANTIATE_TEST_SUITE_P(Paces, TicTacAtUnevenFrames,
                         ::testing::Values(PaceCase{"steady_12fps", FramePace{"12", 1.0 / 12.0}},
                                           PaceCase{"60fps_0_1s_frames", FramePace{"0.1", 1.0 / 60.0, 0.1, 0.7, 1.3}},
                                           PaceCase{"60fps_0_3s_frames", FramePace{"0.3", 1.0 / 60.0, 0.3, 0.7, 1.3}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace qv
