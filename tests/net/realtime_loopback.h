// A two-device room in one process, for the realtime tests until the real
// room client's in-process transport is merged. It keeps the rules at the top
// of platform/room_service.h: calls to all run on the sender at once, inside
// send_remote_call; to the master client at once when the sender is the
// master; every other delivery arrives `latency_s` of virtual time later, in
// order per sender, through the receiver's MainThreadQueue (between frames).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/main_thread_queue.h"
#include "platform/room_listeners.h"
#include "platform/room_service.h"

namespace qv::test {

class LoopbackRoom;

class LoopbackDevice final : public RoomService {
 public:
  LoopbackDevice(LoopbackRoom& room, int index) : room_(room), index_(index) {}

  /// Where received calls and events are posted (the App's queue).
  void bind(MainThreadQueue& queue) { queue_ = &queue; }
  /// Method names of the calls this device's listeners ran, in order.
  std::vector<std::string> ran;

  void add_listener(RoomListener* l) override { listeners_.add(l); }
  void remove_listener(RoomListener* l) override { listeners_.remove(l); }
  void connect_using_settings() override {}
  void disconnect() override {}
  ConnectionState state() const override { return left_ ? ConnectionState::Connected : ConnectionState::InRoom; }
  void set_automatically_sync_scene(bool) override {}
  void set_local_nickname(std::string_view n) override { me_.nickname = n; }
  void set_local_property(std::string_view k, RpcValue v) override {
    me_.properties.insert_or_assign(std::string(k), v);
  }
  RoomPlayer local_player() const override;
  bool create_room(std::string_view, const RoomOptions&) override { return false; }
  bool join_room(std::string_view) override { return false; }
  bool leave_room(bool become_inactive) override;
  std::string room_name() const override { return left_ ? "" : "1234567"; }
  std::vector<RoomPlayer> players() const override;
  std::int32_t player_count() const override { return left_ ? 0 : 2; }
  bool is_master_client() const override { return !left_ && index_ == 0; }
  void set_room_open(bool) override {}
  void set_room_visible(bool) override {}
  void load_level(std::string_view) override {}
  void send_remote_call(std::string_view object_id, std::string_view method, RoomTarget target, RpcArgs args) override;

  /// Runs `call` in this device's listeners now (a delivery, or a forged call).
  void run(const RemoteCall& call);
  /// Posts `deliver` to this device's main-thread queue.
  void post(MainThreadQueue::Task task);
  RpcSender sender() const { return {index_ + 1, me_.nickname, me_.user_id}; }
  int index() const { return index_; }
  bool left() const { return left_; }

 private:
  friend class LoopbackRoom;
  LoopbackRoom& room_;
  int index_;
  RoomPlayer me_;
  RoomListenerList listeners_;
  MainThreadQueue* queue_ = nullptr;
  bool left_ = false;
};

class LoopbackRoom {
 public:
  LoopbackRoom() = default;
  LoopbackRoom(const LoopbackRoom&) = delete;
  LoopbackRoom& operator=(const LoopbackRoom&) = delete;
  LoopbackDevice& device(int i) { return i == 0 ? master_ : other_; }

  double latency_s = 0.06;  ///< one-way delay of a call between the devices
  /// When set, the delay of each call instead (sender's index and the call); a
  /// call never overtakes an earlier one of the same sender.
  std::function<double(int from, const RemoteCall& call)> latency_of;

  /// Moves virtual time on and posts the calls that have arrived.
  void advance(double dt_s);
  /// Sends `call` from device `from` to the other one, as the service would.
  void carry(int from, RemoteCall call);

 private:
  struct InFlight {
    int to = 0;
    double due_s = 0;
    RemoteCall call;
  };
  LoopbackDevice master_{*this, 0};
  LoopbackDevice other_{*this, 1};
  std::deque<InFlight> in_flight_;  ///< in send order
  double now_s_ = 0;
};

}  // namespace qv::test
