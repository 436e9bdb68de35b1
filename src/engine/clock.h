// The frame clock: real time, game time and the time scale between them.
//
// Game time is real time multiplied by the time scale, so a scale of 0 stops
// everything that counts game time (waits, scheduled steps, tweens, trigger
// steps) while real-time waits go on. The front end feeds real frame deltas; a
// headless run feeds a fixed virtual delta as fast as the machine allows.
#pragma once

#include <cstdint>

namespace qv {

/// Which clock a wait, a scheduled step or a tween counts in.
enum class TimeKind { Game, Real };

class Clock {
 public:
  /// Longest game-time step of one frame; a stall (a dragged window, a debugger)
  /// must not make the game jump by seconds. Real time is never capped.
  static constexpr double kMaxGameDelta_s = 1.0 / 3.0;

  /// Starts a new frame that lasted `real_dt_s` seconds of real time.
  void begin_frame(double real_dt_s);

  /// Duration of the current frame in the given clock (game: scaled and capped).
  double delta_s(TimeKind kind = TimeKind::Game) const { return kind == TimeKind::Game ? game_dt_s_ : real_dt_s_; }
  /// Seconds since the clock started, in the given clock.
  double now_s(TimeKind kind = TimeKind::Game) const { return kind == TimeKind::Game ? game_now_s_ : real_now_s_; }

  float time_scale() const { return time_scale_; }
  /// Takes effect from the next frame on; negative values count as 0.
  void set_time_scale(float scale) { time_scale_ = scale < 0 ? 0 : scale; }

  /// Number of frames begun so far (the first frame is 1).
  std::uint64_t frame() const { return frame_; }

 private:
  double real_now_s_ = 0;
  double game_now_s_ = 0;
  double real_dt_s_ = 0;
  double game_dt_s_ = 0;
  float time_scale_ = 1;
  std::uint64_t frame_ = 0;
};

}  // namespace qv
