// The panel of a match this device can no longer play because it is out of
// the room: the server took it out, the server could not be reached again
// while the slot was kept, or, back at the server, the room no longer held its
// slot. It says which, and its one button leaves the match for the menu.
//
// What the match does when this happens is DiceController::CountsAsLeft; the
// panel only shows it.
#pragma once

#include <functional>
#include <string_view>

#include "platform/room_service.h"

namespace qv {

class Node;

/// The panel's line for `why`: what happened, in the player's words.
std::string_view RoomLostLine(RoomExit why);

/// Builds the panel "RoomLostPanel" (hidden) under `root`, above what is
/// already there; its button "OnClickRoomLostLeave" runs `on_leave`.
Node& BuildRoomLostPanel(Node& root, std::function<void()> on_leave);

/// Shows `panel` (made by BuildRoomLostPanel) with the line for `why`.
void ShowRoomLostPanel(Node& panel, RoomExit why);

}  // namespace qv
