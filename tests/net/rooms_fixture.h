// One device on the menu with a scripted room service in place of the real
// one: the player record set before the menu starts, handles on the rooms
// component, and the few reads the room tests make (label texts, what is
// shown, clicks played).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/resources.h"
#include "engine/node.h"
#include "net/rooms_menu.h"
#include "net/scripted_rooms.h"
#include "record/data_manager.h"
#include "support/test_game.h"

namespace qv::test {

struct DeviceSetup {
  std::int32_t coins = 5000;
  std::string name = "Asha";
  std::int32_t avatar = 3;
  ConnectionState connection = ConnectionState::Connected;
  std::uint64_t seed = 12345;
};

class Device {
 public:
  explicit Device(DeviceSetup setup = {}) : game(options(setup.seed)) {
    rooms.connection = setup.connection;
    // The App's own service is the honest stand-in that never connects; this one is driven by the test.
    game.ctx().services.rooms = &rooms;
    PlayerData& d = player();
    d.coins = setup.coins;
    d.name = setup.name;
    d.avatar = setup.avatar;
    game.load_scene(1);
    if (Node* n = game.find_any("RoomsMenu")) menu = n->get_component<RoomsMenu>();
  }

  PlayerData& player() { return game.ctx().data_manager().playerData; }
  std::string text(const char* name) {
    Node* n = game.find_any(name);
    return n && n->text() ? n->text()->text : "<no label " + std::string(name) + ">";
  }
  bool shown(const char* name) {
    Node* n = game.find_any(name);
    return n && n->active_in_hierarchy();
  }
  int clicks() {
    const auto clips = game.audio().clips();
    return static_cast<int>(std::count(clips.begin(), clips.end(), res::sfx(0)));
  }
  std::vector<std::string> toasts() {
    std::vector<std::string> out;
    for (const auto& t : game.toasts().shown) out.push_back(t.text);
    return out;
  }
  int game_key() { return game.prefs().get_int("Game", -1); }
  std::string scene_name() {
    Scene* s = game.engine().scenes().active();
    return s ? std::string(s->name()) : "";
  }
  /// Taps a node that must be there and take the tap.
  void press(const char* name) { ASSERT_EQ(game.tap(name), TapResult::Ok) << name; }
  void open_rooms() { press("OnClickPlaywithFriends"); }
  void create() {
    open_rooms();
    press("OnClickCreateRoomBtn");
  }
  void join(std::string_view code) {
    open_rooms();
    press("OpenJoinPanel");
    Node* field = game.find("JoinRoomField");
    ASSERT_NE(field, nullptr);
    game.engine().input().set_field_text(*field, code);
    press("OnClickJoinRoomwithId");
  }
  std::string last_code() { return rooms.created.empty() ? "" : rooms.created.back(); }

  ScriptedRoomService rooms;  // outlives the game, whose menu listens to it
  TestGame game;
  RoomsMenu* menu = nullptr;

 private:
  static TestGameOptions options(std::uint64_t seed) {
    TestGameOptions o;
    o.seed = seed;
    return o;
  }
};

}  // namespace qv::test
