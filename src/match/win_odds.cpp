#include "match/win_odds.h"

#include <algorithm>
#include <array>

#include "common/board.h"

namespace qv {
namespace {

constexpr int kFaces = 6;
constexpr double kNegligible = 1e-13;
constexpr std::size_t kMaxHorizon = 4000;  // far beyond what the board needs (≈570 moves)

/// Where one roll of `face` takes a token resting on `square`.
int after_roll(int square, int face) {
  const int landed = square + face;
  if (landed > board::kSquares) return square;  // past 100: the roll is lost
  if (auto ladder = board::ladder_at(landed)) return ladder->to;
  if (auto snake = board::snake_at(landed)) return snake->to;
  return landed;
}

}  // namespace

WinOdds::WinOdds() {
  constexpr int n = board::kSquares + 1;  // squares 0..100; 0 is unused
  std::array<std::array<int, kFaces>, n> next{};
  for (int s = 1; s < board::kSquares; ++s)
    for (int f = 1; f <= kFaces; ++f) next[s][f - 1] = after_roll(s, f);

  // P(T_s = k) by rounds: a token on s finishes on move k when the square it
  // moves to finishes on move k - 1.
  std::vector<std::vector<double>> by_move(1, std::vector<double>(n, 0.0));
  by_move[0][board::kSquares] = 1.0;
  std::vector<double> left(n, 1.0);  // mass of T_s not yet placed
  left[board::kSquares] = 0.0;
  while (by_move.size() < kMaxHorizon && *std::max_element(left.begin() + 1, left.end()) > kNegligible) {
    const std::vector<double>& prev = by_move.back();
    std::vector<double> now(n, 0.0);
    for (int s = 1; s < board::kSquares; ++s) {
      double sum = 0;
      for (int t : next[s]) sum += prev[t];
      now[s] = sum / kFaces;
      left[s] -= now[s];
    }
    by_move.push_back(std::move(now));
  }
  horizon_ = by_move.size() - 1;
  const std::size_t width = horizon_ + 1;
  finish_.assign(n * width, 0.0);
  for (std::size_t k = 0; k < width; ++k)
    for (int s = 0; s < n; ++s) finish_[s * width + k] = by_move[k][s];

  // Yellow to move wins when T_y <= T_r; red to move, when T_y < T_r.
  yellow_wins_.assign(static_cast<std::size_t>(n) * n * 2, 0.0);
  for (int y = 1; y < n; ++y) {
    const double* fy = &finish_[y * width];
    for (int r = 1; r < n; ++r) {
      const double* fr = &finish_[r * width];
      double red_not_before = 1.0;  // P(T_r >= k)
      double yellow_first = 0, red_first = 0;
      for (std::size_t k = 0; k < width; ++k) {
        yellow_first += fy[k] * red_not_before;
        red_not_before -= fr[k];
        red_first += fy[k] * red_not_before;
      }
      const std::size_t at = (static_cast<std::size_t>(y) * n + r) * 2;
      yellow_wins_[at] = std::clamp(yellow_first, 0.0, 1.0);
      yellow_wins_[at + 1] = std::clamp(red_first, 0.0, 1.0);
    }
  }
}

double WinOdds::yellow_wins(int yellow_square, int red_square, SideToMove to_move) const {
  constexpr int n = board::kSquares + 1;
  yellow_square = std::clamp(yellow_square, 1, board::kSquares);
  red_square = std::clamp(red_square, 1, board::kSquares);
  if (yellow_square == board::kSquares) return 1.0;
  if (red_square == board::kSquares) return 0.0;
  const std::size_t at = (static_cast<std::size_t>(yellow_square) * n + red_square) * 2;
  return yellow_wins_[at + (to_move == SideToMove::Red ? 1 : 0)];
}

double WinOdds::finish_after(int square, std::size_t moves) const {
  if (square < 1 || square > board::kSquares || moves > horizon_) return 0.0;
  return finish_[static_cast<std::size_t>(square) * (horizon_ + 1) + moves];
}

}  // namespace qv
