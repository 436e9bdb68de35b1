// Whole snakes-and-ladders matches of the real controllers on virtual time, on
// one core: the simulator's work. The figure is matches per second of wall time
// (items/s), both ways: jumping over idle frames as the simulator does (the goal
// for the Robot mode is 8,000 a second) and frame by frame.
//
// It plays as the simulator does: the game's headless runner on in-memory
// services (analytics counted), so the figure is the match and the engine, not a disk.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>

#include "app/headless_run.h"
#include "app/in_memory_services.h"
#include "match/match_mode.h"
#include "match/match_runner.h"

namespace {

/// range(0): the virtual frame rate (30 or 60 frames a second); `jump`: pass over idle frames.
void run_matches(benchmark::State& state, qv::MatchModeId id, bool jump) {
  qv::AppOptions app_options;
  app_options.seed = 20240;
  qv::HeadlessRun game(std::move(app_options), qv::InMemoryServices());
  game.start_without_scene();
  const qv::MatchMode& mode = qv::match_mode(id);
  qv::MatchRunOptions options;
  options.frame_s = 1.0 / static_cast<double>(state.range(0));
  auto frame = [&game](double dt) { game.frame(dt); };
  qv::SkipIdleFrames skip;
  if (jump) skip = [&game](std::int64_t max, double dt) { return game.skip_idle(max, dt); };
  double virtual_s = 0;
  std::int64_t unfinished = 0;
  for (auto _ : state) {
    const qv::MatchResult r = qv::PlayMatch(game.ctx(), mode, options, frame, skip);
    virtual_s += r.virtual_s;
    unfinished += r.finished ? 0 : 1;
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());  // items = matches
  state.counters["virtual_s_per_match"] = virtual_s / static_cast<double>(state.iterations());
  state.counters["unfinished"] = static_cast<double>(unfinished);
  const auto frames = static_cast<double>(game.frames());
  state.counters["frames_run_share"] = frames > 0 ? 1.0 - static_cast<double>(game.skipped_frames()) / frames : 0;
}

void BM_RobotMatch(benchmark::State& state) { run_matches(state, qv::MatchModeId::Robot, true); }
void BM_OfflineMatch(benchmark::State& state) { run_matches(state, qv::MatchModeId::Offline, true); }
void BM_OnlineMatch(benchmark::State& state) { run_matches(state, qv::MatchModeId::Online, true); }
void BM_RobotMatchFrameByFrame(benchmark::State& state) { run_matches(state, qv::MatchModeId::Robot, false); }
void BM_OfflineMatchFrameByFrame(benchmark::State& state) { run_matches(state, qv::MatchModeId::Offline, false); }

BENCHMARK(BM_RobotMatch)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OfflineMatch)->Arg(30)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OnlineMatch)->Arg(30)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RobotMatchFrameByFrame)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OfflineMatchFrameByFrame)->Arg(30)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
