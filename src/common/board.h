// The snakes-and-ladders board: its jump table and the geometry of its squares.
//
// The same table serves every match mode and the board art, so a ladder drawn in
// the picture always ends on the square the rules move the token to.
#pragma once

#include <array>
#include <optional>

namespace qv::board {

inline constexpr int kSquares = 100;

struct Jump {
  int from = 0;  ///< the square the token lands on (ladder foot or snake head)
  int to = 0;    ///< the square it ends on (ladder top or snake tail)
};

inline constexpr std::array<Jump, 9> kLadders{
    {{4, 16}, {7, 29}, {21, 57}, {24, 46}, {50, 68}, {56, 66}, {60, 81}, {77, 95}, {90, 92}}};

inline constexpr std::array<Jump, 9> kSnakes{
    {{28, 6}, {30, 10}, {38, 18}, {59, 42}, {71, 48}, {83, 15}, {88, 76}, {93, 67}, {96, 84}}};

/// The ladder whose foot is `square`, if any.
constexpr std::optional<Jump> ladder_at(int square) {
  for (const Jump& j : kLadders)
    if (j.from == square) return j;
  return std::nullopt;
}

/// The snake whose head is `square`, if any.
constexpr std::optional<Jump> snake_at(int square) {
  for (const Jump& j : kSnakes)
    if (j.from == square) return j;
  return std::nullopt;
}

// Geometry. The board picture is kSidePx square; squares are kCellPx wide, square 1
// at the bottom left, the path running left to right on the bottom row and
// turning back on every row above (square 11 is above square 10).
inline constexpr int kCellPx = 100;
inline constexpr int kSidePx = kCellPx * 10;

struct Point {
  float x = 0;
  float y = 0;
};

/// Column 0..9 (left to right) and row 0..9 (bottom to top) of square 1..100.
constexpr int column_of(int square) {
  const int i = square - 1;
  const int row = i / 10;
  const int k = i % 10;
  return row % 2 == 0 ? k : 9 - k;
}
constexpr int row_of(int square) { return (square - 1) / 10; }

/// Centre of a square relative to the board's centre, y pointing up, in board pixels.
constexpr Point square_center(int square) {
  return {static_cast<float>((column_of(square) - 4.5) * kCellPx),
          static_cast<float>((row_of(square) - 4.5) * kCellPx)};
}

/// Centre of a square in picture pixels (origin top left, y pointing down), for the art.
constexpr Point square_center_px(int square) {
  return {static_cast<float>((column_of(square) + 0.5) * kCellPx),
          static_cast<float>((9 - row_of(square) + 0.5) * kCellPx)};
}

}  // namespace qv::board
