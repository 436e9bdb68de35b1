// The record of a player who has no save file yet, from the build settings:
// avatar, gender, coins, gems, level and spins as configured, an empty country,
// zero counters, and a name made of the configured prefix and four random
// digits drawn from the game's random source (so a seeded test knows it).
#pragma once

#include "record/player_data.h"

namespace qv {

class Context;

PlayerData NewPlayerRecord(Context& ctx);

}  // namespace qv
