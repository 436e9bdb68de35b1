#include "shell/long_lived.h"

#include "core/context.h"
#include "core/resources.h"
#include "core/ui_kit.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "record/data_manager.h"
#include "record/new_player.h"
#include "shell/audio_manager.h"
#include "shell/click_particles.h"

namespace qv {

namespace {
Node& make_long_lived(Context& ctx, Node& parent, std::string name) {
  Node& node = parent.add_child(std::move(name));
  ctx.engine.dont_destroy_on_load(node);
  return node;
}
}  // namespace

void CreateShellServices(Context& ctx, Node& parent) {
  // Components are made after the move, so their routines belong to the persistent scene.
  Node& data = make_long_lived(ctx, parent, "DataManager");
  data.add_component<DataManager>(ctx, NewPlayerRecord(ctx));

  Node& audio = make_long_lived(ctx, parent, "AudioManager");
  audio.add_component<AudioManager>(ctx);

  Node& clicks = make_long_lived(ctx, parent, "ClickParticleManager");
  clicks.set_size({0, 0});
  ui::Effect(clicks, {.style = ParticleStyle::Burst, .picture = std::string(res::kSpark), .color = Color::hex(0xfff2a8),
                      .count = 14, .duration_s = 0.45f, .radius = 110, .play_on_enable = false});
  clicks.add_component<ClickParticleManager>(ctx);
}

}  // namespace qv
