// AIOnline: the computer's choice of cell in tic-tac-toe. A depth-limited
// alpha-beta search (root depth 9) over the plain board, with a candidate
// filter that forces an immediate win or the blocks, and a line-sum score for
// the boards the search ends on. Deterministic: the same board always gets the
// same cell.
//
// The search keeps three quirks on purpose, because they decide which cell is
// played (the answers to the player's first mark depend on them):
//   - a value equal to the best so far replaces it, so ties go to the later
//     candidate;
//   - alpha and beta are passed by value; an update inside one call reaches
//     only the calls it makes afterwards;
//   - a completed line does not end the search: only a board without
//     candidates (a full board) is scored, so a line of play is worth the score
//     of the full board it ends in.
//
// No engine dependency, no state: the simulator and the benchmarks call it
// directly. Every tried move is made on a copy; the board passed in is never
// changed. Nothing is allocated on the heap (candidate lists are fixed-size).
#pragma once

#include <array>
#include <cstdint>

#include "tictactoe/solution_line.h"

namespace qv {

/// Ordered candidate cells of one search step. At most 9 empty cells, or at
/// most 8 blocks (one per line; a cell may appear twice).
struct TicTacCandidates {
  std::array<std::int8_t, 9> cells{};
  int count = 0;

  void push(int cell) { cells[static_cast<std::size_t>(count++)] = static_cast<std::int8_t>(cell); }
  bool empty() const { return count == 0; }
  const std::int8_t* begin() const { return cells.data(); }
  const std::int8_t* end() const { return cells.data() + count; }
};

/// A search result: the chosen cell (-1 when there was none) and the position's value.
struct TicTacMove {
  int cell = -1;
  std::int32_t value = 0;
  friend bool operator==(const TicTacMove&, const TicTacMove&) = default;
};

namespace AIOnline {

/// Value of a board decided for the player (a line of -1 marks).
inline constexpr std::int32_t kPlayerWins = INT32_MIN;
/// Value of a board decided for the computer (a line of +1 marks).
inline constexpr std::int32_t kComputerWins = INT32_MAX;
/// Depth of the search at the root.
inline constexpr int kRootDepth = 9;

/// The cell to play for `whoseTurn` (non-zero: the +1 side, maximising; 0: the
/// -1 side, minimising); -1 on a full board.
int Hard(const TicTacBoard& board, int whoseTurn);

/// Best move of the +1 side, searching `depth` more plies.
TicTacMove Maximize(const TicTacBoard& board, std::int32_t alpha, std::int32_t beta, int depth);
/// Best move of the -1 side, searching `depth` more plies.
TicTacMove Minimize(const TicTacBoard& board, std::int32_t alpha, std::int32_t beta, int depth);

/// Candidate cells for `whoseTurn` (1: the +1 side, 0: the -1 side) in search
/// order: the first immediate win alone, else the blocks in line order, else
/// every empty cell ascending. Any other side value: every empty cell.
TicTacCandidates LegalMoves(const TicTacBoard& board, int whoseTurn);
/// The empty cells, ascending.
TicTacCandidates PossibleMoves(const TicTacBoard& board);
/// Line-sum score: the first complete line decides (INT32_MIN / INT32_MAX),
/// else -100 / +100 per line summing to -2 / +2, plus the sums -1, 0, +1.
std::int32_t Heuristic(const TicTacBoard& board);

}  // namespace AIOnline

}  // namespace qv
