/*
 * Carries remote calls between two in-process devices on a virtual clock. send_remote_call stamps
 * the sender, hands a copy to the room's carry, which queues it with a due time, and then may run
 * the call locally. advance moves the clock and posts due calls to the receiver, whose run
 * notifies its listeners. Nothing arrives until advance is called and the receiver's bound queue
 * runs its tasks.
 */
#include "net/realtime_loopback.h"

namespace qv::test {

RoomPlayer LoopbackDevice::local_player() const {
  RoomPlayer p = me_;
  p.actor_number = index_ + 1;
  p.is_local = true;
  p.is_master_client = index_ == 0;
  return p;
}

std::vector<RoomPlayer> LoopbackDevice::players() const {
  if (left_) return {};
  std::vector<RoomPlayer> list;
  for (int i = 0; i < 2; ++i) {
    RoomPlayer p = room_.device(i).local_player();
    p.is_local = i == index_;
    list.push_back(p);
  }
  return list;
}

bool LoopbackDevice::leave_room(bool) {
  if (left_) return false;
  left_ = true;
  post([this] { listeners_.notify([](RoomListener& l) { l.on_left_room(); }); });
  return true;
}

void LoopbackDevice::send_remote_call(std::string_view object_id, std::string_view method, RoomTarget target,
                                      RpcArgs args) {
  if (left_) return;
  RemoteCall call{std::string(object_id), std::string(method), std::move(args), sender()};
  const bool master = index_ == 0;
  const bool here = target == RoomTarget::All || (target == RoomTarget::MasterClient && master);
  // From device 1 a MasterClient call only travels; from device 0 it only runs here. A target that
  // is neither All nor MasterClient only travels.
  const bool there = target != RoomTarget::MasterClient || !master;
  // On the way first: calls the handler sends from inside the local run follow it.
  if (there) room_.carry(index_, call);
  if (here) run(call);
}

void LoopbackDevice::run(const RemoteCall& call) {
  ran.push_back(call.method);
  listeners_.notify([&call](RoomListener& l) { l.on_remote_call(call); });
}

void LoopbackDevice::post(MainThreadQueue::Task task) {
  if (queue_) queue_->post(std::move(task));
}

void LoopbackRoom::carry(int from, RemoteCall call) {
  const int to = 1 - from;
  const double delay = latency_of ? latency_of(from, call) : latency_s;
  in_flight_.push_back({to, now_s_ + delay, std::move(call)});
}

void LoopbackRoom::advance(double dt_s) {
  now_s_ += dt_s;
  bool waiting[2] = {false, false};  // a sender's earlier call is still on its way
  for (auto it = in_flight_.begin(); it != in_flight_.end();) {
    const int from = 1 - it->to;
    // After delays of 0.3 and then 0.0, the second call is due first but stays behind the first.
    // The 1e-9 absorbs rounding when many small steps add up to the due time.
    if (waiting[from] || it->due_s > now_s_ + 1e-9) {
      waiting[from] = true;
      ++it;
      continue;
    }
    InFlight f = std::move(*it);
    it = in_flight_.erase(it);
    LoopbackDevice& to = device(f.to);
    if (to.left_) continue;
    to.post([&to, call = std::move(f.call)] { to.run(call); });
  }
}

}  // namespace qv::test
