#include "economy/wallet.h"

#include <array>
#include <limits>

namespace qv {

namespace {

/// Level of `coins` within a run of 50000-coin steps: the step holding
/// `first_low` gives `first_level`.
std::int32_t step_level(std::int32_t coins, std::int32_t first_low, std::int32_t first_level) {
  return first_level + (coins - first_low) / 50000;
}

struct Band {
  std::int32_t high;   ///< inclusive upper bound
  std::int32_t level;  ///< 0: unchanged
};
// The top of the table: one band per row, each from the previous row's high + 1.
constexpr std::array<Band, 13> kUpperBands{{
    {2000000, 38},
    {2050000, 39},
    {3000000, 40},
    {3050000, 41},
    {4000000, 42},
    {4050000, 43},
    {5000000, 44},
    {5050000, 45},
    {6000000, 46},
    {6050000, 47},
    {7000000, 48},
    {7050000, 49},
    {8000000, 50},
}};

}  // namespace

std::optional<std::int32_t> LevelForCoins(std::int32_t c) {
  if (c <= 100) return std::nullopt;
  if (c <= 1000) return 1;
  if (c <= 50000) return 2;
  if (c <= 100000) return 3;
  if (c <= 950000) return step_level(c, 100001, 4);  // 100001..150000 -> 4 .. 900001..950000 -> 20
  if (c <= 1000000) return std::nullopt;
  if (c <= 1400000) return step_level(c, 1000001, 21);  // 1000001..1050000 -> 21 .. -> 28
  if (c <= 1450000) return std::nullopt;
  if (c <= 1500000) return 29;
  if (c <= 1900000) return step_level(c, 1500001, 30);  // 1500001..1550000 -> 30 .. -> 37
  for (const Band& b : kUpperBands)
    if (c <= b.high) return b.level;
  return std::nullopt;
}

}  // namespace qv
