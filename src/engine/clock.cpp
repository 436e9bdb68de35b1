/*
 * Advances both clocks each frame; a 2 s stall at scale 0.5 adds 1/6 s of game time.
 */
#include "engine/clock.h"

#include <algorithm>

namespace qv {

void Clock::begin_frame(double real_dt_s) {
  real_dt_s_ = std::max(0.0, real_dt_s);
  game_dt_s_ = std::min(real_dt_s_, kMaxGameDelta_s) * time_scale_;
  real_now_s_ += real_dt_s_;
  game_now_s_ += game_dt_s_;
  ++frame_;
}

}  // namespace qv
