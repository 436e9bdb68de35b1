#include "app/replay_playback.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/in_memory_services.h"
#include "common/pref_keys.h"
#include "record/data_manager.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "match/match_mode.h"
#include "match/match_screen.h"
#include "match/replay_player.h"
#include "match/replay_recorder.h"
#include "net/dice_controller.h"
#include "net/realtime_match_scene.h"
#include "net/realtime_replay_player.h"
#include "net/replay_room_service.h"
#include "net/room_link.h"
#include "platform/consent.h"
#include "platform/main_thread_queue.h"
#include "platform/messaging.h"
#include "tictactoe/game_controller_online.h"
#include "tictactoe/tictac_replay_player.h"
#include "tictactoe/tictac_scene.h"
#include "common/scenes.h"

namespace qv {

namespace {

// A replay is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kMaxReplayBytes = 1 << 20;
// The seek bar's value must rest this long (host time) before the re-run, so a drag does not re-run every frame.
constexpr double kSeekSettle_s = 0.2;
// A re-run stops here whatever the file says (a match of 100 turns takes a few minutes).
constexpr double kSeekLimit_s = 4 * 3600;

/// Push messaging that never starts: the sandbox hears of no message and keeps no inbox.
class SilentMessaging final : public Messaging {
 public:
  void check_and_fix_dependencies(std::function<void(DependencyCheck)>) override {}
  void subscribe(MessagingHandlers) override {}
};

/// Consent that a playback never needs: no ad is shown in it. Answers through
/// the sandbox's queue, once the sandbox exists.
class NoConsentNeeded final : public Consent {
 public:
  void set_queue(MainThreadQueue* queue) { queue_ = queue; }
  void update_consent_info(const ConsentRequestParameters&,
                           std::function<void(std::optional<std::string> error)> on_done) override {
    if (on_done && queue_) queue_->post([cb = std::move(on_done)] { cb(std::nullopt); });
  }
  bool is_form_available() const override { return false; }
  ConsentStatus status() const override { return ConsentStatus::NotRequired; }
  void load_form(std::function<void(ConsentFormLoad)> on_done) override {
    if (on_done && queue_)
      queue_->post([cb = std::move(on_done)] { cb(ConsentFormLoad{nullptr, "no form in a replay"}); });
  }

