// Whole snakes-and-ladders matches of the real controllers on virtual time, on
// one core: the simulator's work. The figure is matches per second of wall time
// (items/s); the goal for the Robot mode is 1,000 a second.
//
// The services keep everything in memory, as the simulator's do, so the figure
// is the match and the engine, not a disk.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/app.h"
#include "match/match_mode.h"
#include "match/match_runner.h"
#include "platform/analytics.h"
#include "platform/log.h"
#include "platform/main_thread_queue.h"
#include "platform/preferences.h"
#include "platform/reachability.h"
#include "platform/storage.h"

namespace {

class MemoryPreferences final : public qv::Preferences {
 public:
  bool has_key(std::string_view key) override { return values_.find(key) != values_.end(); }
  std::int32_t get_int(std::string_view key, std::int32_t d) override { return get<std::int32_t>(key, d); }
  float get_float(std::string_view key, float d) override { return get<float>(key, d); }
  std::string get_string(std::string_view key, std::string_view d) override {
    auto it = values_.find(key);
    const auto* v = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
    return v ? *v : std::string(d);
  }
  void set_int(std::string_view key, std::int32_t v) override { values_[std::string(key)] = v; }
  void set_float(std::string_view key, float v) override { values_[std::string(key)] = v; }
  void set_string(std::string_view key, std::string_view v) override { values_[std::string(key)] = std::string(v); }
  void delete_key(std::string_view key) override {
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
  }
  void flush() override {}

 private:
  template <class T>
  T get(std::string_view key, T d) {
    auto it = values_.find(key);
    const T* v = it == values_.end() ? nullptr : std::get_if<T>(&it->second);
    return v ? *v : d;
  }
  std::map<std::string, std::variant<std::int32_t, float, std::string>, std::less<>> values_;
};

class MemoryStorage final : public qv::Storage {
 public:
  std::filesystem::path data_dir() const override { return "/quorvane-bench-memory"; }
  std::optional<std::string> read_file(const std::filesystem::path& p) override {
    auto it = files_.find(p.string());
    if (it == files_.end()) return std::nullopt;
    return it->second;
  }
  bool write_file_atomic(const std::filesystem::path& p, std::string_view text) override {
    files_[p.string()] = std::string(text);
    return true;
  }
  bool exists(const std::filesystem::path& p) override { return files_.count(p.string()) > 0; }

 private:
  std::map<std::string, std::string> files_;
};

class NoAnalytics final : public qv::Analytics {
 public:
  void log_event(std::string_view) override {}
};

class Online final : public qv::Reachability {
 public:
  bool is_reachable() override { return true; }
};

std::unique_ptr<qv::App> make_app() {
  qv::PlatformOverrides o;
  o.log = std::make_unique<qv::StderrLog>(qv::LogLevel::Warning);
  o.prefs = std::make_unique<MemoryPreferences>();
  o.storage = std::make_unique<MemoryStorage>();
  o.analytics = std::make_unique<NoAnalytics>();
  o.reachability = std::make_unique<Online>();
  qv::AppOptions options;
  options.seed = 20240;
  options.start_scene = -1;
  auto app = std::make_unique<qv::App>(std::move(options), std::move(o));
  app->context().create_long_lived(app->engine().scenes().persistent());
  return app;
}

/// range(0): the virtual frame rate (30 or 60 frames a second).
void run_matches(benchmark::State& state, qv::MatchModeId id) {
  auto app = make_app();
  const qv::MatchMode& mode = qv::match_mode(id);
  qv::MatchRunOptions options;
  options.frame_s = 1.0 / static_cast<double>(state.range(0));
  qv::App& a = *app;
  auto frame = [&a](double dt) {
    if (a.main_queue().pending() > 0) a.main_queue().run_pending();
    a.engine().update(dt);
    a.end_frame();
  };
  double virtual_s = 0;
  std::int64_t unfinished = 0;
  for (auto _ : state) {
    const qv::MatchResult r = qv::PlayMatch(a.context(), mode, options, frame);
    virtual_s += r.virtual_s;
    unfinished += r.finished ? 0 : 1;
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());  // items = matches
  state.counters["virtual_s_per_match"] = virtual_s / static_cast<double>(state.iterations());
  state.counters["unfinished"] = static_cast<double>(unfinished);
}

void BM_RobotMatch(benchmark::State& state) { run_matches(state, qv::MatchModeId::Robot); }
void BM_OfflineMatch(benchmark::State& state) { run_matches(state, qv::MatchModeId::Offline); }

BENCHMARK(BM_RobotMatch)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OfflineMatch)->Arg(30)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
