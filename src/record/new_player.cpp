/*
 * Builds a new player's record by value from the settings, advancing the game's random source by
 * four draws.
 */
#include "record/new_player.h"

#include "common/context.h"
#include "engine/engine.h"

namespace qv {

PlayerData NewPlayerRecord(Context& ctx) {
  const Config& c = ctx.config;
  PlayerData d;
  d.avatar = c.initial_avatar;
  d.name = c.initial_name_prefix;
  // Digits are appended as text, so leading zeros stay: draws 0, 0, 4, 2 add "0042".
  for (int i = 0; i < 4; ++i) d.name += static_cast<char>('0' + ctx.engine.random().range(0, 10));
  d.gender = c.initial_gender;
  d.country = "";
  d.coins = c.initial_coins;
  d.gems = c.initial_gems;
  d.level = c.initial_level;
  d.totalGames = d.winGames = d.stairsUp = d.snakeBites = 0;
  d.spinsAvailable = c.initial_spins;
  return d;
}

}  // namespace qv
