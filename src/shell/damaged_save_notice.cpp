/*
 * Builds a hidden pop-up when the save record failed to load, and reveals it once the menu scene
 * is active. The failure is logged at build time, so the log has the line even if the menu is
 * never reached. After that the component polls the active scene in its update, and the OK button
 * calls back into it to hide the panel.
 */
#include "shell/damaged_save_notice.h"

#include "common/audio_manager.h"
#include "common/context.h"
#include "common/scenes.h"
#include "common/ui_kit.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/scene_manager.h"
#include "record/data_manager.h"

namespace qv {

namespace pal = ui::palette;

std::string DamagedSaveText(const std::string& path) {
  return "Your saved progress could not be read. It is kept in " + path + ". Progress in this run will not be saved.";
}

void DamagedSaveNotice::update() {
  // The flag stays set after OK, so coming back to the menu later does not open the panel again.
  if (shown_ || !panel || engine().scenes().active_number() != scene::kMenu) return;
  shown_ = true;  // once per run, over the first menu
  panel->set_active(true);
}

void DamagedSaveNotice::OnClickDamagedSaveOk() {
  PlaySfx(ctx_, Sfx::Click);
  ui::SetActive(panel, false);
}

void CreateDamagedSaveNotice(Context& ctx, Node& parent) {
  const DataManager& data = ctx.data_manager();
  if (!data.loadFailed()) return;
  const std::string text = DamagedSaveText(data._saveFilePlayer.string());
  ctx.log().error(text);

  Node& host = parent.add_child("DamagedSaveNotice");
  host.set_size({0, 0});
  // The component sits on the host, outside the screen that gets hidden, and is made before the
  // button because the button's handler keeps a reference to it.
  DamagedSaveNotice& notice = host.add_component<DamagedSaveNotice>(ctx);
  Node& screen = ui::Screen(host, "DamagedSavePanel");
  // An opaque card: the menu under it must not show through the text.
  Node& card = ui::Panel(screen, "DamagedSaveCard", {0, 0}, {920, 760}, Color::hex(0x2a2450));
  ui::Banner(card, "DamagedSaveTitle", "Progress not loaded", {0, 330}, 860);
  ui::TextBox(card, {.name = "DamagedSaveText", .text = text, .pos = {0, 40}, .size = 44, .rect = {820, 460}});
  ui::TextButton(card, {.name = "OnClickDamagedSaveOk",
                        .caption = "OK",
                        .pos = {0, -280},
                        .size = {360, 130},
                        .tint = pal::kGold,
                        .on_click = [&notice] { notice.OnClickDamagedSaveOk(); }});
  screen.set_active(false);
  // Until this pointer is set, update() returns early and leaves its one showing unused.
  notice.panel = &screen;
}

}  // namespace qv
