// The in-process room hub on the games' virtual clock, for match tests over
// the real room client: connections can be cut and the server kept out of
// reach for a while (a phone losing its network), and a raw protocol client
// can speak to the server as a modified game would.
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/remote_match_fixture.h"
#include "platform/main_thread_queue.h"
#include "platform/remote/hub/in_process_room_hub.h"

namespace qv::test {

/// A client that sends whatever frames it is given and keeps every message it
/// is sent (batches flattened); it answers nothing by itself.
class RawClient {
 public:
  RawClient(remote::InProcessRoomHub& hub, const std::string& name) : transport_(hub.make_transport(queue_, name)) {
    transport_->connect("ws://hub", {.opened = [this] { open_ = true; },
                                     .frame =
                                         [this](std::string_view frame) {
                                           nlohmann::json j = nlohmann::json::parse(frame);
                                           if (j.is_array())
                                             for (auto& m : j) inbox.push_back(m);
                                           else
                                             inbox.push_back(j);
                                         },
                                     .closed = [this](std::string_view) { open_ = false; }});
  }
  void send(std::string frame) { transport_->send(std::move(frame)); }
  /// A call frame with the next sequence number; `extra` is spliced in as more fields.
  void call(const std::string& to, const std::string& obj, const std::string& method, const std::string& args,
            const std::string& extra = "") {
    send("{\"t\":\"call\",\"seq\":" + std::to_string(++seq_) + ",\"to\":\"" + to + "\",\"obj\":\"" + obj +
         "\",\"m\":\"" + method + "\",\"args\":" + args + extra + "}");
  }
  /// The messages of type `t` received so far.
  std::vector<nlohmann::json> of(const std::string& t) const {
    std::vector<nlohmann::json> out;
    for (const auto& m : inbox)
      if (m.value("t", "") == t) out.push_back(m);
    return out;
  }
  /// Calls of `method` received so far.
  int calls_of(const std::string& method) const {
    int n = 0;
    for (const auto& m : of("call")) n += m.value("m", "") == method;
    return n;
  }
  void pump() { queue_.run_pending(); }
  bool open() const { return open_; }
  std::uint64_t seq() const { return seq_; }

  std::vector<nlohmann::json> inbox;

 private:
  MainThreadQueue queue_;
  std::unique_ptr<remote::RoomTransport> transport_;
  bool open_ = false;
  std::uint64_t seq_ = 0;
};

class HubNetwork {
 public:
  RemotePhoneSetup setup() {
    return {.transport = [this](MainThreadQueue& q, const std::string& name) { return hub.make_transport(q, name); },
            .real_now_s = [this] { return static_cast<double>(hub.now_ms()) / 1000.0; }};
  }
  /// Moves the hub on by one frame (and the raw clients' queues with it).
  std::function<void(double)> carrier() {
    return [this](double dt_s) { step(dt_s); };
  }
  void step(double dt_s) {
    now_ms_ += dt_s * 1000.0;
    if (now_ms_ >= back_at_ms_) {
      hub.set_reachable(true);
      back_at_ms_ = std::numeric_limits<double>::infinity();
    }
    hub.advance_to(static_cast<std::int64_t>(now_ms_));
    for (auto& r : raw_) r->pump();
  }
  /// Cuts `name`'s connection; the server cannot be reached for `away_s`.
  void cut(const std::string& name, double away_s) {
    hub.drop(name);
    if (away_s > 0) {
      hub.set_reachable(false);
      back_at_ms_ = now_ms_ + away_s * 1000.0;
    }
  }
  RawClient& raw(const std::string& name) {
    raw_.push_back(std::make_unique<RawClient>(hub, name));
    return *raw_.back();
  }

  remote::InProcessRoomHub hub;  // first: it outlives every transport

 private:
  std::vector<std::unique_ptr<RawClient>> raw_;
  double now_ms_ = 0;
  double back_at_ms_ = std::numeric_limits<double>::infinity();
};

}  // namespace qv::test
