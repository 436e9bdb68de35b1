/*
 * Builds the notice for a lost room ahead of time, then fills in the cause and activates it when
 * needed. ShowRoomLostPanel takes the node BuildRoomLostPanel returned and looks up the cause
 * label inside it by name, so building comes first.
 */
#include "net/room_lost_panel.h"

#include <string>
#include <utility>

#include "common/resources.h"
#include "common/ui_kit.h"
#include "engine/node.h"

namespace qv {

namespace {
// Shared by the builder and the lookup in ShowRoomLostPanel, so the two can't drift apart.
constexpr const char* kReasonNode = "Reason";
}

// Every result views a string literal, so callers may keep it; RoomsMenu::on_left_room shows the
// same lines as a toast.
std::string_view RoomLostLine(RoomExit why) {
  switch (why) {
    case RoomExit::TakenOut:
      return "The server took you out of the room.";
    case RoomExit::ServerGone:
      return "The server can no longer be reached.";
    case RoomExit::SlotExpired:
      return "The room no longer holds your place.";
    // Leaves the switch for the neutral line below, which also answers a value outside the
    // enumerators.
    case RoomExit::Left:
      break;
  }
  return "You are no longer in the room.";
}

Node& BuildRoomLostPanel(Node& root, std::function<void()> on_leave) {
  namespace pal = ui::palette;
  const ui::PopUpNodes pop = ui::PopUp(root, "RoomLostPanel", "Match Ended", {840, 860});
  ui::Picture(*pop.card, "WifiOff", res::kIconWifiOff, {0, 230}, {170, 170}, pal::kCoral);
  // The text here is only a starting value: ShowRoomLostPanel overwrites it on each call.
  ui::TextBox(*pop.card, {.name = kReasonNode,
                          .text = std::string(RoomLostLine(RoomExit::TakenOut)),
                          .pos = {0, 40},
                          .size = 44,
                          .bold = true,
                          .rect = {720, 150}});
  ui::TextBox(*pop.card, {.name = "Stake",
                          .text = "The match counts as left: your stake is not returned.",
                          .pos = {0, -110},
                          .size = 38,
                          .color = pal::kTextSoft,
                          .rect = {720, 130}});
  ui::PopUpButton(*pop.card, {.name = "OnClickRoomLostLeave",
                              .caption = "Leave",
                              .icon = res::kIconExit,
                              .pos = {0, -300},
                              .tint = pal::kCoral,
                              .on_click = std::move(on_leave)});
  return *pop.screen;
}

void ShowRoomLostPanel(Node& panel, RoomExit why) {
  // Set before activation, so the panel doesn't come up with the builder's or an earlier call's
  // reason.
  ui::SetText(panel.find(kReasonNode), RoomLostLine(why));
  panel.set_active(true);
}

}  // namespace qv
