/*
 * Answers a level number with its row of stake, charge, prize and message, copied from one
 * constant table.
 */
#include "match/bet_levels.h"

#include <array>

namespace qv {

namespace {
constexpr std::array<BetLevel, 6> kLevels{{
    {1, 500, 500, 1000, "500 Coins Need"},
    {2, 1500, 1500, 3000, "1500 Coins Need"},
    {3, 5000, 5000, 10000, "5000 Coins Need"},
    {4, 10000, 10000, 20000, "10000 Coins Need"},
    {5, 50000, 20000, 100000, "20000 Coins Need"},
    {6, 100000, 50000, 200000, "50000 Coins Need"},
}};
}  // namespace

std::optional<BetLevel> FindBetLevel(int level) {
  if (level < kMinBetLevel || level > kMaxBetLevel) return std::nullopt;
  // Rows are found by position: level 5 reads index 4, so they must stay in level order.
  return kLevels[static_cast<std::size_t>(level - kMinBetLevel)];
}

}  // namespace qv
