#include "app/app.h"

#include <chrono>
#include <random>

#include "app/in_memory_game_services.h"
#include "app/png_size.h"
#include "app/room_server_link.h"
#include "platform/desktop/desktop_consent.h"
#include "platform/desktop/desktop_reachability.h"
#include "platform/desktop/desktop_review.h"
#include "platform/desktop/desktop_storage.h"
#include "platform/desktop/file_log.h"
#include "platform/desktop/jsonl_analytics.h"
#include "platform/desktop/local_messaging.h"
#include "platform/desktop/sqlite_preferences.h"
#include "platform/desktop/device_id.h"
#include "platform/null_services.h"
#include "platform/remote/make_remote_game_services.h"
#include "platform/remote/make_remote_room_service.h"
#include "platform/silent_audio.h"

// The subsystems register their scenes and long-lived objects here.
#include "economy/economy_menu.h"
#include "match/bet_menu.h"
#include "match/match_scenes.h"
#include "match/win_odds.h"
#include "net/realtime_match_scene.h"
#include "net/rooms_menu.h"
#include "common/audio_manager.h"
#include "economy/reward_manager.h"
#include "record/data_manager.h"
#include "record/local_clock.h"
#include "services/ads_manager.h"
#include "services/rank_manager.h"
#include "services/services_manager.h"
#include "services/consent_form_panel.h"
#include "services/gdpr_manager.h"
#include "services/messaging_manager.h"
#include "services/rating_prompt_panel.h"
#include "services/review_prompter.h"
#include "shell/long_lived.h"
#include "shell/shell_scenes.h"
#include "tictactoe/tictac_scene.h"

