// The realtime room service: the connection, rooms of at most a few players,
// remote calls between the copies of a match, and scene loading for a whole room.
//
// Rules the realtime match relies on (an implementation must keep them):
// - Events and received calls are posted to the MainThreadQueue the service was
//   given and reach every registered RoomListener on the main thread, between frames.
// - A remote call to `All` runs on the sending device at once, inside
//   `send_remote_call`, before it returns; a call to `MasterClient` does the same
//   when the sender is the master client (and goes nowhere else). Everywhere else
//   it runs on arrival. `DeliveryOf` below is that rule.
// - Calls from one sender arrive reliably and in the order sent.
// - With automatic scene sync on, a `load_level` by the master client reaches
//   `on_level_load` on every device of the room (the master's at once), and a
//   device that joins later is told the room's level when it joins.
// - The player list is in the order the players entered the room (actor numbers
//   rise with entry); the first player is the creator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rpc_value.h"

namespace qv {

enum class ConnectionState {
  Disconnected,
  Connecting,
  Connected,    ///< connected to the service, not in a room
  JoiningRoom,  ///< a create or join is in progress
  InRoom,
  LeavingRoom,
  Queued,  ///< waiting in the quick-match queue for a stranger
};

enum class RoomTarget {
  All,           ///< every device, the sender's at once
  Others,        ///< every device but the sender's
  MasterClient,  ///< the master client only (the sender's at once if it is the master)
};

/// Where a call to `target` runs, seen from the sending device (`sender_is_master`:
/// it is the room's master client). Every implementation of RoomService keeps this.
struct CallDelivery {
  bool runs_on_sender = false;  ///< at once, inside `send_remote_call`
  bool goes_out = false;        ///< to the other devices of the room, on arrival
};
inline CallDelivery DeliveryOf(RoomTarget target, bool sender_is_master) {
  const bool to_self_as_master = target == RoomTarget::MasterClient && sender_is_master;
  return {.runs_on_sender = target == RoomTarget::All || to_self_as_master, .goes_out = !to_self_as_master};
}

/// What an implementation connects with: the build's settings, not the game logic's.
struct RoomServiceSettings {
  std::string server_address;  ///< e.g. "ws://127.0.0.1:7350" for quorvane-server
  std::string app_version;     ///< only devices of one version meet in rooms
  std::string user_id;         ///< this device's stable id; empty: the service assigns one
};

/// Options of a room made by `create_room`.
struct RoomOptions {
  std::int32_t max_players = 0;    ///< 0: the service's limit
  std::int32_t player_ttl_ms = 0;  ///< how long a player who dropped out keeps the slot
  bool is_open = true;             ///< others may join
  bool is_visible = true;          ///< listed in the lobby
};

/// Why the local player is no longer in the room.
enum class RoomExit {
  Left,         ///< the game asked to leave (or to disconnect)
  TakenOut,     ///< the server took this device out of the room
  ServerGone,   ///< the server could not be reached again while the slot was kept
  SlotExpired,  ///< back at the server, it no longer held the slot (its time-to-live ran out, or the room is gone)
};

/// A player of the current room.
struct RoomPlayer {
  std::int32_t actor_number = 0;  ///< unique in the room, rises with entry; 0 outside a room
  std::string nickname;
  std::string user_id;
  RoomProperties properties;
  bool is_local = false;
  bool is_master_client = false;
  bool is_inactive = false;  ///< dropped out, slot kept for the player time-to-live
};

/// Who sent a received call.
struct RpcSender {
  std::int32_t actor_number = 0;
  std::string nickname;
  std::string user_id;
};

/// One received remote call, addressed to a networked object that both devices
/// name alike ("Dice", "YellowPin", "TextChat").
struct RemoteCall {
  std::string object_id;
  std::string method;  ///< "DiceRollMethod", "Chat", ...
  RpcArgs args;
  std::optional<RpcSender> sender;  ///< missing when the service could not tell
};

/// Receives room events. Every handler does nothing unless overridden.
class RoomListener {
 public:
  virtual ~RoomListener() = default;
  virtual void on_connected() {}
  /// The connection ended or could not be made; `cause` is for the log.
  virtual void on_disconnected(std::string_view /*cause*/) {}
  /// The local player is in a room (after a create or a join).
  virtual void on_joined_room() {}
  virtual void on_create_room_failed(std::int32_t /*code*/, std::string_view /*message*/) {}
  /// No such room, room full, room closed, or any other refusal.
  virtual void on_join_room_failed(std::int32_t /*code*/, std::string_view /*message*/) {}
  /// The local player has left the room: asked for, or not (`why`).
  virtual void on_left_room(RoomExit /*why*/) {}
  virtual void on_player_entered(const RoomPlayer& /*player*/) {}
  /// A remote player left for good or became inactive (see `is_inactive`).
  virtual void on_player_left(const RoomPlayer& /*player*/) {}
  virtual void on_master_client_switched(const RoomPlayer& /*new_master*/) {}
  virtual void on_player_properties_changed(const RoomPlayer& /*player*/) {}
  virtual void on_remote_call(const RemoteCall& /*call*/) {}
  /// The room's level is `scene_name`: the game loads that scene.
  virtual void on_level_load(std::string_view /*scene_name*/) {}
  /// The local player waits in the quick-match queue (said once per `join_queue`).
  virtual void on_queued() {}
  /// The quick-match queue refused the player or the connection was lost while it waited.
  virtual void on_queue_failed(std::int32_t /*code*/, std::string_view /*message*/) {}
};

class RoomService {
 public:
  virtual ~RoomService() = default;

