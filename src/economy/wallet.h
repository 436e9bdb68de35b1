// Coins, gems and the level that follows the coin balance.
//
// Balances are signed 32-bit fields of the player record; every payment or
// charge saturates (common/balance.h).
#pragma once

#include <cstdint>
#include <optional>

#include "common/balance.h"
#include "record/player_data.h"

namespace qv {

/// Adds (or with a negative amount, takes) coins / gems / spins, saturating.
inline void AddCoins(PlayerData& d, std::int64_t amount) { d.coins = SaturatingAdd(d.coins, amount); }
inline void AddGems(PlayerData& d, std::int64_t amount) { d.gems = SaturatingAdd(d.gems, amount); }
inline void AddSpins(PlayerData& d, std::int64_t amount) { d.spinsAvailable = SaturatingAdd(d.spinsAvailable, amount); }

/// The level a coin balance names, or nullopt for the bands that leave the
/// stored level unchanged (100 or less, 950001..1000000, 1400001..1450000,
/// more than 8000000).
std::optional<std::int32_t> LevelForCoins(std::int32_t coins);

}  // namespace qv