namespace qv {

namespace {

std::uint64_t pick_seed(std::uint64_t requested) {
  if (requested != 0) return requested;
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

/// Toasts with nowhere to be drawn: the context already logs each one.
class LogOnlyToast final : public Toast {
 public:
  void show(std::string_view, ToastLength) override {}
};

/// Share and open-address stand-ins for runs without a window: logged only.
class LoggedShare final : public Share {
 public:
  explicit LoggedShare(Log& log) : log_(log) {}
  void share_text(const ShareRequest& r) override { log_.info("share (no window): " + std::string(r.text)); }

 private:
  Log& log_;
};
class LoggedOpenUrl final : public OpenUrl {
 public:
  explicit LoggedOpenUrl(Log& log) : log_(log) {}
  bool open(std::string_view url) override {
    log_.info("open address (no window): " + std::string(url));
    return false;
  }

 private:
  Log& log_;
};
class NoVibrator final : public Vibrator {
 public:
  void vibrate(std::int64_t) override {}
};

}  // namespace

App::App(AppOptions options, PlatformOverrides overrides) : options_(std::move(options)) {
  make_services(overrides);
  const std::uint64_t seed = pick_seed(options_.seed);
  engine_ = std::make_unique<Engine>(seed);

  Config config;
  config.load_file(options_.resources_dir / "quorvane.conf", *log_);
  for (const std::filesystem::path& file : options_.settings_files) config.load_file(file, *log_);
  // The command line refuses these before it makes an App (check_settings);
  // a caller that did not check hears of each one here.
  for (const std::string& setting : options_.settings)
    if (auto problem = config.set_line(setting))
      log_->error("--set " + setting + ": " + problem->message() + "; not applied");

  if (options_.remote_rooms && !rooms_given_) connect_rooms(config);
  make_prompt_services(overrides, config);

  Services services;
  services.log = log_.get();
  services.prefs = prefs_.get();
  services.storage = storage_.get();
  services.reachability = reachability_.get();
  services.toast = toast_.get();
  services.share = share_.get();
  services.open_url = open_url_.get();
  services.vibrator = vibrator_.get();
  services.audio = audio_.get();
  services.analytics = analytics_.get();
  services.ads = ads_.get();
  services.game_services = game_services_.get();
  services.rooms = rooms_.get();
  services.review = review_.get();
  services.consent = consent_.get();
  services.messaging = messaging_.get();
  services.main_queue = &main_queue_;
  context_ = std::make_unique<Context>(*engine_, services, std::move(config));
  context_->resources_dir = options_.resources_dir;
  context_->run_seed = seed;
  local_clock_ = std::make_unique<LocalClock>();
  data_manager_ = std::make_unique<DataManager>(*context_);
  audio_manager_ = std::make_unique<AudioManager>(*context_);
  ads_manager_ = std::make_unique<AdsManager>(*context_);
  reward_track_ = std::make_unique<RewardTrackState>();
  services_manager_ = std::make_unique<ServicesManager>(*context_);
  win_odds_ = std::make_unique<WinOdds>();
  context_->win_odds = win_odds_.get();
  context_->set_long_lived({.data_manager = data_manager_.get(),
                            .audio_manager = audio_manager_.get(),
                            .ads_manager = ads_manager_.get(),
                            .local_clock = local_clock_.get(),
                            .reward_track = reward_track_.get()});

  const std::filesystem::path resources = options_.resources_dir;
  engine_->set_picture_size_provider([resources](std::string_view path) { return png_size(resources, path); });
  wire_subsystems();
}

App::~App() { shutdown(); }

void App::connect_rooms(const Config& config) {
  const std::string address = options_.server_address.empty() ? config.server_address : options_.server_address;
  // The embedded server keeps its leaderboard in the data folder of the game that hosts it.
  embedded_rooms_ = StartEmbeddedRoomsIfNeeded(address, *log_, storage_->data_dir());
  const RoomServiceSettings settings{
      .server_address = address, .app_version = config.app_version, .user_id = LoadOrCreateDeviceId(*storage_, *log_)};
  // Reconnects are timed on the real clock: the room connection knows nothing of the game's time scale.
  const auto started = std::chrono::steady_clock::now();
  rooms_ = MakeRemoteRoomService(settings, *log_, main_queue_, [started] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  });
  // The game services open a connection of their own to the same server: they
  // sign in at start and live for the whole run, the rooms only for a friends' match.
  if (!game_services_given_)
    game_services_ = MakeRemoteGameServices(address, config.app_version, storage_->data_dir(), *log_, main_queue_);
}

void App::make_services(PlatformOverrides& o) {
  auto wall = [] { return std::chrono::system_clock::now(); };
  // The game's own log goes to standard error and, once the data folder is
  // known, to its log file as well; a caller's log is used as it is.
  // Either way the lines pass one at a time: the embedded room server writes from its thread.
  TeeLog* tee = nullptr;
  if (o.log) {
    log_ = std::make_unique<LockedLog>(std::move(o.log));
  } else {
    auto own = std::make_unique<TeeLog>(std::make_unique<StderrLog>());
    tee = own.get();
    log_ = std::make_unique<LockedLog>(std::move(own));
  }
  // Failed checks of this run go to its log while the App lives.
  assert_reporter_ = std::make_unique<AssertReporter>(
      [](void* log, const char* line) { static_cast<Log*>(log)->error(line); }, log_.get());

  if (o.storage) {
    storage_ = std::move(o.storage);
  } else {
    std::filesystem::path flag = options_.data_dir.value_or(std::filesystem::path{});
    auto desktop = std::make_unique<DesktopStorage>(resolve_data_dir(flag), *log_);
    const bool writable = desktop->writable();
    const std::filesystem::path dir = desktop->data_dir();
    storage_ = std::move(desktop);
    const bool own_log_dir = options_.log_dir.has_value();
    if (!writable) {
      log_->warn(tee && !own_log_dir
                     ? "settings and progress are kept in memory and the log goes to standard error only for this run"
                     : "settings and progress are kept in memory only for this run");
    }
    if (tee && (writable || own_log_dir)) {
      std::error_code ec;
      if (own_log_dir) std::filesystem::create_directories(*options_.log_dir, ec);
      const std::filesystem::path file = (own_log_dir ? *options_.log_dir : dir) / kLogFileName;
      auto file_log = std::make_unique<FileLog>(file, wall);
      if (file_log->has_file()) {
        tee->add(std::move(file_log));
      } else {
        log_->warn("log file " + file.string() + " cannot be opened (" + file_log->open_error() +
                   "); the log goes to standard error only for this run");
      }
    }
  }

  if (o.prefs) {
    prefs_ = std::move(o.prefs);
  } else if (auto* desktop = dynamic_cast<DesktopStorage*>(storage_.get()); desktop && desktop->writable()) {
    prefs_ = SqlitePreferences::open(desktop->data_dir() / kPreferencesFileName, *log_);
  } else {
    prefs_ = SqlitePreferences::open_in_memory(*log_);
  }

  if (o.reachability) {
    reachability_ = std::move(o.reachability);
  } else {
    // --offline forces "no network"; otherwise the machine's interfaces answer.
    auto start = std::chrono::steady_clock::now();
    reachability_ = std::make_unique<DesktopReachability>(
        [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); },
        options_.offline);
  }