 private:
  MainThreadQueue* queue_ = nullptr;
};

std::optional<MatchModeId> match_mode_of(const std::string& mode) {
  if (mode == "offline") return MatchModeId::Offline;
  if (mode == "robot") return MatchModeId::Robot;
  if (mode == "online") return MatchModeId::Online;
  return std::nullopt;
}

}  // namespace

ReplayFileRead ReadReplayFile(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return {std::nullopt, "no such file"};
  if (ec) return {std::nullopt, ec.message()};
  if (!std::filesystem::is_regular_file(status)) return {std::nullopt, "not a file"};
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return {std::nullopt, ec.message()};
  if (size > kMaxReplayBytes) return {std::nullopt, "too large for a replay (" + std::to_string(size) + " bytes)"};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {std::nullopt, "cannot be read"};
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return {std::nullopt, "cannot be read"};
  ReplayParse parsed = ParseReplay(text);
  if (!parsed.replay) return {std::nullopt, parsed.error};
  return {std::move(parsed.replay), {}};
}

ReplayPlayback::ReplayPlayback(Replay replay, ReplayPlaybackOptions options)
    : replay_(std::move(replay)), options_(std::move(options)) {
  const std::optional<MatchModeId> id = match_mode_of(replay_.mode);
  const bool realtime = replay_.mode == "realtime";
  scene_number_ = id ? match_mode(*id).scene_number : (realtime ? scene::kRealtime : scene::kTicTac);

  // Everything the sandbox could write goes to memory; its services are the stand-ins.
  PlatformOverrides o = InMemoryServices();
  if (options_.log) o.log = std::move(options_.log);
  o.messaging = std::make_unique<SilentMessaging>();
  auto consent = std::make_unique<NoConsentNeeded>();
  NoConsentNeeded& consent_ref = *consent;
  o.consent = std::move(consent);
  if (realtime) {
    auto rooms = std::make_unique<ReplayRoomService>(replay_);
    rooms_ = rooms.get();
    o.rooms = std::move(rooms);
  }
  AppOptions a;
  a.resources_dir = options_.resources_dir;
  a.seed = replay_.seed != 0 ? replay_.seed : 1;
  a.start_scene = scene_number_;
  app_ = std::make_unique<App>(std::move(a), std::move(o));
  consent_ref.set_queue(&app_->main_queue());

  Context& ctx = app_->context();
  if (rooms_) rooms_->set_log(&ctx.log());
  ctx.prefs().set_int(keys::kCurrentBoard, replay_.board);
  ctx.prefs().set_int(keys::kCurrentTheme, replay_.theme);
  controls_.speed = [this] { return speed_; };
  controls_.set_speed = [this](int s) { set_speed(s); };
  controls_.seek = [this](int turn) {
    pending_seek_ = turn;
    pending_for_s_ = 0;
  };
  controls_.back_to_menu = [this] { ended_ = true; };
  // The mode's own scene number, built by the mode's own builder, with the playback on top.
  app_->engine().scenes().replace_scene(scene_number_, "Replay", [this](Scene& scene) { build(scene); });
}

ReplayPlayback::~ReplayPlayback() {
  driver_ = nullptr;
  app_->shutdown();
}

void ReplayPlayback::build(Scene& scene) {
  Context& ctx = app_->context();
  Node& root = scene.root();
  if (const std::optional<MatchModeId> id = match_mode_of(replay_.mode)) {
    TurnController& dice = BuildMatchScreen(ctx, scene, match_mode(*id));
    driver_ = &root.add_child("ReplayPlayer").add_component<ReplayPlayer>(dice, replay_);
  } else if (rooms_) {
    rooms_->rewind();  // each copy of the match hears the recording from its start
    DiceController& dice = BuildRealtimeMatchScreen(ctx, scene);
    Node* network = scene.find("Network");
    RoomLink* link = network ? network->get_component<RoomLink>() : nullptr;
    if (!link) {
      ctx.log().error("replay: the realtime screen has no room link");
      ended_ = true;
      return;
    }
    driver_ = &root.add_child("ReplayPlayer").add_component<RealtimeReplayPlayer>(dice, *link, *rooms_, replay_);
  } else {
    BuildTicTacScene(ctx, scene);
    Node* holder = scene.find("GameControllerOnline");
    GameControllerOnline* game = holder ? holder->get_component<GameControllerOnline>() : nullptr;
    if (!game) {
      ctx.log().error("replay: the tic-tac-toe screen has no game controller");
      ended_ = true;
      return;
    }
    driver_ = &holder->add_child("ReplayPlayer").add_component<TicTacReplayPlayer>(ctx, *game, replay_);
  }
  // The screen records its match as every match does; a playback is no match of its own.
  if (Node* n = scene.find("ReplayRecorder"))
    if (ReplayRecorder* recorder = n->get_component<ReplayRecorder>()) recorder->discard();
  BuildReplayOverlay(root, *driver_, controls_);
}

void ReplayPlayback::start() {
  app_->start();
  // The record is made by the start; the match reads it when its first frame starts.
  if (!options_.player_name.empty()) {
    PlayerData& d = app_->context().data_manager().playerData;
    d.name = options_.player_name;
    d.avatar = options_.player_avatar;
    if (rooms_) rooms_->set_local_nickname(options_.player_name);
  }
}

ReplayDriver* ReplayPlayback::driver() {
  return engine().scenes().active_number() == scene_number_ ? driver_ : nullptr;
}

void ReplayPlayback::set_speed(int speed) { speed_ = std::clamp(speed, 1, 4); }

void ReplayPlayback::seek(int turn) {
  pending_seek_.reset();
  SceneManager& scenes = engine().scenes();
  driver_ = nullptr;
  scenes.load(scene_number_);
  scenes.apply_pending();
  double t = 0;
  while (driver_ && !ended_ && driver_->turns_done() < turn && !driver_->played_out() && t < kSeekLimit_s) {
    app_->frame(options_.seek_frame_s);
    t += options_.seek_frame_s;
  }
}

void ReplayPlayback::update(double real_dt_s) {
  if (ended_) return;
  if (pending_seek_ && (pending_for_s_ += real_dt_s) >= kSeekSettle_s) seek(*pending_seek_);
  for (int i = 1; i < speed_ && !ended_; ++i) {
    app_->frame(real_dt_s);
    if (engine().scenes().active_number() != scene_number_) ended_ = true;
  }
  app_->update(real_dt_s);
}

void ReplayPlayback::end_frame() {
  app_->end_frame();
  // The match's own home buttons open the menu through the loading screen: the playback is over.
  if (engine().scenes().active_number() != scene_number_) ended_ = true;
}

}  // namespace qv
