// ScriptedRoomService: a room service a test drives by hand. It records every
// request the game makes (in one ordered list of short lines, so a test can
// check what came before what) and lets the test fire the events a real
// service would send: joined (as creator or as joiner), another player
// entered, join or create failed. A master's `load_level` reaches its own
// listeners at once and, when two services are paired, the peer's too, as
// automatic scene sync does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/room_listeners.h"
#include "platform/room_service.h"

namespace qv::test {

class ScriptedRoomService final : public RoomService {
 public:
  ScriptedRoomService() { local_.is_local = true; }

  // --- what the test sets ------------------------------------------------------------
  ConnectionState connection = ConnectionState::Connected;
  bool refuse_requests = false;         ///< create_room / join_room answer false at once
  ScriptedRoomService* peer = nullptr;  ///< the other device, for level loads

  // --- what the game asked, in order ---------------------------------------------------
  /// "sync:1", "connect", "nickname:NAME", "prop:PicNo=3", "create:CODE", "join:CODE",
  /// "leave:inactive" / "leave:for-good", "open:0", "visible:0", "load:SCENE".
  std::vector<std::string> calls;
  std::vector<std::string> created;  ///< room names asked for by create_room
  std::vector<RoomOptions> create_options;
  std::vector<std::string> joined;  ///< room names asked for by join_room
  bool has_call(std::string_view call) const;
  /// Index of the first call equal to `call`, or -1.
  int index_of(std::string_view call) const;
  /// Index of the last call that starts with `prefix`, or -1.
  int last_index_starting(std::string_view prefix) const;

  // --- events the test fires (between frames, as a real service delivers) -------------
  /// The create went through: the local player alone in the room, master.
  void enter_as_creator();
  /// The join went through: `creator` first, the local player second.
  void enter_as_joiner(std::string_view creator);
  /// Another player came in after the local one.
  void player_enters(std::string_view nickname);
  void fail_join(std::int32_t code, std::string_view message);
  void fail_create(std::int32_t code, std::string_view message);
  void level_loads(std::string_view scene);
  std::size_t listener_count() const { return listener_count_; }

  // --- RoomService -----------------------------------------------------------------------
  void add_listener(RoomListener* listener) override;
  void remove_listener(RoomListener* listener) override;
  void connect_using_settings() override;
  void disconnect() override { connection = ConnectionState::Disconnected; }
  ConnectionState state() const override { return connection; }
  void set_automatically_sync_scene(bool on) override;
  void set_message_queue_running(bool on) override;
  void set_local_nickname(std::string_view nickname) override;
  void set_local_property(std::string_view key, RpcValue value) override;
  RoomPlayer local_player() const override { return local_; }
  bool create_room(std::string_view name, const RoomOptions& options) override;
  bool join_room(std::string_view name) override;
  bool leave_room(bool become_inactive) override;
  std::string room_name() const override { return room_; }
  std::vector<RoomPlayer> players() const override { return players_; }
  std::int32_t player_count() const override { return static_cast<std::int32_t>(players_.size()); }
  bool is_master_client() const override { return master_; }
  void set_room_open(bool open) override;
  void set_room_visible(bool visible) override;
  void load_level(std::string_view scene_name) override;
  void send_remote_call(std::string_view, std::string_view, RoomTarget, RpcArgs) override {}

 private:
  RoomPlayer player(std::string_view nickname, std::int32_t actor, bool local) const;

  RoomListenerList listeners_;
  std::size_t listener_count_ = 0;
  RoomPlayer local_;
  std::vector<RoomPlayer> players_;
  std::string room_;
  std::string pending_room_;
  bool master_ = false;
};

}  // namespace qv::test
