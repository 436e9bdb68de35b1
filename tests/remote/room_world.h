// A small world for the remote room service tests: the real ServerCore behind an
// in-process hub, any number of games (each its own queue, log, service and
// recording listener), and one virtual clock that drives them all.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/remote/hub/in_process_room_hub.h"
#include "platform/remote/remote_room_service.h"

namespace qv::remote::testing {

/// Keeps every line; tests look for the line that names a problem.
class RecordingLog final : public Log {
 public:
  void write(LogLevel level, std::string_view line) override {
    if (level >= LogLevel::Warning) warnings.emplace_back(line);
  }
  bool has_warning(std::string_view part) const {
    for (const std::string& w : warnings)
      if (w.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> warnings;
};

/// Every event as one short line, plus the received calls in full.
class RecordingListener final : public RoomListener {
 public:
  void on_connected() override { add("connected"); }
  void on_disconnected(std::string_view) override { add("disconnected"); }
  void on_joined_room() override { add("joined"); }
  void on_create_room_failed(std::int32_t code, std::string_view) override {
    add("create_failed:" + std::to_string(code));
  }
  void on_join_room_failed(std::int32_t code, std::string_view) override { add("join_failed:" + std::to_string(code)); }
  void on_left_room(RoomExit why) override {
    exits.push_back(why);
    add("left_room");
  }
  void on_player_entered(const RoomPlayer& p) override { add("entered:" + p.nickname); }
  void on_player_left(const RoomPlayer& p) override {
    add(std::string(p.is_inactive ? "inactive:" : "gone:") + p.nickname);
  }
  void on_master_client_switched(const RoomPlayer& p) override { add("master:" + p.nickname); }
  void on_player_properties_changed(const RoomPlayer& p) override { add("changed:" + p.nickname); }
  void on_remote_call(const RemoteCall& call) override {
    calls.push_back(call);
    add("call:" + call.object_id + "." + call.method);
  }
  void on_level_load(std::string_view scene) override { add("level:" + std::string(scene)); }

  std::vector<RoomExit> exits;  ///< the cause of each left_room, in order

  bool saw(std::string_view event) const {
    for (const std::string& e : events)
      if (e == event) return true;
    return false;
  }
  /// The integer first arguments of the received calls of `method`, in order.
  std::vector<std::int32_t> ints_of(std::string_view method) const {
    std::vector<std::int32_t> out;
    for (const RemoteCall& c : calls)
      if (c.method == method)
        if (auto v = rpc_int(c.args, 0)) out.push_back(*v);
    return out;
  }
  void clear() {
    events.clear();
    calls.clear();
  }

  std::vector<std::string> events;
  std::vector<RemoteCall> calls;

 private:
  void add(std::string e) { events.push_back(std::move(e)); }
};

class World;

/// One device: its own main-thread queue, log, room service and listener.
struct Game {
  Game(World& world, const std::string& name, const std::string& user_id);
  ~Game() { rooms->remove_listener(&heard); }

  MainThreadQueue queue;
  RecordingLog log;
  RecordingListener heard;
  std::unique_ptr<RemoteRoomService> rooms;
};

class World {
 public:
  World() = default;
  explicit World(server::CoreConfig config) : hub(std::move(config)) {}

  /// A game whose nickname is `name` (and user id `name` unless given).
  Game& add(const std::string& name, const std::string& user_id = "") {
    games.push_back(std::make_unique<Game>(*this, name, user_id.empty() ? name : user_id));
    games.back()->rooms->set_local_nickname(name);
    return *games.back();
  }

  /// One frame of `dt_s` for the hub and every game.
  void step(double dt_s = 0.02) {
    now_s += dt_s;
    hub.advance_to(static_cast<std::int64_t>(now_s * 1000.0 + 0.5));
    for (auto& g : games) g->queue.run_pending();
  }
  void run(double seconds) {
    const double end = now_s + seconds;
    while (now_s < end) step();
  }
  /// Frames until `done` holds, at most `max_s` of virtual time; true when it held.
  bool run_until(const std::function<bool()>& done, double max_s = 10.0) {
    const double end = now_s + max_s;
    while (!done()) {
      if (now_s >= end) return false;
      step();
    }
    return true;
  }

  bool connect(Game& g) {
    g.rooms->connect_using_settings();
    return run_until([&g] { return g.rooms->state() == ConnectionState::Connected; });
  }
  /// Ann (the creator, master) and Bob in room `room` with a 10 s player time-to-live.
  bool pair(Game& ann, Game& bob, const std::string& room = "1234567") {
    if (!connect(ann) || !connect(bob)) return false;
    RoomOptions options;
    options.max_players = 2;
    options.player_ttl_ms = 10000;
    ann.rooms->create_room(room, options);
    if (!run_until([&ann] { return ann.rooms->in_room(); })) return false;
    bob.rooms->join_room(room);
    return run_until([&] { return bob.rooms->in_room() && ann.rooms->player_count() == 2; });
  }

  // The hub first: games hold its transports and die before it.
  InProcessRoomHub hub;
  double now_s = 0;
  std::vector<std::unique_ptr<Game>> games;
};

inline Game::Game(World& world, const std::string& name, const std::string& user_id) {
  RemoteRoomConfig config;
  config.settings.server_address = "in-process";
  config.settings.app_version = "1.0.0";
  config.settings.user_id = user_id;
  rooms = std::make_unique<RemoteRoomService>(config, world.hub.make_transport(queue, name), log, queue,
                                              [&world] { return world.now_s; });
  rooms->add_listener(&heard);
}

}  // namespace qv::remote::testing