  /// Registers a listener (not owned; remove it before it dies). Adding or removing
  /// listeners from inside a handler is allowed.
  virtual void add_listener(RoomListener* listener) = 0;
  virtual void remove_listener(RoomListener* listener) = 0;

  /// Connects with the RoomServiceSettings the implementation was built with;
  /// `on_connected` or `on_disconnected` follows.
  virtual void connect_using_settings() = 0;
  virtual void disconnect() = 0;
  virtual ConnectionState state() const = 0;
  /// Connected to the service, in a room or not.
  bool is_connected() const {
    const ConnectionState s = state();
    return s != ConnectionState::Disconnected && s != ConnectionState::Connecting;
  }
  bool in_room() const { return state() == ConnectionState::InRoom; }
  /// In a room whose connection dropped, trying to get back in (still `in_room()`).
  virtual bool is_reconnecting() const { return false; }

  /// With sync on, the master client's `load_level` loads the scene on every device.
  virtual void set_automatically_sync_scene(bool on) = 0;
  /// While off, received remote calls wait, in order, instead of reaching the
  /// listeners; switching it on hands them over first. The game switches it off
  /// while it loads the room's level, so that what the other device sends as soon
  /// as its match runs is not lost before this device's match can take it. On at
  /// the start; calls that waited for a room this device is no longer in are dropped.
  virtual void set_message_queue_running(bool on) = 0;

  /// The local player's identity; kept across rooms and sent when a room is entered.
  virtual void set_local_nickname(std::string_view nickname) = 0;
  virtual void set_local_property(std::string_view key, RpcValue value) = 0;
  virtual RoomPlayer local_player() const = 0;

  /// Creates and enters room `name`. False (logged) when not connected or already in
  /// a room; otherwise `on_joined_room` or `on_create_room_failed` follows.
  virtual bool create_room(std::string_view name, const RoomOptions& options) = 0;
  /// Enters room `name`; `on_joined_room` or `on_join_room_failed` follows. False as above.
  virtual bool join_room(std::string_view name) = 0;
  /// Leaves the current room; `become_inactive` keeps the slot for the player
  /// time-to-live. `on_left_room` follows. False when not in a room.
  virtual bool leave_room(bool become_inactive) = 0;

  /// Quick match: waits for a stranger of the same app version. `on_queued` follows,
  /// then, once paired, `on_joined_room` in a room of two as after a create (the one
  /// who waited) or a join; or `on_queue_failed`. False (logged) when not connected,
  /// in or entering a room, or when the service has no queue.
  virtual bool join_queue(const RoomOptions& /*options*/) { return false; }
  /// Leaves the queue; nothing follows. False when not queued.
  virtual bool leave_queue() { return false; }

  /// The current room ("" / empty / 0 / false outside a room).
  virtual std::string room_name() const = 0;
  virtual std::vector<RoomPlayer> players() const = 0;  ///< in entry order, inactive ones flagged
  virtual std::int32_t player_count() const = 0;
  virtual bool is_master_client() const = 0;
  /// Master client only: closed rooms take no joins, hidden rooms are not listed.
  virtual void set_room_open(bool open) = 0;
  virtual void set_room_visible(bool visible) = 0;
  /// Master client only: makes `scene_name` the room's level (see the rules above).
  virtual void load_level(std::string_view scene_name) = 0;

  /// Sends `method(args)` to `object_id` on the `target` devices. Dropped (logged)
  /// outside a room.
  virtual void send_remote_call(std::string_view object_id, std::string_view method, RoomTarget target,
                                RpcArgs args = {}) = 0;
};

}  // namespace qv
