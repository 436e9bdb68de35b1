/*
 * Switches the store between themes and boards, through the menu's own control when one is set and
 * otherwise by playing the click and toggling the four section nodes directly.
 */
#include "economy/menu_link.h"

#include "common/context.h"
#include "engine/node.h"
#include "common/audio_manager.h"

namespace qv {

void ShowStoreSection(Context& ctx, Node& store, bool themes) {
  if (ctx.menu.controls.show_store_tab) {
    ctx.menu.controls.show_store_tab(themes);
    return;
  }
  PlaySfx(ctx, Sfx::Click);
  auto set = [&](const char* name, bool on) {
    if (Node* n = store.find(name)) n->set_active(on);
  };
  set("Themes", themes);
  set("ThemeBtnBase", themes);
  set("Boards", !themes);
  set("BoardBtnBase", !themes);
}

}  // namespace qv
