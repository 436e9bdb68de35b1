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

/// Times sum frame steps such as 1/60 s that a double cannot hold exactly, so
/// an end that falls on a frame by its design (0.15 s = 9 frames at 60 fps) is
/// missed by a few units in the last place, more or fewer depending on when
/// the count began; compared strictly, such a wait lasts a frame too long from
/// most start times. A time counts as reached once a count is within this
/// fraction of the frame's step of it: far above the rounding of any count the
/// game makes, far below the spacing of two times that differ by design.
inline constexpr double kReachSlack = 1e-3;

/// True once `now_s`, counted in frames of `step_s`, has reached `target_s`.
/// Every wait, scheduled step and tween end is decided by this one test, and
/// so is the idle-frame jump that must stop where they come due.
inline bool reached(double now_s, double target_s, double step_s) { return now_s >= target_s - kReachSlack * step_s; }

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
  /// True once the given clock has reached `target_s` in this frame (see `reached`).
  bool reached(TimeKind kind, double target_s) const { return qv::reached(now_s(kind), target_s, delta_s(kind)); }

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
