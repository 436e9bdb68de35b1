// The computer's alpha-beta search; see ai_online.h for the rules it keeps.
#include "tictactoe/ai_online.h"

#include <algorithm>

namespace qv::AIOnline {

TicTacCandidates PossibleMoves(const TicTacBoard& board) {
  TicTacCandidates out;
  for (int i = 0; i < 9; ++i)
    if (board[static_cast<std::size_t>(i)] == 0) out.push(i);
  return out;
}

TicTacCandidates LegalMoves(const TicTacBoard& board, int whoseTurn) {
  if (whoseTurn != 0 && whoseTurn != 1) return PossibleMoves(board);
  const std::int32_t win_sum = whoseTurn == 1 ? 2 : -2;
  TicTacCandidates blocks;
  for (const SolutionLineOnline& line : SolutionLines(board)) {
    const std::int32_t sum = line.Sum();
    if (sum == win_sum) {
      TicTacCandidates win;
      win.push(line.WinningMove());
      return win;
    }
    if (sum == -win_sum) blocks.push(line.WinningMove());
  }
  return blocks.empty() ? PossibleMoves(board) : blocks;
}

std::int32_t Heuristic(const TicTacBoard& board) {
  std::int32_t total = 0;
  for (const SolutionLineOnline& line : SolutionLines(board)) {
    switch (line.Sum()) {
      case -3:
        return kPlayerWins;
      case 3:
        return kComputerWins;
      case -2:
        total -= 100;
        break;
      case 2:
        total += 100;
        break;
      default:
        total += line.Sum();
        break;  // -1, 0 or +1
    }
  }
  return total;
}

namespace {
/// One ply of the search for either side: the +1 side (`maximising`) keeps the
/// highest value and raises alpha, the -1 side the lowest and lowers beta; an
/// equal value replaces the best, so ties go to the later candidate.
TicTacMove Search(const TicTacBoard& board, std::int32_t alpha, std::int32_t beta, int depth, bool maximising) {
  const TicTacCandidates candidates = LegalMoves(board, maximising ? 1 : 0);
  if (candidates.empty()) return {-1, Heuristic(board)};
  TicTacMove best{-1, maximising ? kPlayerWins : kComputerWins};
  for (const std::int8_t cell : candidates) {
    TicTacBoard next = board;
    next[static_cast<std::size_t>(cell)] = maximising ? 1 : -1;
    const std::int32_t v = depth == 0 ? Heuristic(next) : Search(next, alpha, beta, depth - 1, !maximising).value;
    if (maximising ? v < best.value : v > best.value) continue;
    if (maximising)
      alpha = std::max(alpha, v);
    else
      beta = std::min(beta, v);
    best = {cell, v};
    if (alpha >= beta) break;
  }
  return best;
}
}  // namespace

TicTacMove Maximize(const TicTacBoard& board, std::int32_t alpha, std::int32_t beta, int depth) {
  return Search(board, alpha, beta, depth, true);
}

TicTacMove Minimize(const TicTacBoard& board, std::int32_t alpha, std::int32_t beta, int depth) {
  return Search(board, alpha, beta, depth, false);
}

int Hard(const TicTacBoard& board, int whoseTurn) {
  return whoseTurn != 0 ? Maximize(board, kPlayerWins, kComputerWins, kRootDepth).cell
                        : Minimize(board, kPlayerWins, kComputerWins, kRootDepth).cell;
}

}  // namespace qv::AIOnline
