// The exact chance that yellow wins a snakes-and-ladders match from a given pair
// of squares and side to move.
//
// The two tokens never touch each other's course (a shared square only shrinks
// them), so each side's walk is its own Markov chain over the board: from a
// square, each face 1..6 with probability 1/6 moves the token, a roll past 100
// is lost, ladders and snakes jump. For each square the table holds the
// distribution of the number of own moves that reaches 100 exactly; a race is
// then a sum over that count: yellow, moving first, wins when it needs no more
// moves than red. The distributions are cut where every square's remaining
// mass is below 1e-13, so a chance is exact to about twelve places.
#pragma once

#include <cstddef>
#include <vector>

namespace qv {

enum class SideToMove { Yellow, Red };

class WinOdds {
 public:
  /// Computes the table for the board's ladders and snakes (a few milliseconds).
  WinOdds();

  /// P(yellow wins) with yellow on `yellow_square`, red on `red_square` (1..100)
  /// and `to_move` about to roll. A token on 100 has won already.
  double yellow_wins(int yellow_square, int red_square, SideToMove to_move) const;

  /// P(a token on `square` reaches 100 on exactly its `moves`-th own move).
  double finish_after(int square, std::size_t moves) const;
  std::size_t horizon() const { return horizon_; }  ///< moves beyond which the mass left is negligible

 private:
  std::size_t horizon_ = 0;
  std::vector<double> finish_;       ///< [square * (horizon_+1) + k]: P(T = k), squares 0..100
  std::vector<double> yellow_wins_;  ///< [(y * 101 + r) * 2 + side]
};

}  // namespace qv
