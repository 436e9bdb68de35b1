// The App: everything one running game owns. It makes the platform services
// (desktop implementations unless a caller hands in its own), the engine, the
// Context that the game code sees, registers every scene, and drives frames.
//
// Two Apps in one process are two phones: nothing is shared between them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/context.h"
#include "engine/assert.h"
#include "engine/engine.h"
#include "platform/ads.h"
#include "platform/consent.h"
#include "platform/game_services.h"
#include "platform/main_thread_queue.h"
#include "platform/messaging.h"
#include "platform/review.h"
#include "platform/room_service.h"

namespace qv {

class EmbeddedRooms;
class ServicesManager;
class WinOdds;

struct AppOptions {
  std::optional<std::filesystem::path> data_dir;  ///< --data-dir; else XDG
  std::filesystem::path resources_dir;            ///< pictures, sounds, quorvane.conf
  bool offline = false;                           ///< --offline: report no network
  std::uint64_t seed = 0;                         ///< 0: from the wall clock
  /// Settings files read after the shipped quorvane.conf and before --set, in
  /// order (the system's and the player's, see platform/desktop/xdg_dirs.h).
  /// Empty for tests, the simulator and --headless, so that their runs do not
  /// depend on the machine.
  std::vector<std::filesystem::path> settings_files;
  std::vector<std::string> settings;  ///< --set key=value overrides
  /// The folder of quorvane.log; absent: the data folder (always so with --data-dir).
  std::optional<std::filesystem::path> log_dir;
  int start_scene = 0;  ///< --scene N
  /// Rooms through quorvane-server (and the embedded one when the address is on
  /// this machine and free). Off: a room service that never connects (tests,
  /// runs on virtual time, which outrun any network).
  bool remote_rooms = false;
  std::string server_address;  ///< --server ws://HOST:PORT; empty: the setting `server_address`
  /// The desktop's review and consent services, which show their rating prompt and
  /// consent form in the window. Off: stand-ins that report both unavailable (tests,
  /// the simulator), so no pop-up covers the screen.
  bool in_window_prompts = false;
};

/// Services a caller (a test, the SDL front end) provides instead of the defaults.
struct PlatformOverrides {
  std::unique_ptr<Log> log;  ///< absent: standard error and quorvane.log (see AppOptions::log_dir)
  std::unique_ptr<Preferences> prefs;
  std::unique_ptr<Storage> storage;
  std::unique_ptr<Reachability> reachability;
  std::unique_ptr<Toast> toast;
  std::unique_ptr<Share> share;
  std::unique_ptr<OpenUrl> open_url;
  std::unique_ptr<Vibrator> vibrator;
  std::unique_ptr<AudioDevice> audio;
  std::unique_ptr<Analytics> analytics;
  std::unique_ptr<Ads> ads;
  std::unique_ptr<GameServices> game_services;
  /// Makes the game services with the App's queue (their answers are posted
  /// there); used when `game_services` is absent.
  std::function<std::unique_ptr<GameServices>(Log&, MainThreadQueue&)> make_game_services;
  std::unique_ptr<RoomService> rooms;
  std::unique_ptr<Review> review;
  std::unique_ptr<Consent> consent;
  std::unique_ptr<Messaging> messaging;  ///< absent: the local stand-in over the data folder's inbox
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
  MainThreadQueue& main_queue() { return main_queue_; }
  /// The leaderboard link of this run (the design's `ServicesManager.Instance`).
  ServicesManager& services_manager() { return *services_manager_; }

  /// Opens the first scene (the splash, or --scene N directly with the
  /// long-lived services made first, as the splash would make them).
  void start();
  /// The first half of a frame: service callbacks, then the engine's update.
  void update(double real_dt_s);
  /// The second half, after drawing.
  void end_frame() { engine_->end_frame(); }
  /// A whole frame with no drawing.
  void frame(double real_dt_s) {
    update(real_dt_s);
    end_frame();
  }
  /// "The application loses focus": the record is saved (once loaded).
  void focus_lost();
  /// Ends the run: saves as a focus loss does, then unloads the scenes. Idempotent.
  void shutdown();
  bool quit_requested() const { return context_->quit_requested; }

 private:
  void make_services(PlatformOverrides& overrides);
  /// The review and consent services, once the settings are read.
  void make_prompt_services(PlatformOverrides& overrides, const Config& config);
  /// The remote room service and game services (and the embedded server when
  /// needed), in place of the stand-ins the caller did not replace.
  void connect_rooms(const Config& config);
  void wire_subsystems();
  void create_long_lived(Scene& scene);

  AppOptions options_;
  MainThreadQueue main_queue_;
  // Services first: the engine's scenes talk to them while being destroyed.
  std::unique_ptr<Log> log_;
  std::unique_ptr<AssertReporter> assert_reporter_;  ///< after log_, so it goes first
  std::unique_ptr<Storage> storage_;
  std::unique_ptr<Preferences> prefs_;
  std::unique_ptr<Reachability> reachability_;
  std::unique_ptr<Toast> toast_;
  std::unique_ptr<Share> share_;
  std::unique_ptr<OpenUrl> open_url_;
  std::unique_ptr<Vibrator> vibrator_;
  std::unique_ptr<AudioDevice> audio_;
  std::unique_ptr<Analytics> analytics_;
  std::unique_ptr<Ads> ads_;
  std::unique_ptr<GameServices> game_services_;
  std::unique_ptr<EmbeddedRooms> embedded_rooms_;  ///< before rooms_: its clients go first
  std::unique_ptr<RoomService> rooms_;
  std::unique_ptr<Review> review_;
  std::unique_ptr<Consent> consent_;
  std::unique_ptr<Messaging> messaging_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Context> context_;
  // The always-present run-scoped objects the game reaches through the context.
  std::unique_ptr<LocalClock> local_clock_;
  std::unique_ptr<DataManager> data_manager_;
  std::unique_ptr<AudioManager> audio_manager_;
  std::unique_ptr<AdsManager> ads_manager_;
  std::unique_ptr<RewardTrackState> reward_track_;
  std::unique_ptr<ServicesManager> services_manager_;  ///< after data_manager_: it hears the record's saves
  std::unique_ptr<WinOdds> win_odds_;                  ///< the odds bar's table, computed once at start
  bool shut_down_ = false;
  bool rooms_given_ = false;          ///< the caller handed in its own room service
  bool game_services_given_ = false;  ///< the caller handed in its own game services
};

}  // namespace qv
