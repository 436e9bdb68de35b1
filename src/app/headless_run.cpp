#include "app/headless_run.h"

#include <algorithm>
#include <chrono>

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

void HeadlessRun::advance(double seconds, double frame_s) {
  double done = 0;
  while (done + 1e-9 < seconds) {
    const double dt = std::min(frame_s, seconds - done);
    frame(dt);
    done += dt;
  }
}

}  // namespace qv
