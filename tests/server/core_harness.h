// A ServerCore driven in-process on virtual time, with clients that record what
// they are sent, for the room tests.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/rooms/server_core.h"

namespace qv::server::testing {

using nlohmann::json;

struct RecordingClient {
  std::vector<std::string> frames;  ///< raw frames as sent
  std::vector<json> inbox;          ///< messages, batches flattened, not yet taken
  std::optional<std::uint16_t> close_code;
  std::string close_reason;
  bool accept = true;               ///< false: the transport's queue is full
  std::vector<std::int64_t> pings;  ///< when the core asked for a sign of life
};

class CoreHarness {
 public:
  explicit CoreHarness(Limits limits = {}, RoomDirectory* directory = nullptr, ServiceHandler* services = nullptr,
                       RandomSource* random = nullptr, MatchQueue* queue = nullptr)
      : core_(CoreConfig{limits, directory, nullptr, services, random, queue}) {}

  ServerCore& core() { return core_; }
  std::int64_t now_ms = 1000;

  /// Opens a connection without sending anything; `address` is the client's address.
  ConnId open(const std::string& address = "") {
    const ConnId id = next_id_++;
    RecordingClient& c = clients_[id];
    core_.open(id,
               Sink{[&c](std::string_view frame) {
                      if (!c.accept) return false;
                      c.frames.emplace_back(frame);
                      json j = json::parse(frame);
                      if (j.is_array())
                        for (auto& m : j) c.inbox.push_back(m);
                      else
                        c.inbox.push_back(j);
                      return true;
                    },
                    [&c](std::uint16_t code, std::string_view reason) {
                      c.close_code = code;
                      c.close_reason = std::string(reason);
                    },
                    [this, &c] { c.pings.push_back(now_ms); }},
               now_ms, address);
    return id;
  }

  /// Opens a connection and says hello; the welcome is taken.
  ConnId connect(const std::string& user, const std::string& app_version = "1.0", const std::string& address = "") {
    const ConnId id = open(address);
    send(id, json{{"t", "hello"}, {"app_version", app_version}, {"user_id", user}, {"nickname", user}});
    take(id);
    return id;
  }

  void send(ConnId id, const json& msg) { core_.receive(id, msg.dump(), now_ms); }
  void send_text(ConnId id, std::string_view text) { core_.receive(id, text, now_ms); }

  void advance(std::int64_t ms) {
    now_ms += ms;
    core_.advance(now_ms);
  }

  /// Messages received since the last take.
  std::vector<json> take(ConnId id) {
    std::vector<json> out;
    out.swap(clients_[id].inbox);
    return out;
  }

  /// The messages of type `t` received since the last take (which it is).
  std::vector<json> take_type(ConnId id, const std::string& t) {
    std::vector<json> out;
    for (json& m : take(id))
      if (m.value("t", "") == t) out.push_back(m);
    return out;
  }

  /// The one message of type `t` since the last take; null json if none.
  json only(ConnId id, const std::string& t) {
    auto all = take_type(id, t);
    return all.size() == 1 ? all[0] : json();
  }

  RecordingClient& client(ConnId id) { return clients_[id]; }

  /// Creates room `name` for `id` and returns the `joined` message.
  json create(ConnId id, const std::string& name, json options = json::object()) {
    send(id, json{{"t", "create"}, {"room", name}, {"options", options}});
    return only(id, "joined");
  }
  json join(ConnId id, const std::string& name) {
    send(id, json{{"t", "join"}, {"room", name}});
    return only(id, "joined");
  }
  void call(ConnId id, std::uint64_t seq, const std::string& to, const std::string& method, json args = json::array()) {
    send(id, json{{"t", "call"}, {"seq", seq}, {"to", to}, {"obj", "Dice"}, {"m", method}, {"args", args}});
  }

 private:
  ServerCore core_;
  std::map<ConnId, RecordingClient> clients_;
  ConnId next_id_ = 1;
};

/// The methods of the calls in `msgs`, in order.
inline std::vector<std::string> methods(const std::vector<json>& msgs) {
  std::vector<std::string> out;
  for (const json& m : msgs)
    if (m.value("t", "") == "call") out.push_back(m["m"]);
  return out;
}

}  // namespace qv::server::testing
