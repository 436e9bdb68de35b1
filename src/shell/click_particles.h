// ClickParticleManager: a burst of sparks where the player touches the screen,
// in the menu-side scenes only (splash, menu, loading). Long-lived; reached as
// ctx.click_particles.
#pragma once

#include "engine/component.h"
#include "engine/vec2.h"

namespace qv {

class Context;

class ClickParticleManager : public Component {
 public:
  explicit ClickParticleManager(Context& ctx) : ctx_(ctx) {}

  void awake() override;
  void update() override;
  /// Idle in every frame in which the pointer does not go down.
  std::int64_t idle_frames(double game_dt_s, std::int64_t max) const override;
  void on_destroy() override;

  /// Moves the burst to `position` (design units) and plays it again from its start.
  void PlayClickParticles(Vec2 position);

  /// Scenes whose touches show the burst: 0, 1 and 2.
  static bool IsMenuSideScene(int number) { return number >= 0 && number <= 2; }

 private:
  Context& ctx_;
  bool is_instance_ = false;
};

}  // namespace qv
