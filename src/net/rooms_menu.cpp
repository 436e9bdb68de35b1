// RoomsMenu: the room operations and the room events. Panels are switched by
// showing and hiding the design's nodes, which are all checked once, when the
// menu starts.
#include "net/rooms_menu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/audio_manager.h"
#include "common/context.h"
#include "common/pref_keys.h"
#include "common/resources.h"
#include "common/scenes.h"
#include "common/ui_kit.h"
#include "engine/assert.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/engine.h"
#include "engine/scene_manager.h"
#include "engine/tween.h"
#include "net/realtime_match_scene.h"
#include "net/room_code.h"
#include "net/room_invite.h"
#include "net/room_lost_panel.h"
#include "record/data_manager.h"

namespace qv {

namespace {
constexpr const char* kNoConnection = "Check internet connection!";
constexpr const char* kNoCoins = "No enough coins!";
constexpr const char* kEmptyCode = "Put Your Room Id";
constexpr const char* kNoRoom = "No Room Exist";
constexpr const char* kCreateGaveUp = "Could not create a room, try again!";
constexpr const char* kIdPrefix = "Id : ";
constexpr const char* kWaitingCaption = "Waiting...";
constexpr const char* kStartInvoke = "PlayRealtimeGame";
constexpr const char* kHideErrorInvoke = "HideNoRoomText";
constexpr const char* kNoPlayerFound = "No player found, try again!";
constexpr const char* kQuickTimeoutInvoke = "QuickMatchTimedOut";
constexpr const char* kQuickClockInvoke = "QuickMatchClock";

void show(Node* n, bool on) { n->set_active(on); }

void set_text(Node* label, std::string_view text) { label->text()->text = std::string(text); }

/// Shows avatar `index` in `dp`; an index that names no picture shows the first.
void show_avatar(Node* dp, std::int64_t index) {
  dp->image()->path = res::avatar(index >= 0 && index < res::kAvatarCount ? static_cast<int>(index) : 0);
  dp->image()->enabled = true;
}

/// The avatar a room player carries ("PicNo"); 0 when it carries none.
std::int32_t avatar_of(const RoomPlayer& p) {
  const auto it = p.properties.find("PicNo");
  const std::int32_t* v = it == p.properties.end() ? nullptr : std::get_if<std::int32_t>(&it->second);
  return v ? *v : 0;
}

// Gives nullptr when the panels were not built; the menu hooks then do nothing.
RoomsMenu* FindRoomsMenu(Node& menu_root) {
  Node* n = menu_root.find("RoomsMenu");
  return n ? n->get_component<RoomsMenu>() : nullptr;
}
}  // namespace

RoomsMenu::~RoomsMenu() {
  // Covers a destruction without on_destroy(), which clears the pointer, so the listener is not
  // removed twice.
  if (listening_to_) listening_to_->remove_listener(this);
}

void RoomsMenu::awake() {
  listening_to_ = ctx_.services.rooms;
  if (listening_to_) listening_to_->add_listener(this);
}

void RoomsMenu::update() {
  // The back key is the connecting panel's back arrow, once per press.
  const bool back = engine().input().back_key_held();
  if (back && !back_was_held_ && (Waiting() || QuickWaiting())) {
    back_press_taken_ = true;
    if (QuickWaiting())
      OnClickQuickMatchBack();
    else
      OnClickConnectingbackbtn();
  }
  if (!back) back_press_taken_ = false;
  back_was_held_ = back;
}

bool RoomsMenu::Waiting() const { return waiting_ && Connectingpanel->active_self(); }

bool RoomsMenu::references_set() const {
  // The builder sets them (the connecting panel's from the search's panel, the
  // menu's home page among them); the room flow then uses them unchecked.
  return all_held({QV_ASSERT(HomePanel, "the menu's home page"), QV_ASSERT(CreateORjoinPanel), QV_ASSERT(JoinPanel),
                   QV_ASSERT(JoinRoomField && JoinRoomField->text_field()), QV_ASSERT(NoRoomText && NoRoomText->text()),
                   QV_ASSERT(Connectingpanel, "the search's connecting panel"), QV_ASSERT(connectingbackbtn),
                   QV_ASSERT(ShowRoomId && ShowRoomId->text()), QV_ASSERT(InviteBtn), QV_ASSERT(RoomiDBase),
                   QV_ASSERT(BetBase), QV_ASSERT(NameConnecting && NameConnecting->text()),
                   QV_ASSERT(OtherplayerName && OtherplayerName->text()), QV_ASSERT(PlayerDP && PlayerDP->image()),
                   QV_ASSERT(OtherPlayerDP && OtherPlayerDP->image()), QV_ASSERT(RedPlayerName), QV_ASSERT(DPLoading),
                   QV_ASSERT(QuickMatchPanel), QV_ASSERT(QuickMatchTime && QuickMatchTime->text())});
}

bool RoomsMenu::StartOrStayOff() {
  if (references_set()) return true;
  // A menu built without the room panels' parts: logged above. The room flow
  // stays off and hears no more room events; the rest of the game goes on.
  if (listening_to_) listening_to_->remove_listener(this);
  listening_to_ = nullptr;
  node().set_active(false);
  return false;
}

void RoomsMenu::on_destroy() {
  if (listening_to_) listening_to_->remove_listener(this);
  listening_to_ = nullptr;
}

RoomService* RoomsMenu::rooms() const { return ctx_.services.rooms; }

bool RoomsMenu::Connected() const { return rooms() && rooms()->is_connected(); }

// Create and join store 1 under this key. With any other value, or none stored, on_joined_room and
// on_player_entered leave the panel alone and start no match.
bool RoomsMenu::GameIsRooms() { return ctx_.prefs().get_int(keys::kGame, 0) == 1; }

// --- connection ------------------------------------------------------------------------

void RoomsMenu::ConnectRooms() {
  RoomService* service = rooms();
  if (!service) return;
  service->set_automatically_sync_scene(true);
  // A device that is already connecting is left to finish: a second attempt would only restart it.
  if (service->state() == ConnectionState::Disconnected) service->connect_using_settings();
}

// --- panels ----------------------------------------------------------------------------

// No row of the design names a sound here; the house rule that buttons click first applies.
void RoomsMenu::OnClickPlaywithFriends() {
  PlaySfx(ctx_, Sfx::Click);
  show(HomePanel, false);
  show(CreateORjoinPanel, true);
}

void RoomsMenu::CloseCreateorjoinpanel() {
  PlaySfx(ctx_, Sfx::Click);
  show(CreateORjoinPanel, false);
  show(HomePanel, true);
}

void RoomsMenu::OpenJoinPanel() {
  PlaySfx(ctx_, Sfx::Click);
  // The create-or-join panel stays shown beneath, which is why CloseJoinPanel has nothing to show
  // again.
  show(JoinPanel, true);
}

void RoomsMenu::CloseJoinPanel() {
  PlaySfx(ctx_, Sfx::Click);
  show(JoinPanel, false);
}

void RoomsMenu::ShowWaitingPanel() {
  show(Connectingpanel, true);
  // The search's opponent label and picture give way to the friend's name and a spinner,
  // so a second room never shows the previous room's friend.
  show(RedPlayerName, false);
  OtherPlayerDP->image()->enabled = false;
  show(DPLoading, true);
  engine().tweens().kill(*DPLoading);
  engine()
      .tweens()
      .to(*DPLoading, TweenProperty::Rotation, -360, 1.0)
      .ease(Ease::Linear)
      .loops(-1, LoopType::Incremental);
  show(OtherplayerName, true);
  set_text(OtherplayerName, kWaitingCaption);
  show_avatar(PlayerDP, ctx_.data_manager().playerData.avatar);
}

// --- create ----------------------------------------------------------------------------

bool RoomsMenu::ConnectedWithCoins() {
  if (!Connected()) {
    ctx_.data_manager().ShowToast(kNoConnection);
    // The menu connects only when it starts: ask again, so a later tap can work.
    ConnectRooms();
    return false;
  }
  if (ctx_.data_manager().playerData.coins < kCoinsNeeded) {
    ctx_.data_manager().ShowToast(kNoCoins);
    return false;
  }
  return true;
}

// Needs a non-null rooms(), so callers pass ConnectedWithCoins() first. It runs before the room is
// requested, so the nickname is set by the time on_joined_room reads it back.
void RoomsMenu::PublishIdentity() {
  const PlayerData& d = ctx_.data_manager().playerData;
  rooms()->set_local_nickname(d.name);
  rooms()->set_local_property("PicNo", RpcValue{static_cast<std::int32_t>(d.avatar)});
}

void RoomsMenu::LeaveKeptRoom() {
  if (!rooms()->in_room()) return;
  // Only a finished match leaves the device there (Home): its slot is not needed again.
  ctx_.log().info("rooms: leaving room " + rooms()->room_name() + ", kept from the last match");
  rooms()->leave_room(false);
}

void RoomsMenu::StopWaiting() {
  waiting_ = false;
  quick_room_ = false;
  create_tries_ = 0;
  engine().cancel_invoke(node(), kStartInvoke);
  show(Connectingpanel, false);
}

void RoomsMenu::OnClickCreateRoomBtn() {
  PlaySfx(ctx_, Sfx::Click);
  if (!ConnectedWithCoins()) return;
  LeaveKeptRoom();
  waiting_ = true;
  show(CreateORjoinPanel, false);
  ShowWaitingPanel();
  show(connectingbackbtn, true);
  PublishIdentity();
  show(ShowRoomId, true);
  ShowRoomId->text()->enabled = true;  // the search disables it
  show(InviteBtn, true);
  show(RoomiDBase, true);
  show(BetBase, false);
  ctx_.prefs().set_int(keys::kGame, 1);
  create_tries_ = 0;
  if (!CreateUnderNewCode()) GiveUpCreate();
}

bool RoomsMenu::CreateUnderNewCode() {
  ++create_tries_;
  const std::string code = DrawRoomCode(engine().random());
  set_text(ShowRoomId, kIdPrefix + code);
  const RoomOptions options{.max_players = kMaxPlayers, .player_ttl_ms = kPlayerTtl_ms};
  if (rooms()->create_room(code, options)) return true;
  ctx_.log().warn("rooms: the service refused to create room " + code + " at once");
  return false;
}

void RoomsMenu::on_create_room_failed(std::int32_t code, std::string_view message) {
  if (create_tries_ == 0 || !waiting_) return;  // not ours any more (the player went back)
  ctx_.log().info("rooms: create failed (" + std::to_string(code) + " " + std::string(message) + "), try " +
                  std::to_string(create_tries_) + " of " + std::to_string(kCreateTries));
  if (create_tries_ < kCreateTries && Connected() && CreateUnderNewCode()) return;
  GiveUpCreate();
}

void RoomsMenu::GiveUpCreate() {
  StopWaiting();
  ctx_.data_manager().ShowToast(kCreateGaveUp);
  show(CreateORjoinPanel, true);
}

// --- invite ----------------------------------------------------------------------------

void RoomsMenu::InviteFriend() {
  PlaySfx(ctx_, Sfx::Click);
  engine().start_routine(node(), ShareRoutine());
}

Routine RoomsMenu::ShareRoutine() {
  co_await end_of_frame();
  if (!ctx_.services.share) co_return;
  const InviteTexts invite = MakeInvite(ShowRoomId->text()->text);
  ctx_.services.share->share_text({invite.subject, invite.title, invite.body, invite.chooser});
}

// --- join ------------------------------------------------------------------------------

void RoomsMenu::OnClickJoinRoomwithId() {
  PlaySfx(ctx_, Sfx::Click);
  if (!ConnectedWithCoins()) return;
  ctx_.prefs().set_int(keys::kGame, 1);
  const std::string code = JoinRoomField->text_field()->text;
  if (code.empty()) {
    ShowError(kEmptyCode);
    return;
  }
  LeaveKeptRoom();
  waiting_ = true;
  ShowWaitingPanel();
  show(connectingbackbtn, true);  // the search hides it; a join can always be gone back from
  PublishIdentity();
  set_text(ShowRoomId, kIdPrefix + code);
  show(InviteBtn, false);
  show(RoomiDBase, true);
  show(BetBase, false);
  create_tries_ = 0;
  // A join refused at once (already in a room) is told like any failed join.
  if (!rooms()->join_room(code)) on_join_room_failed(0, "refused at once");
}

void RoomsMenu::on_join_room_failed(std::int32_t, std::string_view) {
  if (!waiting_) return;  // a join gone back from
  // Back to the join panel beneath, with the typed code: the error shows there.
  StopWaiting();
  ShowError(kNoRoom);
}

void RoomsMenu::ShowError(std::string_view text) {
  set_text(NoRoomText, text);
  show(NoRoomText, true);
  // A second error gets its own full 2 s.
  engine().cancel_invoke(node(), kHideErrorInvoke);
  Node* label = NoRoomText;
  engine().invoke(node(), kHideErrorInvoke, kErrorShown_s, [label] { show(label, false); });
}

// --- back ------------------------------------------------------------------------------

void RoomsMenu::OnClickConnectingbackbtn() {
  PlaySfx(ctx_, Sfx::Click);
  // Even without a connection: the panel must not hold the player.
  StopWaiting();  // a friend who came in this second is not taken along
  show(CreateORjoinPanel, true);
  // A create or join still on its way is left when its answer comes (on_joined_room).
  if (rooms() && rooms()->in_room()) rooms()->leave_room(true);
}

// --- room events -----------------------------------------------------------------------

bool RoomsMenu::ShowBothNames() {
  if (rooms()->player_count() != kMaxPlayers) return false;
  const std::vector<RoomPlayer> players = rooms()->players();
  if (players.size() < 2) return false;
  show(InviteBtn, false);
  set_text(NameConnecting, players[0].nickname);
  set_text(OtherplayerName, players[1].nickname);
  // Each picture beside its name: the friend's replaces the spinner.
  show_avatar(PlayerDP, avatar_of(players[0]));
  show_avatar(OtherPlayerDP, avatar_of(players[1]));
  engine().tweens().kill(*DPLoading);
  show(DPLoading, false);
  return true;
}

void RoomsMenu::on_joined_room() {
  create_tries_ = 0;
  if (quick_waiting_) ShowQuickMatchFound();
  if (!waiting_) {
    // The player went back while this create or join was on its way: out for
    // good, so no slot of this device holds a place in the friend's room.
    ctx_.log().info("rooms: leaving room " + rooms()->room_name() + ", entered after the player went back");
    rooms()->leave_room(false);
    return;
  }
  if (!GameIsRooms()) return;
  set_text(NameConnecting, rooms()->local_player().nickname);
  ShowBothNames();
}

void RoomsMenu::on_player_entered(const RoomPlayer&) {
  if (!waiting_ || !GameIsRooms()) return;
  if (!ShowBothNames()) return;
  engine().cancel_invoke(node(), kStartInvoke);
  engine().invoke(node(), kStartInvoke, kStartDelay_s, [this] { PlayRealtimeGame(); });
}

void RoomsMenu::PlayRealtimeGame() {
  RoomService* service = rooms();
  const std::vector<RoomPlayer> players = service ? service->players() : std::vector<RoomPlayer>{};
  const auto active = std::count_if(players.begin(), players.end(), [](const RoomPlayer& p) { return !p.is_inactive; });
  if (!waiting_ || !service || !service->in_room() || active != kMaxPlayers) {
    ctx_.log().info("rooms: no room of two to start a match in");
    return;
  }
  waiting_ = false;
  quick_room_ = false;
  service->set_room_open(false);
  service->set_room_visible(false);
  starting_match_ = true;  // our own level comes back through on_level_load
  service->load_level(kRealtimeSceneName);
}

void RoomsMenu::on_level_load(std::string_view scene_name) {
  // The room's level is the other device's word: it starts a match (and takes the
  // stake) only on a device on its way into one, and only the match's scene. A device
  // kept in its old room after a match, back on the menu, is not pulled into another.
  const bool expected = waiting_ || starting_match_;
  starting_match_ = false;
  if (!expected || scene_name != kRealtimeSceneName) {
    ctx_.log().warn("rooms: ignored the room's level \"" + std::string(scene_name) + "\"" +
                    (expected ? ": not the match's scene" : ": this device is not on its way into a match"));
    return;
  }
  // The other device's first calls may come before the level's scene is up: they
  // wait in the room service until the match's link takes them.
  rooms()->set_message_queue_running(false);
  if (!ctx_.engine.scenes().load(scene_name)) {
    ctx_.log().warn("rooms: the room's level \"" + std::string(scene_name) + "\" is no scene of this game");
    rooms()->set_message_queue_running(true);
  }
}

void RoomsMenu::on_left_room(RoomExit why) {
  if (why == RoomExit::Left || !Waiting()) return;  // our own leave, or a room kept from a match
  ctx_.data_manager().ShowToast(RoomLostLine(why));
  StopWaiting();
  show(CreateORjoinPanel, true);
}

void RoomsMenu::on_disconnected(std::string_view) {
  if (!Waiting()) return;
  ctx_.data_manager().ShowToast(kNoConnection);
  StopWaiting();
  show(CreateORjoinPanel, true);
}

void RoomsMenu::on_player_left(const RoomPlayer& player) {
  if (!Waiting() || player.is_local) return;
  if (quick_room_ && !player.is_inactive) {
    ctx_.log().info("rooms: the quick-match partner left before the match; waiting for another");
    const double started_s = quick_started_s_;
    StopWaiting();
    rooms()->leave_room(false);
    StartQuickWait(started_s);
    return;
  }
  // The friend is gone (or has dropped out): no match starts with them; wait for another.
  engine().cancel_invoke(node(), kStartInvoke);
  set_text(NameConnecting, rooms()->local_player().nickname);
  set_text(OtherplayerName, kWaitingCaption);
  show(InviteBtn, rooms()->is_master_client());
}

// --- quick match -----------------------------------------------------------------------

bool RoomsMenu::QuickWaiting() const { return quick_waiting_ && QuickMatchPanel->active_self(); }

void RoomsMenu::OnClickQuickMatch() {
  PlaySfx(ctx_, Sfx::Click);
  if (!ConnectedWithCoins()) return;
  LeaveKeptRoom();
  PublishIdentity();
  ctx_.prefs().set_int(keys::kGame, 1);
  StartQuickWait(engine().clock().now_s());
}

void RoomsMenu::StartQuickWait(double started_s) {
  const RoomOptions options{.max_players = kMaxPlayers, .player_ttl_ms = kPlayerTtl_ms};
  if (!rooms()->join_queue(options)) {
    ctx_.log().warn("rooms: the service refused the quick-match queue at once");
    ctx_.data_manager().ShowToast(kNoConnection);
    show(CreateORjoinPanel, true);
    return;
  }
  quick_waiting_ = true;
  quick_started_s_ = started_s;
  show(CreateORjoinPanel, false);
  show(QuickMatchPanel, true);
  ShowTimeWaited();
  const double waited_s = engine().clock().now_s() - started_s;
  const double next_tick_s = 1.0 - (waited_s - static_cast<double>(static_cast<int>(waited_s)));
  engine().invoke_repeating(node(), kQuickClockInvoke, next_tick_s, 1.0, [this] { ShowTimeWaited(); });
  // The wait is the game's: the queue would keep the player as long as it likes.
  engine().invoke(node(), kQuickTimeoutInvoke, std::max(0.0, kQuickMatchWait_s - waited_s), [this] {
    ctx_.log().info("rooms: no quick-match partner in " + std::to_string(static_cast<int>(kQuickMatchWait_s)) + " s");
    StopQuickMatch();
    if (rooms()) rooms()->leave_queue();
    ctx_.data_manager().ShowToast(kNoPlayerFound);
    show(CreateORjoinPanel, true);
  });
}

void RoomsMenu::ShowTimeWaited() {
  // The clock's ticks fall on whole seconds of the wait, give or take the sums of frame
  // times: a millisecond of slack keeps 2.9999 s from reading "0:02".
  constexpr double kSlack_s = 0.001;
  const int s = static_cast<int>(engine().clock().now_s() - quick_started_s_ + kSlack_s);
  const std::string seconds = std::to_string(s % 60);
  set_text(QuickMatchTime, std::to_string(s / 60) + ":" + (seconds.size() < 2 ? "0" : "") + seconds);
}

void RoomsMenu::StopQuickMatch() {
  quick_waiting_ = false;
  engine().cancel_invoke(node(), kQuickTimeoutInvoke);
  engine().cancel_invoke(node(), kQuickClockInvoke);
  show(QuickMatchPanel, false);
}

void RoomsMenu::OnClickQuickMatchBack() {
  PlaySfx(ctx_, Sfx::Click);
  // Nothing was taken: leaving the queue is all there is to undo.
  StopQuickMatch();
  if (rooms()) rooms()->leave_queue();
  show(CreateORjoinPanel, true);
}

void RoomsMenu::on_queue_failed(std::int32_t code, std::string_view message) {
  if (!quick_waiting_) return;
  ctx_.log().info("rooms: quick match failed (" + std::to_string(code) + " " + std::string(message) + ")");
  StopQuickMatch();
  ctx_.data_manager().ShowToast(code < 0 ? kNoConnection : kNoPlayerFound);
  show(CreateORjoinPanel, true);
}

void RoomsMenu::ShowQuickMatchFound() {
  StopQuickMatch();
  quick_room_ = true;
  // From here it is a friends' room: the connecting panel, both names, the match.
  waiting_ = true;
  ShowWaitingPanel();
  show(connectingbackbtn, true);
  show(RoomiDBase, false);
  show(InviteBtn, false);
  show(BetBase, false);
}

// --- hooks -----------------------------------------------------------------------------

void InstallRooms(Context& ctx) {
  MenuExtensions& menu = ctx.menu;
  menu.build_menu_panels.push_back([](Context& c, Node& root) { BuildRoomsMenu(c, root); });
  menu.connect_rooms.push_back([](Context&, Node& root) {
    if (RoomsMenu* rooms = FindRoomsMenu(root)) {
      if (rooms->StartOrStayOff()) rooms->ConnectRooms();
    }
  });
  // A room flow switched off by its failed check takes no more calls.
  menu.takes_back_key = [](Context&, Node& root) {
    const RoomsMenu* rooms = FindRoomsMenu(root);
    return rooms && rooms->node().active_self() && rooms->TakesBackKey();
  };
  menu.entering_match.push_back([](Context&, Node& root) {
    const RoomsMenu* rooms = FindRoomsMenu(root);
    return rooms && rooms->node().active_self() && rooms->EnteringMatch();
  });
  menu.open_rooms = [](Context&, Node& root) {
    if (RoomsMenu* rooms = FindRoomsMenu(root); rooms && rooms->node().active_self()) rooms->OnClickPlaywithFriends();
  };
}

}  // namespace qv
