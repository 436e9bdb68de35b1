// The leaderboard's two record types: one entry as the game keeps it
// (`LeaderboardData`) and one display row of the rank page (`LeaderboardUIData`).
#pragma once

#include <cstdint>
#include <string>

namespace qv {

class Node;

/// One leaderboard entry, real (loaded) or generated.
struct LeaderboardData {
  std::int32_t rank = 0;    ///< position on the leaderboard; 0: not known
  std::string avatarImage;  ///< picture path: the profile's avatar, or a placeholder
  std::string userName;
  std::int64_t score = 0;    ///< a coin balance
  bool isOurPlayer = false;  ///< a top entry that is the signed-in player
  std::string user_id;       ///< the platform's id; empty for generated entries
};

/// One display row of the rank page; the page's builder makes every part.
struct LeaderboardUIData {
  Node* row = nullptr;  ///< the row as a whole (hidden when it has no entry)
  Node* rankText = nullptr;
  Node* avatarImage = nullptr;
  Node* playerNameText = nullptr;
  Node* score = nullptr;
};

}  // namespace qv
