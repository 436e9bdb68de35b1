// Two games on two different nodes of a cluster meet by code and play a whole
// realtime match: the creator on node 0, the joiner typing the code on node 1
// (which sends it on to node 0 unnoticed), each game over its real WebSocket
// transport. Frames run on virtual time; the network runs on the real clock
// between them.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "cluster.h"
#include "common/board.h"
#include "common/scenes.h"
#include "engine/node.h"
#include "net/dice_controller.h"
#include "net/pin_controller.h"
#include "platform/remote/beast_transport.h"
#include "platform/remote/remote_room_service.h"
#include "record/data_manager.h"
#include "support/test_game.h"

namespace qv::test {
namespace {

namespace cluster = qv::cluster;
using cluster::Cluster;
using Clock = std::chrono::steady_clock;
constexpr double kFrame_s = 1.0 / 60.0;

/// One phone on the menu whose room service speaks to one node.
struct Phone {
  Phone(const std::string& address, const std::string& name, std::uint64_t seed) : game(options(seed)) {
    remote::RemoteRoomConfig config;
    config.settings = {.server_address = address, .app_version = "1.0.0", .user_id = name + "-device"};
    const auto start = Clock::now();
    rooms = std::make_unique<remote::RemoteRoomService>(
        config, std::make_unique<remote::BeastTransport>(game.app().main_queue()), game.log(), game.app().main_queue(),
        [start] { return std::chrono::duration<double>(Clock::now() - start).count(); });
    game.ctx().services.rooms = rooms.get();
    PlayerData& d = game.ctx().data_manager().playerData;
    d.name = name;
    d.coins = 5000;
    game.load_scene(scene::kMenu);  // the menu connects at its start
  }
  ~Phone() { game.ctx().services.rooms = nullptr; }
  static TestGameOptions options(std::uint64_t seed) {
    TestGameOptions o;
    o.seed = seed;
    o.settings.push_back("realtime.unchecked_dice=1");  // the match fixes its rolls
    return o;
  }
  std::string text(const char* node) {
    Node* n = game.find_any(node);
    return n && n->text() ? n->text()->text : "";
  }
  bool shown(const char* node) {
    Node* n = game.find_any(node);
    return n && n->active_in_hierarchy();
  }
  std::string scene() {
    Scene* s = game.engine().scenes().active();
    return s ? std::string(s->name()) : "";
  }
  void press(const char* node) { ASSERT_EQ(game.tap(node), TapResult::Ok) << node; }
  DiceController* dice() {
    Node* n = game.find_any("Dice");
    return n ? n->get_component<DiceController>() : nullptr;
  }
  std::int32_t coins() { return game.ctx().data_manager().playerData.coins; }

