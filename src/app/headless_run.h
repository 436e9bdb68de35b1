// One way to run an App without a window: on virtual time, frame by frame with
// a fixed step, as fast as the machine allows. The tests' TestGame, the
// simulator and `quorvane --headless` all drive their App through it, so a
// frame in a test is the frame the game and the simulator run.
//
//   HeadlessRun run(options, overrides, {.frame_s = 1.0 / 30.0});
//   run.start_without_scene();
//   run.load_scene(6);
//   run.advance(2.5);   // 75 frames of 1/30 s
//
// It may also jump over the frames in which nothing is due (`skip_idle`,
// `advance_skipping`): the game then goes on exactly as it would frame by frame,
// only sooner. `frame` and `advance` always run every frame.
#pragma once

#include <cstdint>
#include <memory>

#include "app/app.h"

namespace qv {

struct HeadlessOptions {
  double frame_s = 1.0 / 60.0;  ///< the fixed virtual frame step, in seconds
  /// The game's wall clock (its dates: daily reward, spin timer, season) moves
  /// with virtual time from the moment of construction, so an hour of frames is
  /// an hour for them too. Off: the dates read the App's own clock.
  bool dates_follow_virtual_time = false;
};

class HeadlessRun {
 public:
  HeadlessRun(AppOptions app_options, PlatformOverrides overrides = {}, HeadlessOptions options = {});
  ~HeadlessRun();
  HeadlessRun(const HeadlessRun&) = delete;
  HeadlessRun& operator=(const HeadlessRun&) = delete;

  App& app() { return *app_; }
  Context& ctx() { return app_->context(); }
  Engine& engine() { return app_->engine(); }
  double frame_s() const { return options_.frame_s; }

  /// Opens the first scene as the game does (`App::start`: the splash, or --scene N).
  void start() { app_->start(); }
  /// Makes the long-lived services, as the start scene would, and opens no
  /// scene: the caller opens the one it wants with `load_scene`.
  void start_without_scene();
  /// Opens scene `number` at once (no loading screen) and builds it; runs no frame.
  void load_scene(int number);

  /// One frame of the fixed step.
  void frame() { frame(options_.frame_s); }
  /// One frame of `dt_s` virtual seconds.
  void frame(double dt_s) {
    // A service's answer run at the start of the frame is news the engine cannot see.
    if (app_->main_queue().pending() > 0) engine().note_activity();
    app_->frame(dt_s);
    jumped_short_ = false;
    ++frames_;
    elapsed_s_ += dt_s;
  }
  /// Jumps over the coming frames of `dt_s` in which nothing is due, at most
  /// `max` of them, and returns how many (0: the next frame must run). The
  /// first call starts the watch and jumps nothing. What the caller changes
  /// between frames must go through the engine (a routine, a step, a tween, a
  /// move, a switch, as a tap does), or be followed by one `frame`, for the
  /// engine to see that something happened.
  std::int64_t skip_idle(std::int64_t max, double dt_s);
  /// `advance`, jumping over the frames in which nothing is due.
  void advance_skipping(double seconds, double frame_s);
  void advance_skipping(double seconds) { advance_skipping(seconds, options_.frame_s); }
  /// Runs frames of `frame_s` until `seconds` have passed; the last one is
  /// shorter when `seconds` is not a whole number of frames.
  void advance(double seconds, double frame_s);
  void advance(double seconds) { advance(seconds, options_.frame_s); }

  /// Frames run so far.
  std::int64_t frames() const { return frames_; }
  /// Of those, frames jumped over by skip_idle.
  std::int64_t skipped_frames() const { return skipped_; }
  /// Virtual seconds run so far.
  double elapsed_s() const { return elapsed_s_; }

 private:
  HeadlessOptions options_;
  std::unique_ptr<App> app_;
  std::int64_t frames_ = 0;
  double elapsed_s_ = 0;
  std::int64_t skipped_ = 0;
  bool watching_ = false;  ///< the engine notes calm frames (from the first skip_idle on)
  /// The last jump stopped short of the frames allowed and no frame ran since:
  /// something is due in the next frame, so asking the engine again is no use.
  bool jumped_short_ = false;
};

}  // namespace qv