  toast_ = o.toast ? std::move(o.toast) : std::make_unique<LogOnlyToast>();
  share_ = o.share ? std::move(o.share) : std::make_unique<LoggedShare>(*log_);
  open_url_ = o.open_url ? std::move(o.open_url) : std::make_unique<LoggedOpenUrl>(*log_);
  vibrator_ = o.vibrator ? std::move(o.vibrator) : std::make_unique<NoVibrator>();
  audio_ = o.audio ? std::move(o.audio) : std::make_unique<SilentAudioDevice>();
  if (o.analytics) {
    analytics_ = std::move(o.analytics);
  } else {
    analytics_ = std::make_unique<JsonlAnalytics>(storage_->data_dir() / kAnalyticsFileName, *log_, wall);
  }
  ads_ = o.ads ? std::move(o.ads) : std::make_unique<NullAds>(*log_, main_queue_);
  // A caller's own services stay; only the stand-in gives way to the remote ones.
  game_services_given_ = o.game_services != nullptr || o.make_game_services != nullptr;
  if (o.game_services) {
    game_services_ = std::move(o.game_services);
  } else if (o.make_game_services) {
    game_services_ = o.make_game_services(*log_, main_queue_);
  } else {
    // No leaderboard server given: a board of this game's own, on which the
    // player is alone (the rank page shows the player and generated rows).
    game_services_ =
        std::make_unique<InMemoryGameServices>(std::make_shared<InMemoryLeaderboard>(), "local-player", main_queue_);
  }
  rooms_given_ = o.rooms != nullptr;
  rooms_ = o.rooms ? std::move(o.rooms) : std::make_unique<NullRoomService>(*log_, main_queue_);
  if (o.messaging) {
    messaging_ = std::move(o.messaging);
  } else {
    // No data folder, no inbox: never a file of the same name in whatever folder the game was started from.
    const std::filesystem::path dir = storage_->data_dir();
    messaging_ =
        std::make_unique<LocalMessaging>(dir.empty() ? dir : dir / kMessagingInboxFileName, *log_, main_queue_);
  }
}

void App::make_prompt_services(PlatformOverrides& o, const Config& config) {
  if (o.review) {
    review_ = std::move(o.review);
  } else if (options_.in_window_prompts) {
    // The prompt's days are counted on the game's calendar, which a headless run moves with virtual time.
    // What counts as use before a prompt: finished matches, which the matches report.
    const ReviewRules rules{.interval_days = config.get_int("review.interval_days", 30),
                            .events_before_prompt = config.get_int("review.matches_before_prompt", 3)};
    review_ = std::make_unique<DesktopReview>(
        *prefs_, *log_, main_queue_, [this] { return local_clock_->now(); }, rules,
        [this](std::function<void(int)> on_answer) { ShowRatingPrompt(*context_, std::move(on_answer)); });
  } else {
    review_ = std::make_unique<NullReview>(*log_, main_queue_);
  }
  if (o.consent) {
    consent_ = std::move(o.consent);
  } else if (options_.in_window_prompts) {
    consent_ = std::make_unique<DesktopConsent>(
        *prefs_, *log_, main_queue_,
        [this](std::function<void(bool)> on_answer) { ShowConsentForm(*context_, std::move(on_answer)); });
  } else {
    consent_ = std::make_unique<NullConsent>(*log_, main_queue_);
  }
}

void App::wire_subsystems() {
  Context& ctx = *context_;
  SceneManager& scenes = engine_->scenes();
  ctx.create_long_lived = [this](Scene& scene) { create_long_lived(scene); };
  RegisterShellScenes(ctx, scenes);
  RegisterMatchScenes(ctx, scenes);
  RegisterRealtimeMatchScene(ctx, scenes);
  RegisterTicTacScene(ctx, scenes);
  InstallBetMenu(ctx);
  InstallRooms(ctx);  // after the bet menu: the rooms extend its connecting panel
  InstallEconomyMenuHooks(ctx);
  InstallRankPage(ctx, *services_manager_);
  InstallReviewPrompter(ctx);
}

void App::create_long_lived(Scene& scene) {
  Node& root = scene.root();
  CreateShellServices(*context_, root);
  CreateAdsManager(*context_, root);
  // Signs in once the record is loaded: the profile sent with it is the record's.
  services_manager_->Start();
  CreateMessagingManager(*context_, root);
  CreateGDPRManager(*context_, root);
}

void App::start() {
  SceneManager& scenes = engine_->scenes();
  const int first = options_.start_scene;
  if (first != 0 || !scenes.has_scene(0)) create_long_lived(scenes.persistent());
  if (!scenes.load(first)) {
    log_->error("there is no scene " + std::to_string(first) + "; opening the start scene");
    scenes.load(0);
  }
  scenes.apply_pending();
}

void App::update(double real_dt_s) {
  // Most frames have no service answer waiting; the count is read without the lock.
  if (main_queue_.pending() > 0) main_queue_.run_pending();
  engine_->update(real_dt_s);
}

void App::focus_lost() { data_manager_->OnApplicationFocusLost(); }

void App::shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  // Quitting saves like a focus loss: on a desktop the window can close without one.
  focus_lost();
  // Every scene goes while the context its components use is still alive.
  engine_->shutdown();
  if (prefs_) prefs_->flush();
}

}  // namespace qv
