// The room service of a realtime replay's playback: a room of two that never
// touches a network and plays the calls the recording device received, in
// their order, with the recorded arguments.
//
// The other device's calls ("peer") are handed to the listeners when the
// playback says their time has come (pump). This device's own calls ("here")
// ran inside its own sends, so they run inside them again: when the copy of
// the match sends a call that runs here (to all, or to the master from the
// master), the next recorded own call runs instead — same object and method,
// the recorded arguments — after every peer call recorded before it. A call
// that runs only on the other device is dropped: its answers are in the
// recording. What the copy sends that the recording does not have next is
// logged and not run, so the copy only ever moves as the recorded match did.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "match/replay.h"
#include "platform/log.h"
#include "platform/room_listeners.h"
#include "platform/room_service.h"

namespace qv {

class ReplayRoomService final : public RoomService {
 public:
  explicit ReplayRoomService(const Replay& replay);

  /// Where the warnings go (the sandbox's log, once it exists); none: not logged.
  void set_log(Log* log) { log_ = log; }
  /// Starts the recording again from its first call (a new copy of the match).
  void rewind();

  /// Hands over the peer calls due by `elapsed_s` (game time since the match
  /// began) whose own calls before them have run.
  void pump(double elapsed_s);
  /// The next own call not yet run, or nullptr.
  const ReplayCall* next_own() const;
  /// The earliest call not yet run, own or peer, or nullptr.
  const ReplayCall* next_call() const { return next_ < calls_.size() ? &calls_[next_] : nullptr; }
  /// True once every recorded call has run.
  bool played_out() const { return next_ >= calls_.size(); }
  /// Whether the recording device was the room's master client (yellow).
  bool master() const { return master_; }

  void add_listener(RoomListener* listener) override { listeners_.add(listener); }
  void remove_listener(RoomListener* listener) override { listeners_.remove(listener); }
  void connect_using_settings() override {}
  void disconnect() override {}
  ConnectionState state() const override { return ConnectionState::InRoom; }
  void set_automatically_sync_scene(bool) override {}
  void set_message_queue_running(bool) override {}  // the recording's calls come when they are due
  void set_local_nickname(std::string_view nickname) override { local_.nickname = nickname; }
  void set_local_property(std::string_view key, RpcValue value) override {
    local_.properties[std::string(key)] = value;
  }
  RoomPlayer local_player() const override { return local_; }
  bool create_room(std::string_view, const RoomOptions&) override { return false; }
  bool join_room(std::string_view) override { return false; }
  bool leave_room(bool) override { return false; }
  std::string room_name() const override { return "replay"; }
  std::vector<RoomPlayer> players() const override;
  std::int32_t player_count() const override { return 2; }
  bool is_master_client() const override { return master_; }
  void set_room_open(bool) override {}
  void set_room_visible(bool) override {}
  void load_level(std::string_view) override {}
  void send_remote_call(std::string_view object_id, std::string_view method, RoomTarget target,
                        RpcArgs args = {}) override;

 private:
  /// Runs recorded call `index` on every listener and moves past it.
  void run(std::size_t index);

  Log* log_ = nullptr;
  std::vector<ReplayCall> calls_;
  std::size_t next_ = 0;  ///< every call before it has run (a nested own call may have run past it)
  std::vector<bool> ran_;
  bool master_ = true;
  RoomPlayer local_;
  RoomPlayer other_;
  RoomListenerList listeners_;
  bool warned_ = false;
};

}  // namespace qv
