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
      case -3: return kPlayerWins;
      case 3: return kComputerWins;
      case -2: total -= 100; break;
      case 2: total += 100; break;
      default: total += line.Sum(); break;  // -1, 0 or +1
    }
  }
  return total;
}

TicTacMove Maximize(const TicTacBoard& board, std::int32_t alpha, std::int32_t beta, int depth) {
  const TicTacCandidates candidates = LegalMoves(board, 1);
  if (candidates.empty()) return {-1, Heuristic(board)};
  TicTacMove best{-1, kPlayerWins};
  for (const std::int8_t cell : candidates) {
    TicTacBoard next = board;
    next[static_cast<std::size_t>(cell)] = 1;
    const std::int32_t v = depth == 0 ? Heuristic(next) : Minimize(next, alpha, beta, depth - 1).value;
    if (v < best.value) continue;  // equal values replace: ties go to the later candidate
    alpha = std::max(alpha, v);
    best = {cell, v};
    if (alpha >= beta) break;
  }
  return best;
}

TicTacMove Minimize(const TicTacBoard& board, std::int32_t alpha, std::int32_t beta, int depth) {
  const TicTacCandidates candidates = LegalMoves(board, 0);
  if (candidates.empty()) return {-1, Heuristic(board)};
  TicTacMove best{-1, kComputerWins};
  for (const std::int8_t cell : candidates) {
    TicTacBoard next = board;
    next[static_cast<std::size_t>(cell)] = -1;
    const std::int32_t v = depth == 0 ? Heuristic(next) : Maximize(next, alpha, beta, depth - 1).value;
    if (v > best.value) continue;
    beta = std::min(beta, v);
    best = {cell, v};
    if (alpha >= beta) break;
  }
  return best;
}

int Hard(const TicTacBoard& board, int whoseTurn) {
  return whoseTurn != 0 ? Maximize(board, kPlayerWins, kComputerWins, kRootDepth).cell
                        : Minimize(board, kPlayerWins, kComputerWins, kRootDepth).cell;
}

}  // namespace qv::AIOnline
