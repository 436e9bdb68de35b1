/*
 * Routes remote calls both ways between the room service and the scene's objects. Outgoing calls
 * go straight to the service; incoming ones are checked, held back if start() has not run, then
 * matched by object id. Objects must be attached before start() replays the held calls, or
 * deliver() drops them with a warning.
 */
#include "net/room_link.h"

#include "common/context.h"
#include "net/match_messages.h"

namespace qv {

RoomLink::RoomLink(Context& ctx) : ctx_(ctx) {}

RoomService* RoomLink::rooms() const { return ctx_.services.rooms; }

bool RoomLink::in_room() const { return rooms() && rooms()->in_room(); }

bool RoomLink::is_master_client() const { return rooms() && rooms()->is_master_client(); }

void RoomLink::awake() {
  // The pointer is kept so that on_destroy() unregisters from this same service.
  registered_ = rooms();
  if (registered_) registered_->add_listener(this);
}

void RoomLink::start() {
  started_ = true;
  std::vector<std::pair<RemoteCall, bool>> waiting;
  waiting.swap(early_);
  for (const auto& [call, from_here] : waiting) deliver(call, from_here);
}

void RoomLink::on_destroy() {
  if (registered_) registered_->remove_listener(this);
  registered_ = nullptr;
}

void RoomLink::attach(std::string_view object_id, NetworkedObject& object) {
  objects_.emplace_back(std::string(object_id), &object);
}

void RoomLink::send(std::string_view object_id, std::string_view method, RoomTarget target, RpcArgs args) {
  if (!rooms()) return;
  // A depth, not a flag: when a handler sends again the count goes 1, 2, 1, so the outer send
  // still counts.
  ++sending_;
  rooms()->send_remote_call(object_id, method, target, std::move(args));
  --sending_;
}

void RoomLink::on_remote_call(const RemoteCall& call) {
  const bool from_here = sending_ > 0;
  if (!AcceptRemoteCall(call, ctx_.log())) return;
  if (!started_) {
    early_.emplace_back(call, from_here);
    return;
  }
  deliver(call, from_here);
}

void RoomLink::deliver(const RemoteCall& call, bool from_here) {
  for (const auto& [id, object] : objects_) {
    if (id == call.object_id) {
      object->handle_call(call, from_here);
      return;
    }
  }
  ctx_.log().warn("realtime: dropped call " + call.object_id + "." + call.method + ": no such object in this scene");
}

void RoomLink::on_left_room() {
  if (on_left_room_cb) on_left_room_cb();
}

}  // namespace qv
