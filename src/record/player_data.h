// The player's saved record: a plain value owned by DataManager. Parts of the
// game change its fields directly in memory; the record reaches its file when
// the application loses focus.
#pragma once

#include <cstdint>
#include <string>

namespace qv {

struct PlayerData {
  std::int32_t avatar = 0;  ///< index into the avatar pictures
  std::string name;
  std::string gender;  ///< "Male", "FeMale" or "NotSpecified"
  std::string country;
  std::int32_t coins = 0;  ///< also the leaderboard score
  std::int32_t gems = 0;
  std::int32_t level = 1;  ///< 1..50, derived from the coins
  std::int32_t totalGames = 0;
  std::int32_t winGames = 0;
  std::int32_t stairsUp = 0;
  std::int32_t snakeBites = 0;
  std::int32_t spinsAvailable = 0;

  friend bool operator==(const PlayerData&, const PlayerData&) = default;
};

}  // namespace qv
