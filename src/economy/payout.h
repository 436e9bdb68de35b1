// Paying and charging on the economy pages, in one place: every balance change
// goes through the wallet's saturating add and is saved at the end of the frame
// (a claim, a spin or a purchase survives a kill of the game), and the menu's
// coin and gem labels are refreshed through the menu's controls when a menu is loaded.
#pragma once

#include <cstdint>

namespace qv {

class Context;
struct PlayerData;

/// The player record of this run (never null).
PlayerData* Record(Context& ctx);

/// Adds to (or, negative, takes from) the record's balances and asks for a
/// save at the frame's end; true once paid.
bool PayCoins(Context& ctx, std::int64_t amount);
bool PayGems(Context& ctx, std::int64_t amount);
bool PaySpins(Context& ctx, std::int64_t amount);

/// The menu's `SetCoins` / `SetGems`, when the menu controller is loaded.
void RefreshMenuCoins(Context& ctx);
void RefreshMenuGems(Context& ctx);

}  // namespace qv
