// The App: everything one running game owns. It makes the platform services
// (desktop implementations unless a test hands in its own), the engine, the
// Context that the game code sees, registers every scene, and drives frames.
//
// Two Apps in one process are two phones: nothing is shared between them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/context.h"
#include "engine/engine.h"

namespace qv {

struct AppOptions {
  std::optional<std::filesystem::path> data_dir;  ///< --data-dir; else XDG
  std::filesystem::path resources_dir;            ///< pictures, sounds, quorvane.conf
  bool offline = false;                           ///< --offline: report no network
  std::uint64_t seed = 0;                         ///< 0: from the wall clock
  std::vector<std::string> settings;              ///< --set key=value overrides
  int start_scene = 0;                            ///< --scene N
};

/// Services a caller (a test, the SDL front end) provides instead of the defaults.
struct PlatformOverrides {
  std::unique_ptr<Log> log;
  std::unique_ptr<Preferences> prefs;
  std::unique_ptr<Storage> storage;
  std::unique_ptr<Reachability> reachability;
  std::unique_ptr<Toast> toast;
  std::unique_ptr<Share> share;
  std::unique_ptr<OpenUrl> open_url;
  std::unique_ptr<Vibrator> vibrator;
  std::unique_ptr<AudioDevice> audio;
  std::unique_ptr<Analytics> analytics;
};

class App {
 public:
  App(AppOptions options, PlatformOverrides overrides = {});
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  Engine& engine() { return *engine_; }
  Context& context() { return *context_; }
  const AppOptions& options() const { return options_; }

  /// Opens the first scene (the splash, or --scene N directly).
  void start();
  /// One whole frame of `real_dt_s` (no drawing).
  void frame(double real_dt_s) { engine_->step(real_dt_s); }
  /// "The application loses focus": the record is saved (once loaded).
  void focus_lost();
  /// Ends the run: saves as a focus loss does, then unloads the scenes.
  void shutdown();
  bool quit_requested() const { return context_->quit_requested; }

 private:
  void register_scenes();
  AppOptions options_;
  // Services first: the engine's scenes talk to them while being destroyed.
  std::unique_ptr<Log> log_;
  std::unique_ptr<Storage> storage_;
  std::unique_ptr<Preferences> prefs_;
  std::unique_ptr<Reachability> reachability_;
  std::unique_ptr<Toast> toast_;
  std::unique_ptr<Share> share_;
  std::unique_ptr<OpenUrl> open_url_;
  std::unique_ptr<Vibrator> vibrator_;
  std::unique_ptr<AudioDevice> audio_;
  std::unique_ptr<Analytics> analytics_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Context> context_;
  bool shut_down_ = false;
};

}  // namespace qv
