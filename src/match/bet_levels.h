// The bet levels of the bet match: what the bet panel shows, what play charges
// and what a win pays, by the level stored under "Bet" (1..6).
//
// At levels 5 and 6 the panel shows a larger stake (50000, 100000) than play
// charges (20000, 50000); the charge is what the messages name and what the
// coin check uses. The menu (stake and charge) and the match (prize) read the
// same rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

struct BetLevel {
  int level = 1;
  std::int32_t stake_shown = 0;   ///< coins the panel shows as the stake
  std::int32_t charge = 0;        ///< coins play takes, and needs
  std::int32_t prize = 0;         ///< coins the panel shows as the prize, paid on a win
  std::string_view need_message;  ///< logged when the coins are below the charge
};

inline constexpr int kMinBetLevel = 1;
inline constexpr int kMaxBetLevel = 6;

/// The row of `level`, or nullopt outside 1..6 (such a stored level does nothing).
std::optional<BetLevel> FindBetLevel(int level);

/// The level change's clamp: 1 or less becomes 1, above 5 becomes 6.
inline int ClampBetLevel(int level) {
  return level <= kMinBetLevel ? kMinBetLevel : (level > 5 ? kMaxBetLevel : level);
}

}  // namespace qv
