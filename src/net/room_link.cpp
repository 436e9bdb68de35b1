/*
 * Connects the scene's networked objects to the room service in both directions. Outgoing calls
 * are checked against the message catalogue, which also picks the target, before they reach the
 * service; recorded calls skip that step. Incoming calls are checked, held until start() if they
 * come early, and then passed to the object attached under their id. The depth of sends in
 * progress is what tells own calls from the peer's.
 */
#include "net/room_link.h"

#include "common/context.h"
#include "engine/assert.h"
#include "net/match_messages.h"
#include "platform/log.h"

namespace qv {

namespace {
/// The check on this device's own sends: a call that breaks the catalogue is a
/// programmer's error, named in the log and failing the check (which aborts a test
/// run); in the game the caller then sends nothing.
bool SendHolds(Log& log, bool holds, const std::string& what) {
  if (!holds) log.error("programmer error: " + what);
  return QV_ASSERT(holds, "a send the message catalogue does not allow (named in the log)");
}

std::string call_name(std::string_view object_id, std::string_view method) {
  return std::string(object_id) + "." + std::string(method);
}
}  // namespace

RoomLink::RoomLink(Context& ctx) : ctx_(ctx) {}

RoomService* RoomLink::rooms() const { return ctx_.services.rooms; }

bool RoomLink::in_room() const { return rooms() && rooms()->in_room(); }

bool RoomLink::is_master_client() const { return rooms() && rooms()->is_master_client(); }

void RoomLink::awake() {
  // Remembered so that on_destroy() unregisters from the very service that was registered with,
  // whatever rooms() returns by then.
  registered_ = rooms();
  if (!registered_) return;
  // The listener goes in before the queue is switched on; otherwise calls released by the queue
  // could find nobody here to receive them.
  registered_->add_listener(this);
  // The calls that came while the level loaded: kept in `early_` until the start.
  registered_->set_message_queue_running(true);
}

void RoomLink::start() {
  // Set before the waiting calls are delivered, so a call that arrives from inside a handler is
  // delivered directly and not put in early_, which is not emptied again.
  started_ = true;
  std::vector<std::pair<RemoteCall, bool>> waiting;
  waiting.swap(early_);
  for (const auto& [call, from_here] : waiting) deliver(call, from_here);
}

void RoomLink::on_destroy() {
  if (registered_) registered_->remove_listener(this);
  registered_ = nullptr;
}

// Objects expecting early calls must be attached before start() runs, or those calls are dropped
// as having no object. If an id is attached twice, the first one receives the calls.
void RoomLink::attach(std::string_view object_id, NetworkedObject& object) {
  objects_.emplace_back(std::string(object_id), &object);
}

void RoomLink::send(std::string_view object_id, std::string_view method, RpcArgs args) {
  send_as_catalogued(object_id, method, std::nullopt, std::move(args));
}

void RoomLink::send_for_side(std::string_view object_id, std::string_view method, bool yellow_side, RpcArgs args) {
  send_as_catalogued(object_id, method, yellow_side, std::move(args));
}

void RoomLink::send_recorded(std::string_view object_id, std::string_view method, RpcArgs args) {
  send_to(object_id, method, RoomTarget::All, std::move(args));
}

void RoomLink::send_as_catalogued(std::string_view object_id, std::string_view method, std::optional<bool> yellow_side,
                                  RpcArgs args) {
  Log& log = ctx_.log();
  const MatchMessage* message = FindMatchMessage(object_id, method);
  if (!SendHolds(log, message != nullptr, "sent " + call_name(object_id, method) + ", which is not in the catalogue"))
    return;
  if (!SendHolds(log, ArgsFit(*message, args),
                 "sent " + call_name(object_id, method) + " with arguments the catalogue does not give it"))
    return;
  const bool follows_side = message->target == MessageTarget::MasterIfYellowElseOthers;
  // Fails both ways: a missing side where the target depends on it, and a side given where it does
  // not.
  if (!SendHolds(log, follows_side == yellow_side.has_value(),
                 "sent " + call_name(object_id, method) +
                     (follows_side ? " without the side its target follows" : " with a side its target does not use")))
    return;
  // After the check above, a side is absent only when the target does not follow one, so the
  // fallback value chooses nothing.
  send_to(object_id, method, TargetOf(*message, yellow_side.value_or(true)), std::move(args));
}

void RoomLink::send_to(std::string_view object_id, std::string_view method, RoomTarget target, RpcArgs args) {
  if (!rooms()) return;
  // A depth and not a flag, because a handler running inside a send may send again: the count goes
  // 1, 2, 1, and the rest of the outer send is still recognised as this device's own.
  ++sending_;
  rooms()->send_remote_call(object_id, method, target, std::move(args));
  --sending_;
}

void RoomLink::drop(const RemoteCall& call, std::string_view why) {
  ++counts_.dropped;
  ctx_.log().warn("realtime: dropped " + call_name(call.object_id, call.method) + ": " + std::string(why));
}

void RoomLink::drop_after_the_end(const RemoteCall& call) {
  // Expected on a slow link (the other device's last steps), so not a warning.
  ++counts_.dropped_after_the_end;
  ctx_.log().info("realtime: dropped " + call_name(call.object_id, call.method) + ": the match is over");
}

void RoomLink::on_remote_call(const RemoteCall& call) {
  // Read on arrival and stored with an early call, since by the time start() delivers it the send
  // that caused it has returned and the depth no longer tells.
  const bool from_here = sending_ > 0;
  // A refused call is counted here and never reaches an object or the early list.
  if (!AcceptRemoteCall(call, {.from_here = from_here, .at_master_client = is_master_client()}, ctx_.log())) {
    ++counts_.dropped;
    return;
  }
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
  drop(call, "no such object in this scene");
}

void RoomLink::on_left_room(RoomExit why) {
  if (on_left_room_cb) on_left_room_cb(why);
}

void RoomLink::on_master_client_switched(const RoomPlayer&) {
  if (on_master_switched_cb) on_master_switched_cb();
}

}  // namespace qv
