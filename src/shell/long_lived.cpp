#include "shell/long_lived.h"

#include "common/context.h"
#include "common/resources.h"
#include "common/ui_kit.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "record/data_manager.h"
#include "record/new_player.h"
#include "shell/click_particles.h"
#include "shell/damaged_save_notice.h"

namespace qv {

namespace {
Node& make_long_lived(Context& ctx, Node& parent, std::string name) {
  Node& node = parent.add_child(std::move(name));
  ctx.engine.dont_destroy_on_load(node);
  return node;
}
}  // namespace

void CreateShellServices(Context& ctx, Node& parent) {
  DataManager& data = ctx.data_manager();
  if (data.attached()) return;  // made once per run; a later call finds them in place
  // Nodes are moved before use, so their routines belong to the persistent scene.
  data.Attach(make_long_lived(ctx, parent, "DataManager"), NewPlayerRecord(ctx));
  // Decided once, now that the record is loaded: a save file that could not be
  // used is announced over the first menu.
  if (data.loadFailed()) CreateDamagedSaveNotice(ctx, make_long_lived(ctx, parent, "SaveNotice"));

  Node& clicks = make_long_lived(ctx, parent, "ClickParticleManager");
  clicks.set_size({0, 0});
  ui::Effect(clicks, {.style = ParticleStyle::Burst,
                      .picture = std::string(res::kSpark),
                      .color = Color::hex(0xfff2a8),
                      .count = 14,
                      .duration_s = 0.45f,
                      .radius = 110,
                      .play_on_enable = false});
  clicks.add_component<ClickParticleManager>(ctx);
}

}  // namespace qv
