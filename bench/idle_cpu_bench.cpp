// CPU use of the window loop: the real FrontEnd loop (events, engine update,
// draw, present, 60 fps cap) runs for a few seconds under SDL's dummy video
// driver, and the process's CPU time (getrusage) is divided by the wall time.
// A still screen must cost next to nothing: the loop sleeps out each frame and
// skips redrawing an unchanged picture. The animated screen shows the cost of
// a frame that does change, at the same cap.
//
// QV_IDLE_SECONDS sets the length of each run (default 3).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>

#include "bench_scene.h"
#include "common/resources.h"
#include "platform/log.h"
#include "platform/sdl/front_end.h"

namespace {

double cpu_seconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  auto secs = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return secs(use.ru_utime) + secs(use.ru_stime);
}

void run_window_loop(benchmark::State& state, bool animated) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);  // a real display is not needed (nor wanted) here
  const char* length = std::getenv("QV_IDLE_SECONDS");
  const double run_s = length ? std::atof(length) : 3.0;
  for (auto _ : state) {
    qv::StderrLog log(qv::LogLevel::Error);
    qv::Engine engine;
    qv::FrontEndOptions options;
    options.resources_dir = qv::bench::resources_dir();
    options.toast_panel_picture = std::string(qv::res::kPanel);
    options.audio = false;
    options.fit_to_display = false;  // the design's 540 x 960 the figures quote, not the dummy display's fit
    qv::FrontEnd front(options, log);
    if (!front.open_window()) {
      state.SkipWithError("no window (dummy video driver)");
      return;
    }
    engine.set_picture_size_provider(front.picture_size_provider());
    engine.scenes().register_scene(1, "Busy", [&](qv::Scene& s) {
      qv::bench::build_busy_screen(engine, s.root());
      // A still screen is still only if the scene's enable pass does not start
      // the effects again: play-on-enable goes off with them.
      if (!animated)
        for (int i = 0; i < 3; ++i) {
          qv::Particles* fx = s.find("Fx" + std::to_string(i))->particles();
          fx->playing = false;
          fx->play_on_enable = false;
        }
    });
    engine.scenes().load(1);
    engine.step(1.0 / 60);
    // Warm up: the first frames load pictures and fonts; that is start-up, not idling.
    double dt = 1.0 / 60;
    for (int i = 0; i < 30 && front.pump_events(engine, [] {}); ++i) {
      engine.update(dt);
      front.draw(engine);
      engine.end_frame();
      dt = front.present_and_wait();
    }
    const auto drawn0 = front.frames_drawn(), skipped0 = front.frames_skipped();

    const double cpu0 = cpu_seconds();
    const auto wall0 = std::chrono::steady_clock::now();
    double wall_s = 0;
    int frames = 0;
    while (wall_s < run_s) {
      if (!front.pump_events(engine, [] {})) break;
      if (animated) qv::bench::animate_busy_screen(engine, frames);
      engine.update(dt);
      front.draw(engine);
      engine.end_frame();
      dt = front.present_and_wait();
      ++frames;
      wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    }
    const double cpu_s = cpu_seconds() - cpu0;
    state.SetIterationTime(wall_s);
    state.counters["cpu_percent"] = 100.0 * cpu_s / wall_s;
    state.counters["fps"] = frames / wall_s;
    state.counters["drawn"] = static_cast<double>(front.frames_drawn() - drawn0);
    state.counters["skipped"] = static_cast<double>(front.frames_skipped() - skipped0);
  }
}

void BM_WindowLoopStillScreen(benchmark::State& state) { run_window_loop(state, false); }
void BM_WindowLoopAnimatedScreen(benchmark::State& state) { run_window_loop(state, true); }

BENCHMARK(BM_WindowLoopStillScreen)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_WindowLoopAnimatedScreen)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
