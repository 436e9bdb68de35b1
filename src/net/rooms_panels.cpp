// The room panels of the menu: the create-or-join panel, the join panel with
// its code field, the quick-match wait, and the room's own parts of the shared connecting panel
// (the back button, the room-id frame with its label, the invite button and
// the second player's name). Buttons are named after the operation they run,
// so a script taps them in the design's words.
//
// The connecting panel is the opponent search's (match/opponent_search.h); it
// must exist when these panels are built (the bet menu is installed first).
// It is then moved above the room panels: a join leaves the create-or-join
// and join panels shown beneath it.
#include <string>

#include "common/context.h"
#include "common/resources.h"
#include "common/ui_kit.h"
#include "engine/node.h"
#include "net/rooms_menu.h"

namespace qv {

namespace {
namespace pal = ui::palette;

constexpr int kCodeDigits = 7;

void build_create_or_join(Node& holder, RoomsMenu& rooms) {
  Node& panel = ui::Screen(holder, "CreateORjoinPanel");
  // Taller than the join card it lies under: three choices, Quick Match the last.
  Node& card = ui::Panel(panel, "Card", {0, 0}, {900, 1160});
  ui::Banner(card, "Banner", "Play with Friends", {0, 570}, 700);
  ui::CloseButton(card, "CloseCreateorjoinpanel", {400, 545}, [&rooms] { rooms.CloseCreateorjoinpanel(); });
  ui::Picture(card, "Friends", res::kIconChat, {0, 350}, {200, 200}, pal::kTeal);
  ui::TextBox(card, {.name = "Hint",
                     .text = "Create a room and share its code, or join a friend's room with the code.",
                     .pos = {0, 160},
                     .size = 40,
                     .color = pal::kTextSoft,
                     .rect = {760, 150}});
  Node& coins = ui::Panel(card, "EntryWell", {0, 20}, {440, 96}, pal::kPanelDeep, false);
  ui::Picture(coins, "Coin", res::kCoin, {-150, 0}, {70, 70});
  ui::Label(coins, {.name = "Entry",
                    .text = std::to_string(RoomsMenu::kCoinsNeeded) + " needed",
                    .pos = {30, 0},
                    .size = 40,
                    .color = pal::kText,
                    .bold = true,
                    .rect = {300, 70}});
  ui::TextButton(card, {.name = "OnClickCreateRoomBtn",
                        .caption = "Create Room",
                        .pos = {0, -130},
                        .size = {620, 140},
                        .tint = pal::kGold,
                        .on_click = [&rooms] { rooms.OnClickCreateRoomBtn(); },
                        .look = {.size = 60}});
  ui::TextButton(card, {.name = "OpenJoinPanel",
                        .caption = "Join Room",
                        .pos = {0, -290},
                        .size = {620, 140},
                        .tint = pal::kTeal,
                        .on_click = [&rooms] { rooms.OpenJoinPanel(); },
                        .look = {.size = 60}});
  ui::TextButton(card, {.name = "OnClickQuickMatch",
                        .caption = "Quick Match",
                        .pos = {0, -450},
                        .size = {620, 140},
                        .tint = pal::kViolet,
                        .on_click = [&rooms] { rooms.OnClickQuickMatch(); },
                        .look = {.size = 60}});
  panel.set_active(false);
  rooms.CreateORjoinPanel = &panel;
}

void build_join(Node& holder, RoomsMenu& rooms) {
  Node& panel = ui::Screen(holder, "JoinPanel", Color::hex(0x000000, 0.0f));  // the panel beneath dims already
  // Opaque and as large as the create-or-join card it lies over, so that card does not show through.
  Node& card = ui::Panel(panel, "Card", {0, 0}, {900, 1160}, Color::hex(0x2a2450));
  ui::Banner(card, "Banner", "Join Room", {0, 570}, 640);
  ui::CloseButton(card, "CloseJoinPanel", {400, 545}, [&rooms] { rooms.CloseJoinPanel(); });
  ui::Label(card, {.name = "Prompt",
                   .text = "Your friend's room id",
                   .pos = {0, 260},
                   .size = 44,
                   .color = pal::kTextSoft,
                   .bold = true,
                   .rect = {760, 70}});
  Node& field = ui::Field(card, "JoinRoomField", "7 digits", {0, 130}, {620, 140}, kCodeDigits);
  field.text_field()->font_size = 64;
  // Only digits, typed or pasted (the field is a numeric pad on a phone): a
  // pasted invitation leaves its room code. Enter joins, as the button does.
  field.text_field()->digits_only = true;
  field.text_field()->on_submit = [&rooms](const std::string&) { rooms.OnClickJoinRoomwithId(); };
  rooms.JoinRoomField = &field;
  rooms.NoRoomText = &ui::Label(
      card, {.name = "NoRoomText", .pos = {0, -10}, .size = 46, .color = pal::kRed, .bold = true, .rect = {760, 70}});
  rooms.NoRoomText->set_active(false);
  ui::TextButton(card, {.name = "OnClickJoinRoomwithId",
                        .caption = "Join",
                        .pos = {0, -250},
                        .size = {480, 150},
                        .tint = pal::kGold,
                        .on_click = [&rooms] { rooms.OnClickJoinRoomwithId(); },
                        .look = {.size = 60}});
  panel.set_active(false);
  rooms.JoinPanel = &panel;
}

/// The wait for a stranger: what is going on, the time waited and the way back.
void build_quick_match(Node& holder, RoomsMenu& rooms) {
  Node& panel = ui::Screen(holder, "QuickMatchPanel");
  Node& card = ui::Panel(panel, "Card", {0, 0}, {900, 900});
  ui::Banner(card, "Banner", "Quick Match", {0, 440}, 640);
  ui::Picture(card, "Globe", res::kIconGlobe, {0, 200}, {220, 220}, pal::kTeal);
  ui::Label(card, {.name = "Looking",
                   .text = "Looking for a player...",
                   .pos = {0, 0},
                   .size = 52,
                   .color = pal::kText,
                   .bold = true,
                   .rect = {780, 80}});
  ui::Label(card, {.name = "Waited",
                   .text = "Time waited",
                   .pos = {0, -130},
                   .size = 40,
                   .color = pal::kTextSoft,
                   .rect = {600, 60}});
  rooms.QuickMatchTime = &ui::Label(card, {.name = "QuickMatchTime",
                                           .text = "0:00",
                                           .pos = {0, -230},
                                           .size = 80,
                                           .color = pal::kGold,
                                           .bold = true,
                                           .rect = {400, 110}});
  ui::RoundButton(panel, {.name = "OnClickQuickMatchBack",
                          .icon = res::kIconBack,
                          .pos = {-430, 700},
                          .side = 130,
                          .tint = pal::kViolet,
                          .on_click = [&rooms] { rooms.OnClickQuickMatchBack(); }});
  panel.set_active(false);
  rooms.QuickMatchPanel = &panel;
}

/// The room's parts of the connecting panel, where the search keeps its bet frame.
void extend_connecting_panel(Node& panel, RoomsMenu& rooms) {
  rooms.Connectingpanel = &panel;
  Node* card = panel.find_child("Card");
  Node& parent = card ? *card : panel;
  rooms.NameConnecting = parent.find("NameConnecting");
  rooms.BetBase = parent.find("BetBase");
  rooms.PlayerDP = parent.find("PlayerDP");
  rooms.OtherPlayerDP = parent.find("RedPlayerDP");
  rooms.RedPlayerName = parent.find("RedPlayerName");
  rooms.DPLoading = parent.find("DPLoading");

  // The friend's name sits where the search writes the opponent's.
  Vec2 other_at{250, -30};
  if (rooms.RedPlayerName) other_at = rooms.RedPlayerName->local_position();  // a missing one fails the start's check
  rooms.OtherplayerName = &ui::FitToBox(ui::Label(
      parent,
      {.name = "OtherplayerName", .pos = other_at, .size = 44, .color = pal::kText, .bold = true, .rect = {400, 64}}));
  rooms.OtherplayerName->set_active(false);

  Node& frame = ui::Panel(parent, "RoomiDBase", {0, -220}, {760, 150}, pal::kPanelDeep, false);
  rooms.RoomiDBase = &frame;
  rooms.ShowRoomId = &ui::Label(frame, {.name = "ShowRoomId",
                                        .text = "Id : ",
                                        .pos = {0, 0},
                                        .size = 64,
                                        .color = pal::kGold,
                                        .bold = true,
                                        .rect = {700, 100}});
  rooms.InviteBtn = &ui::TextButton(parent, {.name = "InviteBtn",
                                             .caption = "Invite",
                                             .pos = {0, -400},
                                             .size = {460, 130},
                                             .tint = pal::kTeal,
                                             .on_click = [&rooms] { rooms.InviteFriend(); },
                                             .look = {.size = 56}});
  // Above the card's top edge, clear of its banner.
  rooms.connectingbackbtn = &ui::RoundButton(panel, {.name = "connectingbackbtn",
                                                     .icon = res::kIconBack,
                                                     .pos = {-430, 700},
                                                     .side = 130,
                                                     .tint = pal::kViolet,
                                                     .on_click = [&rooms] { rooms.OnClickConnectingbackbtn(); }});
}
}  // namespace

RoomsMenu& BuildRoomsMenu(Context& ctx, Node& menu_root) {
  Node& holder = ui::Group(menu_root, "RoomsMenu", {0, 0});
  RoomsMenu& rooms = holder.add_component<RoomsMenu>(ctx);
  // The menu's home page, built before its panels: set here, so that a tap in
  // the menu's first frame (before any start) finds it.
  rooms.HomePanel = menu_root.find("HomePanel");
  build_create_or_join(holder, rooms);
  build_join(holder, rooms);
  build_quick_match(holder, rooms);

  Node* search = menu_root.find_child("OpponentSearch");
  Node* panel = search ? search->find("Connectingpanel") : nullptr;
  if (!panel) {
    ctx.log().warn("rooms: the menu has no connecting panel (install the bet menu before the rooms)");
    return rooms;
  }
  extend_connecting_panel(*panel, rooms);
  search->set_as_last_sibling();
  return rooms;
}

}  // namespace qv
