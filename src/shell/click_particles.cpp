#include "shell/click_particles.h"

#include "common/context.h"
#include "engine/engine.h"
#include "engine/node.h"

namespace qv {

void ClickParticleManager::awake() {
  if (ctx_.click_particles && ctx_.click_particles != this) {
    node().destroy();
    return;
  }
  ctx_.click_particles = this;
  is_instance_ = true;
}

void ClickParticleManager::on_destroy() {
  if (is_instance_ && ctx_.click_particles == this) ctx_.click_particles = nullptr;
}

void ClickParticleManager::update() {
  if (!is_instance_) return;
  Input& input = engine().input();
  if (!input.pointer_went_down()) return;
  if (!IsMenuSideScene(engine().scenes().active_number())) return;
  // Design space is the world here: the pointer's design point is the burst's place.
  PlayClickParticles(input.pointer_down_position());
}

std::int64_t ClickParticleManager::idle_frames(double /*game_dt_s*/, std::int64_t max) const {
  // A touch is queued before the frame that reports it, and the queue is checked before any jump.
  return !is_instance_ || !engine().input().pointer_went_down() ? max : 0;
}

void ClickParticleManager::PlayClickParticles(Vec2 position) {
  node().set_world_position(position);
  if (Particles* p = node().particles()) {
    p->playing = false;  // stop, then play again: every touch restarts the burst
    p->playing = true;
    p->started_real_s = engine().clock().now_s(TimeKind::Real);
    p->seed += 1;
  }
}

}  // namespace qv
