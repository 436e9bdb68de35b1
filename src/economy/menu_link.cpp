#include "economy/menu_link.h"

#include "core/context.h"
#include "engine/node.h"
#include "shell/audio_manager.h"
#if __has_include("shell/game_controller.h")
#include "shell/game_controller.h"
#define QV_ECONOMY_HAS_MENU 1
#endif

namespace qv {

void ShowStoreSection(Context& ctx, Node& store, bool themes) {
#ifdef QV_ECONOMY_HAS_MENU
  if (ctx.game_controller) {
    if (themes)
      ctx.game_controller->ThemesClickinShop();
    else
      ctx.game_controller->BoardsClickinShop();
    return;
  }
#endif
  PlaySfx(ctx, 0);
  auto set = [&](const char* name, bool on) {
    if (Node* n = store.find(name)) n->set_active(on);
  };
  set("Themes", themes);
  set("ThemeBtnBase", themes);
  set("Boards", !themes);
  set("BoardBtnBase", !themes);
}

}  // namespace qv
