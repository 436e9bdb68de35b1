/*
 * Polls the room service on each update and shows the strip while it reports reconnecting; the
 * builder makes the holder, its component and the strip, and links them.
 */
#include "net/reconnecting_notice.h"

#include "common/context.h"
#include "common/resources.h"
#include "common/ui_kit.h"
#include "engine/node.h"
#include "platform/room_service.h"

namespace qv {

void ReconnectingNotice::update() {
  const RoomService* rooms = ctx_.services.rooms;
  const bool on = rooms && rooms->is_reconnecting();
  // Strip is null until the builder sets it, and set_active runs only when the state changes.
  // Without a room service `on` is false, so the strip stays hidden.
  if (Strip && Strip->active_self() != on) Strip->set_active(on);
}

ReconnectingNotice& BuildReconnectingNotice(Context& ctx, Node& root) {
  namespace pal = ui::palette;
  Node& holder = root.add_child("ReconnectingNotice");
  ReconnectingNotice& notice = holder.add_component<ReconnectingNotice>(ctx);
  // Across the middle of the board, which stands still meanwhile; it takes no taps.
  Node& strip = ui::Panel(holder, "ReconnectingStrip", {0, 0}, {640, 120}, pal::kPanelDeep, false);
  ui::Picture(strip, "WifiOff", res::kIconWifiOff, {-230, 0}, {80, 80}, pal::kCoral);
  ui::FitToBox(ui::Label(strip, {.name = "ReconnectingText",
                                 .text = "Reconnecting...",
                                 .pos = {50, 0},
                                 .size = 44,
                                 .bold = true,
                                 .rect = {440, 80}}));
  // The component sits on the holder, so hiding the strip leaves the holder active.
  strip.set_active(false);
  notice.Strip = &strip;
  return notice;
}

}  // namespace qv
