// The run-scoped world of one game: the engine, the platform services, the
// build settings, the long-lived instances the design reaches through
// `Instance`, and the class-wide values of the turn controllers.
//
// The App owns exactly one Context; every component gets a reference to it.
// Nothing here is a C++ static, so two games run side by side in one process
// (the realtime tests play two of them against one server).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "core/config.h"
#include "core/dice_values.h"
#include "engine/engine.h"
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

class DataManager;
class AudioManager;
class ClickParticleManager;
class AdsManager;
class GameController;
class SpinWheelManager;
class Ads;
class GameServices;
class RoomService;
class Review;
class Consent;
class Messaging;
class MainThreadQueue;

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
  Context(Engine& engine, Services services, Config config) : engine(engine), services(services), config(std::move(config)) {}
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  Engine& engine;
  Services services;
  Config config;
  std::filesystem::path resources_dir;  ///< where "<path>.png" and "<path>.wav" live

  Log& log() { return *services.log; }
  Preferences& prefs() { return *services.prefs; }
  /// The toast of the design: one log line, then the on-screen notice.
  void show_toast(std::string_view text, ToastLength length = ToastLength::Short);
  /// One analytics event by its fixed name.
  void log_event(std::string_view name);
  /// Whether the device reports network reachability.
  bool online();

  // The long-lived instances; each sets itself here when created and clears
  // itself when destroyed (a later duplicate finds its slot taken and leaves).
  DataManager* data_manager = nullptr;
  AudioManager* audio_manager = nullptr;
  ClickParticleManager* click_particles = nullptr;
  AdsManager* ads_manager = nullptr;
  GameController* game_controller = nullptr;  ///< the menu controller's `instance`
  SpinWheelManager* spin_wheel = nullptr;     ///< the spin wheel's `instance`

  // Class-wide values of the turn controllers, one set per mode.
  DiceValues offline_dice{};
  DiceValues robot_dice{};
  DiceValues online_dice{.timeLeft = 15};

  /// Set by "quit the application"; the front end ends the run after the frame.
  bool quit_requested = false;

  // Wiring set by the App, so that one subsystem can build another's objects
  // without a link-time dependency between them.
  /// Creates the long-lived services (DataManager, AudioManager, ...) in the
  /// given scene; the start scene calls it, and a run that opens another scene
  /// directly calls it first. Duplicates remove themselves.
  std::function<void(Scene&)> create_long_lived;
  /// Builds the contents of a menu page or pop-up under `parent` (the page node
  /// named as in the design, e.g. "StorePanel"). Unset hooks leave the page empty.
  struct MenuHooks {
    std::function<void(Context&, Node& parent)> build_store_page;
    std::function<void(Context&, Node& parent)> build_reward_page;
    std::function<void(Context&, Node& parent)> build_season_page;
    std::function<void(Context&, Node& parent)> build_rank_page;
    std::function<void(Context&, Node& parent)> build_daily_reward_panel;
    std::function<void(Context&, Node& parent)> build_spin_wheel_panel;
  } menu_hooks;

  /// Run-scoped state of type T owned by this game, made on first use. For a
  /// subsystem's class-wide values that need no field here.
  template <class T>
  T& run_scoped() {
    auto& slot = extras_[std::type_index(typeid(T))];
    if (!slot) slot = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
    return *static_cast<T*>(slot.get());
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> extras_;
};

}  // namespace qv