  std::unique_ptr<remote::RemoteRoomService> rooms;  // outlives the game's scenes
  TestGame game;
};

class ClusterMatch : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(cluster.ok()) << cluster.problem(); }
  /// Frames on both phones until `done`; false after `limit_s` of real time (a guard
  /// against a broken run, no timing assertion).
  bool run_until(Phone& a, Phone& b, const std::function<bool()>& done, double limit_s = 30) {
    const auto limit = Clock::now() + std::chrono::duration<double>(limit_s);
    while (!done()) {
      if (Clock::now() > limit) return false;
      a.game.frame(kFrame_s);
      b.game.frame(kFrame_s);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
  }
  Cluster cluster{3};
};

bool snake_head(int square) { return board::snake_at(square).has_value(); }
/// The creator's rolls: the largest that stays within 100 and misses the snakes.
int greedy_roll(int at) {
  for (int r = 6; r >= 1; --r)
    if (at + r <= 100 && !snake_head(at + r)) return r;
  return 1;
}
/// The joiner's rolls: a 1, or a 2 over a snake's head.
int slow_roll(int at) { return snake_head(at + 1) ? 2 : 1; }

TEST_F(ClusterMatch, PlayersOnTwoNodesMeetByCodeAndPlayAWholeMatch) {
  Phone a(cluster.address(0), "Asha", 101);
  Phone b(cluster.address(1), "Bilal", 102);
  ASSERT_TRUE(run_until(a, b, [&] {
    return a.rooms->state() == ConnectionState::Connected && b.rooms->state() == ConnectionState::Connected;
  }));
  a.press("OnClickPlaywithFriends");
  a.press("OnClickCreateRoomBtn");
  ASSERT_TRUE(run_until(a, b, [&] { return a.rooms->in_room(); }));
  const std::string label = a.text("ShowRoomId");
  ASSERT_EQ(label.rfind("Id : ", 0), 0u) << label;
  const std::string code = label.substr(5);

  b.press("OnClickPlaywithFriends");
  b.press("OpenJoinPanel");
  Node* field = b.game.find("JoinRoomField");
  ASSERT_NE(field, nullptr);
  b.game.engine().input().set_field_text(*field, code);
  b.press("OnClickJoinRoomwithId");
  ASSERT_TRUE(run_until(a, b, [&] {
    return b.rooms->in_room() && b.text("OtherplayerName") == "Bilal" && a.text("OtherplayerName") == "Bilal";
  }));
  EXPECT_EQ(b.text("NameConnecting"), "Asha") << "the creator first, as on one server";
  EXPECT_EQ(a.text("OtherplayerName"), "Bilal");
  ASSERT_TRUE(run_until(a, b, [&] { return a.scene() == "RealtimeGame" && b.scene() == "RealtimeGame"; }));
  // The redirect was the only trace of the other node: no warning on the joiner's side.
  for (const auto& line : b.game.log().lines) EXPECT_EQ(line.text.find("unexpected"), std::string::npos) << line.text;
  ASSERT_TRUE(run_until(a, b, [&] { return a.dice() && b.dice(); }));

  Phone* phones[2] = {&a, &b};
  int turns = 0;
  while (!a.dice()->match_over() && turns < 400) {
    const std::string side = a.dice()->CurrentPlayer;
    ASSERT_TRUE(run_until(a, b,
                          [&] {
                            for (Phone* p : phones)
                              if (p->dice()->CurrentPlayer != side || !p->game.ctx().realtime_dice.DiceClick)
                                return false;
                            return true;
                          }))
        << "turn " << turns << " of " << side;
    Phone& mover = side == "YELLOW" ? a : b;
    const int at = a.dice()->token(side)->PinFinalvalue;
    mover.dice()->SpecificDice(side == "YELLOW" ? greedy_roll(at) : slow_roll(at));
    ASSERT_EQ(mover.game.tap("Dice"), TapResult::Ok) << "turn " << turns;
    const std::string next = side == "YELLOW" ? "RED" : "YELLOW";
    ASSERT_TRUE(run_until(
        a, b,
        [&] { return a.dice()->match_over() || (a.dice()->CurrentPlayer == next && b.dice()->CurrentPlayer == next); }))
        << "turn " << turns;
    ++turns;
  }
  ASSERT_TRUE(run_until(a, b, [&] { return a.shown("WinPanel") && b.shown("LosePanel"); }));
  for (const char* side : {"YELLOW", "RED"})
    EXPECT_EQ(a.dice()->token(side)->PinFinalvalue, b.dice()->token(side)->PinFinalvalue) << side;
  EXPECT_EQ(a.dice()->token("YELLOW")->PinFinalvalue, 100);
  // Both paid the 500 bet; the winner gains 1000 for each of the two finish reports.
  run_until(
      a, b, [&] { return a.coins() == 5000 - 500 + 2000; }, 10);
  EXPECT_EQ(a.coins(), 5000 - 500 + 2000);
  EXPECT_EQ(b.coins(), 5000 - 500);
  // Every call went through the room's node: the joiner's node relayed none.
  EXPECT_GT(cluster::metric(cluster::http_get(cluster.port(0), "/metrics"), "qv_calls_relayed_total"), 0);
  EXPECT_EQ(cluster::metric(cluster::http_get(cluster.port(1), "/metrics"), "qv_calls_relayed_total"), 0);
  EXPECT_EQ(cluster::metric(cluster::http_get(cluster.port(1), "/metrics"), "qv_redirects_total"), 1);
}

}  // namespace
}  // namespace qv::test
