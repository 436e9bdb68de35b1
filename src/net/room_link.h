// The match scene's one door to the room service: it sends the remote calls of
// the scene's networked objects to the target the match catalogue gives them,
// and hands every received call, once the catalogue has passed it, to the
// object it is addressed to. It keeps the scene's CallCounts.
//
// It also tells a handler where a call comes from. Calls to all (and to the
// master client from the master) run on the sender inside the send; the link
// counts its own sends, so a call that runs inside one is this device's and
// every other call is the other device's, whatever sender the service stamps.
//
// Calls that arrive before the scene has started (the other device may load
// first) wait and are handed over, in order, when it starts; those that came
// while the level was still loading waited in the room service (the rooms menu
// switches its message queue off for the load, the link on again).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "net/call_counts.h"
#include "platform/room_service.h"

namespace qv {

class Context;

/// A networked object of the match scene.
class NetworkedObject {
 public:
  /// A call addressed to this object, already checked against the catalogue.
  /// `from_here`: it runs inside this device's own send.
  virtual void handle_call(const RemoteCall& call, bool from_here) = 0;

 protected:
  ~NetworkedObject() = default;
};

class RoomLink : public Component, private RoomListener {
 public:
  explicit RoomLink(Context& ctx);

  void awake() override;
  void start() override;
  void on_destroy() override;

  /// Hands calls to `object_id` to `object` (not owned; it lives in the same scene).
  void attach(std::string_view object_id, NetworkedObject& object);

  /// Sends `method(args)` to `object_id` on the devices the catalogue names; calls
  /// to all (and to the master from the master) run here before this returns. A
  /// call the catalogue does not have, with other arguments, or whose target
  /// follows a side, is a programmer's error: reported and not sent.
  void send(std::string_view object_id, std::string_view method, RpcArgs args = {});
  /// The same for the calls whose target follows a side (`yellow_side`: the side
  /// to move for PinBlinkerOn, the climbing side for AddGem).
  void send_for_side(std::string_view object_id, std::string_view method, bool yellow_side, RpcArgs args = {});
  /// A call of a recording played back to all, as it ran on the recording device.
  /// The recording is a file, not this program: the receiving side checks it.
  void send_recorded(std::string_view object_id, std::string_view method, RpcArgs args);

  /// Logs a call the rules cannot produce here, counts it, and forgets it.
  void drop(const RemoteCall& call, std::string_view why);
  /// Logs and counts a call that came once the match was over here.
  void drop_after_the_end(const RemoteCall& call);
  /// This copy's tally of the calls it did not act on.
  CallCounts& counts() { return counts_; }
  const CallCounts& counts() const { return counts_; }

  /// Whether this device is in a room of the room service.
  bool in_room() const;
  /// Whether this device is the room's master client (false outside a room).
  bool is_master_client() const;
  /// The room service, or nullptr in a run without one.
  RoomService* rooms() const;

  /// Runs when the local player has left the room, with the reason.
  std::function<void(RoomExit)> on_left_room_cb;
  /// Runs when the room's master client has changed.
  std::function<void()> on_master_switched_cb;

 private:
  void on_remote_call(const RemoteCall& call) override;
  void on_left_room(RoomExit why) override;
  void on_master_client_switched(const RoomPlayer& new_master) override;
  void deliver(const RemoteCall& call, bool from_here);
  void send_as_catalogued(std::string_view object_id, std::string_view method, std::optional<bool> yellow_side,
                          RpcArgs args);
  void send_to(std::string_view object_id, std::string_view method, RoomTarget target, RpcArgs args);

  Context& ctx_;
  RoomService* registered_ = nullptr;
  std::vector<std::pair<std::string, NetworkedObject*>> objects_;
  std::vector<std::pair<RemoteCall, bool>> early_;  ///< received before the scene started
  bool started_ = false;
  int sending_ = 0;  ///< depth of this device's own sends in progress
  CallCounts counts_;
};

}  // namespace qv
