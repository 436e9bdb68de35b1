// The run-scoped world of one game: the engine, the platform services, the
// build settings, the long-lived objects the design reaches through
// `Instance`, the class-wide values of the turn controllers, and the
// registry through which the subsystems extend the start-up and the menu.
//
// The App owns exactly one Context; every component gets a reference to it.
// Nothing here is a C++ static, so two games run side by side in one process
// (the realtime tests play two of them against one server).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/config.h"
#include "common/dice_values.h"
#include "common/menu_extensions.h"
#include "platform/analytics.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/open_url.h"
#include "platform/preferences.h"
#include "platform/reachability.h"
#include "platform/share.h"
#include "platform/storage.h"
#include "platform/toast.h"
#include "platform/vibration.h"

namespace qv {

class Engine;
class Scene;
class DataManager;
class AudioManager;
class ClickParticleManager;
class AdsManager;
class GameController;
class SpinWheelManager;
struct LocalClock;
struct RewardTrackState;
class Ads;
class GameServices;
class RoomService;
class Review;
class Consent;
class Messaging;
class MainThreadQueue;
class WinOdds;

/// The platform services, not owned (the App owns them).
struct Services {
  Log* log = nullptr;
  Preferences* prefs = nullptr;
  Storage* storage = nullptr;
  Reachability* reachability = nullptr;
  Toast* toast = nullptr;
  Share* share = nullptr;
  OpenUrl* open_url = nullptr;
  Vibrator* vibrator = nullptr;
  AudioDevice* audio = nullptr;
  Analytics* analytics = nullptr;
  Ads* ads = nullptr;
  GameServices* game_services = nullptr;
  RoomService* rooms = nullptr;
  Review* review = nullptr;
  Consent* consent = nullptr;
  Messaging* messaging = nullptr;
  /// Service callbacks are posted here and run at the start of each frame.
  MainThreadQueue* main_queue = nullptr;
};

class Context {
 public:
  Context(Engine& game_engine, Services platform, Config settings)
      : engine(game_engine), services(platform), config(std::move(settings)) {}
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  Engine& engine;
  Services services;
  Config config;
  std::filesystem::path resources_dir;  ///< where "<path>.png" and "<path>.wav" live
  std::uint64_t run_seed = 0;           ///< the random source's seed this run started with (kept in replays)

  Log& log() { return *services.log; }
  Preferences& prefs() { return *services.prefs; }
  /// The toast of the design: one log line, then the on-screen notice.
  void show_toast(std::string_view text, ToastLength length = ToastLength::Short);
  /// One analytics event by its fixed name.
  void log_event(std::string_view name);
  /// Whether the device reports network reachability.
  bool online();

  // The always-present run-scoped objects. The App owns them and sets them
  // once, before any scene exists, so game code reaches them without checks.
  DataManager& data_manager() const { return *long_lived_.data_manager; }
  AudioManager& audio_manager() const { return *long_lived_.audio_manager; }
  AdsManager& ads_manager() const { return *long_lived_.ads_manager; }
  LocalClock& local_clock() const { return *long_lived_.local_clock; }
  RewardTrackState& reward_track() const { return *long_lived_.reward_track; }
  struct LongLived {
    DataManager* data_manager = nullptr;
    AudioManager* audio_manager = nullptr;
    AdsManager* ads_manager = nullptr;
    LocalClock* local_clock = nullptr;
    RewardTrackState* reward_track = nullptr;  ///< the watch-ad track's class-wide values
  };
  /// The App's one call, before the first scene is built.
  void set_long_lived(LongLived objects) { long_lived_ = objects; }

  // The design's `instance` of components that live with a scene: set while
  // the scene that holds them is loaded, null otherwise.
  ClickParticleManager* click_particles = nullptr;
  GameController* game_controller = nullptr;  ///< the menu controller's `instance`; only tests read it
  SpinWheelManager* spin_wheel = nullptr;     ///< the spin wheel's `instance`
  /// The exact race odds the match screens' odds bar reads; owned by the App, set once at start.
  const WinOdds* win_odds = nullptr;

  // Class-wide values of the turn controllers, one set per mode.
  DiceValues offline_dice{};
  DiceValues robot_dice{};
  DiceValues online_dice{.timeLeft = 15};
  DiceValues realtime_dice{};  ///< DiceCurrentValue, DiceClick, specificvalue (no turn timer)

  /// Plays the replay file back in a sandbox, set by a front end that can (the
  /// window); empty: no playback here. Called from a tap; the front end starts
  /// the playback after the frame.
  std::function<void(const std::filesystem::path& replay_file)> play_replay;

  /// Set by "quit the application"; the front end ends the run after the frame.
  bool quit_requested = false;

  /// Creates the long-lived nodes (the record's, the click particles, the ads
  /// gateway's) in the given scene; the start scene calls it, and a run that
  /// opens another scene directly calls it first. A second call makes nothing.
  std::function<void(Scene&)> create_long_lived;
  /// How the subsystems plug into the menu.
  MenuExtensions menu;

 private:
  LongLived long_lived_;
};

}  // namespace qv
