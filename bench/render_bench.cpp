// Frames per second of the renderer on a busy match screen, drawn offscreen by
// the software renderer (what screenshots and a GPU-less window use).
// Arguments: output width, height, and 1 for filtered (smooth) scaling.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench_scene.h"
#include "platform/log.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/picture_sizes.h"

namespace {

void BM_RenderBusyScreen(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const bool smooth = state.range(2) != 0;
  qv::StderrLog log(qv::LogLevel::Error);
  qv::Engine engine;
  engine.set_picture_size_provider(qv::make_picture_size_provider(qv::bench::resources_dir(), log));
  engine.scenes().register_scene(1, "Busy", [&](qv::Scene& s) { qv::bench::build_busy_screen(engine, s.root()); });
  engine.scenes().load(1);
  engine.step(1.0 / 60);
  qv::OffscreenRenderer offscreen(qv::bench::resources_dir(), log, w, h, smooth);
  if (!offscreen.ok()) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  offscreen.draw(engine);  // load the pictures and fonts before timing
  int frame = 0;
  for (auto _ : state) {
    qv::bench::animate_busy_screen(engine, ++frame);
    engine.step(1.0 / 60);
    offscreen.draw(engine);
  }
  // QV_BENCH_SHOT=FILE keeps the last frame, to look at what was measured.
  if (const char* shot = std::getenv("QV_BENCH_SHOT")) offscreen.save_png(shot);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_RenderBusyScreen)
    ->ArgNames({"w", "h", "smooth"})
    ->Args({1080, 1920, 1})
    ->Args({1080, 1920, 0})
    ->Args({540, 960, 1})
    ->Args({540, 960, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
