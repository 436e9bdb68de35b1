#include "app/headless_run.h"

#include <algorithm>
#include <chrono>

#include "engine/engine.h"
#include "record/local_clock.h"

namespace qv {

HeadlessRun::HeadlessRun(AppOptions app_options, PlatformOverrides overrides, HeadlessOptions options)
    : options_(options), app_(std::make_unique<App>(std::move(app_options), std::move(overrides))) {
  if (options_.dates_follow_virtual_time) {
    const auto started = std::chrono::system_clock::now();
    Engine& engine = app_->engine();
    GetLocalClock(app_->context()).now = [started, &engine] {
      return started + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                           std::chrono::duration<double>(engine.clock().now_s(TimeKind::Real)));
    };
  }
}

HeadlessRun::~HeadlessRun() = default;

void HeadlessRun::start_without_scene() { ctx().create_long_lived(engine().scenes().persistent()); }

void HeadlessRun::load_scene(int number) {
  engine().scenes().load(number);
  engine().scenes().apply_pending();
}

std::int64_t HeadlessRun::skip_idle(std::int64_t max, double dt_s) {
  Engine& e = engine();
  if (!watching_) {
    watching_ = true;
    e.watch_idle(true);
    return 0;
  }
  if (jumped_short_ || app_->main_queue().pending() > 0) return 0;
  const std::int64_t n = e.idle_frames(dt_s, max);
  if (n <= 0) return 0;
  e.skip_frames(n, dt_s);
  // A jump ends where a wait, a step, a tween or a component's own count runs
  // out: the frame after it runs. (Running a frame that could have been jumped
  // changes nothing but the speed.)
  jumped_short_ = n < max;
  frames_ += n;
  skipped_ += n;
  for (std::int64_t i = 0; i < n; ++i) elapsed_s_ += dt_s;  // the sum frame by frame would make
  return n;
}

void HeadlessRun::advance_skipping(double seconds, double frame_s) {
  double done = 0;
  while (done + 1e-9 < seconds) {
    // Jumps stop two frames short of the end, so that every frame jumped is a
    // whole one and the last, shorter one runs as in `advance`.
    const double whole = (seconds - done) / frame_s;
    const std::int64_t room = whole > 3 ? static_cast<std::int64_t>(whole) - 2 : 0;
    if (const std::int64_t n = room > 0 ? skip_idle(room, frame_s) : 0; n > 0) {
      for (std::int64_t i = 0; i < n; ++i) done += frame_s;
      continue;
    }
    const double dt = std::min(frame_s, seconds - done);
    frame(dt);
    done += dt;
  }
}

void HeadlessRun::advance(double seconds, double frame_s) {
  double done = 0;
  while (done + 1e-9 < seconds) {
    const double dt = std::min(frame_s, seconds - done);
    frame(dt);
    done += dt;
  }
}

}  // namespace qv
