// One device on the menu whose rooms go through the real room client, over a
// transport of the test's choice (the in-process hub, or a socket to an
// embedded server), for the room-flow tests: the buttons pressed by name, the
// labels read, and whether a label can be seen (shown and not covered).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/scene_manager.h"
#include "platform/remote/remote_room_service.h"
#include "record/data_manager.h"
#include "support/test_game.h"

namespace qv::test {

struct Phone {
  /// `transport` makes the room client's transport for the game's queue.
  using TransportFn = std::function<std::unique_ptr<remote::RoomTransport>(MainThreadQueue& queue)>;

  Phone(const TransportFn& transport, std::function<double()> real_now_s, const std::string& address,
        const std::string& name, std::int32_t coins, std::uint64_t seed)
      : Phone(transport, std::move(real_now_s), address, name, coins, options(seed)) {}
  /// A phone whose game is made with `game_options` (a data folder of its own, the in-window prompts).
  Phone(const TransportFn& transport, std::function<double()> real_now_s, const std::string& address,
        const std::string& name, std::int32_t coins, TestGameOptions game_options)
      : game(std::move(game_options)) {
    remote::RemoteRoomConfig config;
    config.settings = {.server_address = address, .app_version = "1.0.0", .user_id = name + "-device"};
    rooms = std::make_unique<remote::RemoteRoomService>(config, transport(game.app().main_queue()), game.log(),
                                                        game.app().main_queue(), std::move(real_now_s));
    game.ctx().services.rooms = rooms.get();
    PlayerData& d = game.ctx().data_manager().playerData;
    d.name = name;
    d.coins = coins;
  }
  ~Phone() { game.ctx().services.rooms = nullptr; }
  static TestGameOptions options(std::uint64_t seed) {
    TestGameOptions o;
    o.seed = seed;
    return o;
  }

  std::string text(const char* node) {
    Node* n = game.find_any(node);
    return n && n->text() ? n->text()->text : "<none>";
  }
  bool shown(const char* node) {
    Node* n = game.find_any(node);
    return n && n->active_in_hierarchy();
  }
  /// Shown, and what a tap at its centre reaches is the label's own panel: nothing covers it.
  bool seen(const char* node) {
    Node* n = game.find_any(node);
    if (!n || !n->active_in_hierarchy()) return false;
    const Node* top = game.engine().input().hit_test(n->world_position());
    for (const Node* p = n; p; p = p->parent())
      if (p == top) return true;
    return false;
  }
  std::string scene() {
    Scene* s = game.engine().scenes().active();
    return s ? std::string(s->name()) : "";
  }
  bool toasted(std::string_view text) {
    for (const auto& t : game.toasts().shown)
      if (t.text == text) return true;
    return false;
  }
  void press(const char* node) { ASSERT_EQ(game.tap(node), TapResult::Ok) << node; }
  void create() {
    press("OnClickPlaywithFriends");
    press("OnClickCreateRoomBtn");
  }
  void join(std::string_view code) {
    press("OnClickPlaywithFriends");
    press("OpenJoinPanel");
    Node* field = game.find("JoinRoomField");
    ASSERT_NE(field, nullptr);
    game.engine().input().set_field_text(*field, code);
    press("OnClickJoinRoomwithId");
  }
  /// The seven digits the creator shows after "Id : ".
  std::string code() {
    const std::string label = text("ShowRoomId");
    return label.rfind("Id : ", 0) == 0 ? label.substr(5) : "";
  }

  // The service outlives the game: the menu removes its listener while it unloads.
  std::unique_ptr<remote::RemoteRoomService> rooms;
  TestGame game;
};

}  // namespace qv::test
