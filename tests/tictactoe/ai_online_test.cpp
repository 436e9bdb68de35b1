// The computer's search over plain boards: the answers it must give (which pin
// down the tie rule, alpha/beta passed by value and the search past completed
// lines), its candidate filter and its score. No engine involved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tictactoe/ai_online.h"
#include "tictactoe/solution_line.h"

namespace qv {
namespace {

/// "X" the player (-1), "O" the computer (+1), "." empty, in cell order.
TicTacBoard parse(const std::string& cells) {
  TicTacBoard b{};
  for (std::size_t i = 0; i < 9; ++i) b[i] = cells[i] == 'X' ? -1 : cells[i] == 'O' ? 1 : 0;
  return b;
}

std::vector<int> cells_of(const TicTacCandidates& c) { return {c.begin(), c.end()}; }

TEST(SolutionLineOnline, ReadsTheLiveBoardInLineOrder) {
  TicTacBoard b = parse(".........");
  const SolutionLineOnline diagonal(b, 8);  // 2, 4, 6
  EXPECT_EQ(diagonal.index1, 2);
  EXPECT_EQ(diagonal.index2, 4);
  EXPECT_EQ(diagonal.index3, 6);
  EXPECT_EQ(diagonal.WinningMove(), 2);
  b[2] = 1;
  b[4] = 1;
  EXPECT_EQ(diagonal.Sum(), 2);  // a view, not a copy
  EXPECT_EQ(diagonal.WinningMove(), 6);
  b[6] = 1;
  EXPECT_TRUE(diagonal.HasWinner());
  EXPECT_EQ(diagonal.Winner(), 1);
  EXPECT_EQ(diagonal.WinningMove(), 6);  // none empty: the third cell
}

TEST(SolutionLineOnline, UnknownLineNumberLooksAtCellZeroThreeTimes) {
  TicTacBoard b = parse("X........");
  for (int bad : {0, 9, -1}) {
    const SolutionLineOnline line(b, bad);
    EXPECT_EQ(line.index1, 0);
    EXPECT_EQ(line.index3, 0);
    EXPECT_EQ(line.Sum(), -3);
  }
}

TEST(SolutionLineOnline, WinnerIsZeroUntilTheLineIsComplete) {
  const TicTacBoard b = parse("XX.OOO...");
  const auto lines = SolutionLines(b);
  EXPECT_EQ(lines[0].Winner(), 0);
  EXPECT_EQ(lines[1].Winner(), 1);
  EXPECT_EQ(lines[0].WinningMove(), 2);
}

TEST(AIOnlineHeuristic, ScoresLineSumsAndLetsTheFirstCompleteLineDecide) {
  struct Case {
    const char* board;
    std::int32_t value;
  };
  const Case cases[] = {
      {".........", 0},
      {"....O....", 4},                // four lines through the centre, +1 each
      {"OO.......", 100 + 1 + 1 + 1},  // row 1 +2; columns 1 and 2 and diagonal 0-4-8 +1
      {"XX.......", -100 - 1 - 1 - 1},
      {"OOO......", AIOnline::kComputerWins},
      {"XXXOOO...", AIOnline::kPlayerWins},  // row 1 comes first in line order
      {"OOOXXX...", AIOnline::kComputerWins},
      {"O..XO.XXO", AIOnline::kComputerWins},  // diagonal 0-4-8 after the non-complete rows and columns
  };
  for (const Case& c : cases) EXPECT_EQ(AIOnline::Heuristic(parse(c.board)), c.value) << c.board;
}

TEST(AIOnlineLegalMoves, ImmediateWinAloneElseBlocksInLineOrderElseEveryEmptyCell) {
  struct Case {
    const char* board;
    int side;
    std::vector<int> cells;
  };
  const Case cases[] = {
      {".........", 1, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"OO.XX....", 1, {2}},        // the win, though the player threatens 5
      {"OO.XX....", 0, {5}},        // the same board for the other side: its own win
      {"XX.O.....", 1, {2}},        // a block
      {"X...X.XO.", 1, {3, 8, 2}},  // blocks of lines 4 (0,3,6), 7 (0,4,8), 8 (2,4,6)
      {"XX.X.....", 1, {2, 6}},
      {"X...X..O.", 1, {8}},
      {"X.X.X.O..", 1, {1, 8}},                    // line 1 and line 7; line 8 is held by the O at 6
      {"....X....", 7, {0, 1, 2, 3, 5, 6, 7, 8}},  // unknown side: every empty cell
      {"XOXOXOOXO", 1, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cells_of(AIOnline::LegalMoves(parse(c.board), c.side)), c.cells) << c.board << " side " << c.side;
}

TEST(AIOnlineLegalMoves, ACellBlockedTwiceIsListedTwice) {
  // Cell 2 blocks row 1 (0,1) and column 3 (5,8); cell 4 the diagonal 0-4-8.
  EXPECT_EQ(cells_of(AIOnline::LegalMoves(parse("XX...X..X"), 1)), (std::vector<int>{2, 2, 4}));
}

TEST(AIOnlineHard, OpensInTheCentre) { EXPECT_EQ(AIOnline::Hard(parse("........."), 1), 4); }

TEST(AIOnlineHard, AnswersEveryFirstMarkOfThePlayer) {
  const int expected[9] = {4, 8, 4, 8, 8, 8, 4, 8, 7};
  for (int first = 0; first < 9; ++first) {
    TicTacBoard b{};
    b[static_cast<std::size_t>(first)] = -1;
    EXPECT_EQ(AIOnline::Hard(b, 1), expected[first]) << "player's first mark in cell " << first;
  }
}

TEST(AIOnlineHard, TakesTheImmediateWinBeforeBlocking) { EXPECT_EQ(AIOnline::Hard(parse("OO.XX...."), 1), 2); }

TEST(AIOnlineHard, BlocksTheLineThePlayerIsAboutToComplete) { EXPECT_EQ(AIOnline::Hard(parse("XX.O....."), 1), 2); }

TEST(AIOnlineHard, IsBeatenByTheDoubleThreat) {
  // Player 0, computer 4, player 5, computer 6, player 2 (threatening 1 and 8),
  // computer 1, player 8 wins down the right column.
  TicTacBoard b{};
  const int player_marks[] = {0, 5, 2};
  const int computer_answers[] = {4, 6, 1};
  for (int i = 0; i < 3; ++i) {
    b[static_cast<std::size_t>(player_marks[i])] = -1;
    const int answer = AIOnline::Hard(b, 1);
    ASSERT_EQ(answer, computer_answers[i]) << "answer " << i;
    b[static_cast<std::size_t>(answer)] = 1;
  }
  b[8] = -1;
  EXPECT_EQ(SolutionLines(b)[5].Winner(), -1);
}

TEST(AIOnlineHard, IsDeterministicAndLeavesTheBoardAlone) {
  const TicTacBoard before = parse("X...O..X.");
  TicTacBoard b = before;
  const int first = AIOnline::Hard(b, 1);
  EXPECT_EQ(AIOnline::Hard(b, 1), first);
  EXPECT_EQ(b, before);
  EXPECT_EQ(b[static_cast<std::size_t>(first)], 0);
}

TEST(AIOnlineHard, FullBoardHasNoCell) {
  EXPECT_EQ(AIOnline::Hard(parse("XOXOXOOXO"), 1), -1);
  EXPECT_EQ(AIOnline::Maximize(parse("XOXOXOOXO"), AIOnline::kPlayerWins, AIOnline::kComputerWins, 9),
            (TicTacMove{-1, AIOnline::Heuristic(parse("XOXOXOOXO"))}));
}

TEST(AIOnlineHard, PlaysTheMinusOneSideToo) {
  // As the -1 side: win at once on row 1, else block the O's row 2.
  EXPECT_EQ(AIOnline::Hard(parse("XX.OO...."), 0), 2);
  EXPECT_EQ(AIOnline::Hard(parse("X..OO...."), 0), 5);
}

TEST(AIOnlineSearch, ScoresTheFullBoardALineOfPlayEndsIn) {
  // The computer has already completed row 1, yet the search goes on to the full
  // board; with one empty cell left the value is that board's score.
  const TicTacBoard b = parse("OOOXX.XOX");
  const TicTacMove m = AIOnline::Minimize(b, AIOnline::kPlayerWins, AIOnline::kComputerWins, 9);
  EXPECT_EQ(m.cell, 5);
  TicTacBoard full = b;
  full[5] = -1;  // row 2 complete for the player too, but row 1 comes first
  EXPECT_EQ(m.value, AIOnline::Heuristic(full));
  EXPECT_EQ(m.value, AIOnline::kComputerWins);
}

}  // namespace
}  // namespace qv
