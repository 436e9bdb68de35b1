// The tic-tac-toe board and its eight lines, shared by the match controller and
// the computer's search. Plain C++ with no engine dependency, so the search can
// run in the simulator and the benchmarks.
//
// Board: 9 cells in reading order (row by row from the top left), each 0
// (empty), -1 (the player's mark) or +1 (the computer's mark). The lines come in
// one fixed order: the three rows, the three columns, then the diagonals 0-4-8
// and 2-4-6. That order decides which strike-through is drawn when a mark
// completes two lines and which complete line the score looks at first.
#pragma once

#include <array>
#include <cstdint>

namespace qv {

/// The nine cells of a tic-tac-toe board (0 empty, -1 player, +1 computer).
using TicTacBoard = std::array<std::int32_t, 9>;

/// Number of lines on the board.
inline constexpr int kTicTacLineCount = 8;

/// The cells of line n (1..8) in the line's own order; entry 0 is unused.
inline constexpr std::array<std::array<int, 3>, 9> kTicTacLineCells{{
    {0, 0, 0},  // no line 0
    {0, 1, 2},
    {3, 4, 5},
    {6, 7, 8},
    {0, 3, 6},
    {1, 4, 7},
    {2, 5, 8},
    {0, 4, 8},
    {2, 4, 6},
}};

/// A view of one line over a live board (not a copy): the board must outlive it.
class SolutionLineOnline {
 public:
  /// `line` 1..8 picks the cells of that line; any other number leaves all three at cell 0.
  SolutionLineOnline(const TicTacBoard& board, int line) : playingBoard(&board) {
    if (line >= 1 && line <= kTicTacLineCount) {
      index1 = kTicTacLineCells[line][0];
      index2 = kTicTacLineCells[line][1];
      index3 = kTicTacLineCells[line][2];
    }
  }

  /// Sum of the three cells, -3..+3.
  std::int32_t Sum() const { return (*playingBoard)[index1] + (*playingBoard)[index2] + (*playingBoard)[index3]; }
  /// True when one side owns all three cells.
  bool HasWinner() const {
    const std::int32_t s = Sum();
    return s == 3 || s == -3;
  }
  /// The owner's mark (-1 or +1) when the line is complete, else 0.
  std::int32_t Winner() const { return HasWinner() ? (*playingBoard)[index1] : 0; }
  /// First empty cell in line order; `index3` when none is empty.
  int WinningMove() const {
    if ((*playingBoard)[index1] == 0) return index1;
    if ((*playingBoard)[index2] == 0) return index2;
    return index3;
  }

  int index1 = 0;
  int index2 = 0;
  int index3 = 0;
  const TicTacBoard* playingBoard;  ///< the board looked at; never owned
};

/// The eight line views of `board`, in line order (index 0 is line 1).
inline std::array<SolutionLineOnline, kTicTacLineCount> SolutionLines(const TicTacBoard& board) {
  return {SolutionLineOnline(board, 1), SolutionLineOnline(board, 2), SolutionLineOnline(board, 3),
          SolutionLineOnline(board, 4), SolutionLineOnline(board, 5), SolutionLineOnline(board, 6),
          SolutionLineOnline(board, 7), SolutionLineOnline(board, 8)};
}

}  // namespace qv
