/*
 * Stands in for the room service on one device without a network: what the game asks for is
 * written to the call log in order, and the test then plays the answers by hand. An accepted
 * create or join only remembers the room name and waits; an enter_as or fail call decides how it
 * ends. State is changed before the listeners hear of it, so a callback reads the new state and
 * may ask again at once. Two services can be linked through peer, which passes a level load on to
 * the other device.
 */
#include "net/scripted_rooms.h"

#include <variant>

namespace qv::test {

bool ScriptedRoomService::has_call(std::string_view call) const { return index_of(call) >= 0; }

// Gives the first match, or -1 when the call was never made.
int ScriptedRoomService::index_of(std::string_view call) const {
  for (std::size_t i = 0; i < calls.size(); ++i)
    if (calls[i] == call) return static_cast<int>(i);
  return -1;
}

int ScriptedRoomService::last_index_starting(std::string_view prefix) const {
  // Counts down with an unsigned index: the test comes before the decrement takes effect in the
  // body, so the last pass has i at 0 and an empty log gives no pass at all.
  for (std::size_t i = calls.size(); i-- > 0;)
    if (std::string_view(calls[i]).substr(0, prefix.size()) == prefix) return static_cast<int>(i);
  return -1;
}

// The local player starts from local_, so the properties published earlier come along; another
// player has a name and number only.
RoomPlayer ScriptedRoomService::player(std::string_view nickname, std::int32_t actor, bool local) const {
  RoomPlayer p = local ? local_ : RoomPlayer{};
  p.nickname = std::string(nickname);
  p.actor_number = actor;
  p.is_local = local;
  return p;
}

void ScriptedRoomService::enter_as_creator() {
  room_ = pending_room_;
  master_ = true;
  players_ = {player(local_.nickname, 1, true)};
  players_[0].is_master_client = true;
  connection = ConnectionState::InRoom;
  listeners_.notify([](RoomListener& l) { l.on_joined_room(); });
}

void ScriptedRoomService::enter_as_joiner(std::string_view creator) {
  room_ = pending_room_;
  master_ = false;
  players_ = {player(creator, 1, false), player(local_.nickname, 2, true)};
  players_[0].is_master_client = true;
  connection = ConnectionState::InRoom;
  listeners_.notify([](RoomListener& l) { l.on_joined_room(); });
}

void ScriptedRoomService::player_enters(std::string_view nickname) {
  // The next number is the player count plus one: with the creator alone in the room, the friend
  // becomes actor 2.
  players_.push_back(player(nickname, static_cast<std::int32_t>(players_.size()) + 1, false));
  // A copy, because a listener may leave the room during the notice, and leave_room clears the
  // list the reference would point into.
  const RoomPlayer entered = players_.back();
  listeners_.notify([&entered](RoomListener& l) { l.on_player_entered(entered); });
}

void ScriptedRoomService::fail_join(std::int32_t code, std::string_view message) {
  connection = ConnectionState::Connected;
  listeners_.notify([code, message](RoomListener& l) { l.on_join_room_failed(code, message); });
}

void ScriptedRoomService::fail_create(std::int32_t code, std::string_view message) {
  // Set before the notice, since the menu asks for its next room from inside the callback and
  // create_room looks at the state.
  connection = ConnectionState::Connected;
  listeners_.notify([code, message](RoomListener& l) { l.on_create_room_failed(code, message); });
}

void ScriptedRoomService::level_loads(std::string_view scene) {
  listeners_.notify([scene](RoomListener& l) { l.on_level_load(scene); });
}

void ScriptedRoomService::add_listener(RoomListener* listener) {
  listeners_.add(listener);
  // Counted apart from the list, so a listener added twice shows as 2.
  ++listener_count_;
}

void ScriptedRoomService::remove_listener(RoomListener* listener) {
  listeners_.remove(listener);
  if (listener_count_ > 0) --listener_count_;
}

void ScriptedRoomService::connect_using_settings() {
  calls.emplace_back("connect");
  // Stops at Connecting and notifies nobody; a test that needs a connection sets the state itself.
  connection = ConnectionState::Connecting;
}

void ScriptedRoomService::set_automatically_sync_scene(bool on) { calls.push_back(on ? "sync:1" : "sync:0"); }
void ScriptedRoomService::set_message_queue_running(bool on) { calls.push_back(on ? "queue:1" : "queue:0"); }

void ScriptedRoomService::set_local_nickname(std::string_view nickname) {
  local_.nickname = std::string(nickname);
  calls.push_back("nickname:" + std::string(nickname));
}

void ScriptedRoomService::set_local_property(std::string_view key, RpcValue value) {
  std::string shown = "?";
  // Must be read before the value is moved into the properties below. Other types are logged as
  // "?".
  if (const auto* i = std::get_if<std::int32_t>(&value)) shown = std::to_string(*i);
  local_.properties[std::string(key)] = std::move(value);
  calls.push_back("prop:" + std::string(key) + "=" + shown);
}

bool ScriptedRoomService::create_room(std::string_view name, const RoomOptions& options) {
  // Logged and recorded before the refusal check, so the tests can also count requests that were
  // turned down.
  calls.push_back("create:" + std::string(name));
  created.emplace_back(name);
  create_options.push_back(options);
  if (refuse_requests || !is_connected() || in_room()) return false;
  pending_room_ = std::string(name);
  connection = ConnectionState::JoiningRoom;
  return true;
}

bool ScriptedRoomService::join_room(std::string_view name) {
  calls.push_back("join:" + std::string(name));
  joined.emplace_back(name);
  if (refuse_requests || !is_connected() || in_room()) return false;
  pending_room_ = std::string(name);
  connection = ConnectionState::JoiningRoom;
  return true;
}

bool ScriptedRoomService::leave_room(bool become_inactive) {
  calls.push_back(become_inactive ? "leave:inactive" : "leave:for-good");
  // Outside a room the call is still logged, but nothing changes and no listener is told.
  if (!in_room()) return false;
  players_.clear();
  room_.clear();
  master_ = false;
  connection = ConnectionState::Connected;
  listeners_.notify([](RoomListener& l) { l.on_left_room(RoomExit::Left); });
  return true;
}

void ScriptedRoomService::set_room_open(bool open) { calls.push_back(open ? "open:1" : "open:0"); }
void ScriptedRoomService::set_room_visible(bool visible) { calls.push_back(visible ? "visible:1" : "visible:0"); }

void ScriptedRoomService::load_level(std::string_view scene_name) {
  calls.push_back("load:" + std::string(scene_name));
  // Only the master in a room starts a load; from anyone else the request leaves just its log
  // entry.
  if (!master_ || !in_room()) return;
  level_loads(scene_name);
  // Goes straight to the peer's listeners, so the peer's own log gets no "load:" entry. A peer
  // that is not in a room hears nothing.
  if (peer && peer->in_room()) peer->level_loads(scene_name);
}

}  // namespace qv::test
