#include "net/room_lost_panel.h"

#include <string>
#include <utility>

#include "common/resources.h"
#include "common/ui_kit.h"
#include "engine/node.h"

namespace qv {

namespace {
constexpr const char* kReasonNode = "Reason";
}

std::string_view RoomLostLine(RoomExit why) {
  switch (why) {
    case RoomExit::TakenOut:
      return "The server took you out of the room.";
    case RoomExit::ServerGone:
      return "The server can no longer be reached.";
    case RoomExit::SlotExpired:
      return "The room no longer holds your place.";
    case RoomExit::Left:
      break;
  }
  return "You are no longer in the room.";
}

Node& BuildRoomLostPanel(Node& root, std::function<void()> on_leave) {
  namespace pal = ui::palette;
  const ui::PopUpNodes pop = ui::PopUp(root, "RoomLostPanel", "Match Ended", {840, 860});
  ui::Picture(*pop.card, "WifiOff", res::kIconWifiOff, {0, 230}, {170, 170}, pal::kCoral);
  ui::TextBox(*pop.card, kReasonNode, std::string(RoomLostLine(RoomExit::TakenOut)), {0, 40}, {720, 150}, 44,
              pal::kText, true);
  ui::TextBox(*pop.card, "Stake", "The match counts as left: your stake is not returned.", {0, -110}, {720, 130}, 38,
              pal::kTextSoft);
  ui::PopUpButton(*pop.card, "OnClickRoomLostLeave", "Leave", res::kIconExit, {0, -300}, pal::kCoral,
                  std::move(on_leave));
  return *pop.screen;
}

void ShowRoomLostPanel(Node& panel, RoomExit why) {
  ui::SetText(panel.find(kReasonNode), RoomLostLine(why));
  panel.set_active(true);
}

}  // namespace qv
