// The emoji chat of a match screen, one look for the bet match against an
// online opponent and the realtime match: a speech bubble over each player's
// avatar and the picker the player taps an emoji in.
#pragma once

#include <functional>

#include "engine/node.h"

namespace qv {

/// The two bubbles: each a bubble picture with the emoji as its child, both hidden.
struct EmojiBubbles {
  Node* player1_parent = nullptr;  ///< above the player's own avatar, at the bottom
  Node* player1 = nullptr;
  Node* player2_parent = nullptr;  ///< below the opponent's avatar, at the top
  Node* player2 = nullptr;
};
EmojiBubbles BuildEmojiBubbles(Node& root);

/// The picker ("Emojipanel"): every emoji of the set, seven to a row, each a
/// button that calls `on_pick` with its index. Built hidden.
Node& BuildEmojiPicker(Node& root, std::function<void(int)> on_pick);

}  // namespace qv
