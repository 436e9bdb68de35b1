// The back key (Escape) on a screen that answers it: each press, not each
// frame it is held, runs the screen's answer. It keeps listening while its
// scene is paused, so the press that resumes a paused match reaches it.
#pragma once

#include <functional>
#include <utility>

#include "engine/component.h"
#include "engine/engine.h"

namespace qv {

class BackKeyPress : public Component {
 public:
  explicit BackKeyPress(std::function<void()> on_press) : on_press_(std::move(on_press)) {
    set_updates_while_paused(true);
  }

  void update() override {
    const bool held = engine().input().back_key_held();
    if (held && !was_held_ && on_press_) on_press_();
    was_held_ = held;
  }
  /// Idle while the key stays as it was.
  std::int64_t idle_frames(double /*game_dt_s*/, std::int64_t max) const override {
    return engine().input().back_key_held() == was_held_ ? max : 0;
  }

 private:
  std::function<void()> on_press_;
  bool was_held_ = false;
};

}  // namespace qv
