// The room flow's ways out and ways back, through the real room client and
// server: the in-process hub on virtual time, and the embedded server over
// loopback sockets (each test runs on both). A second friends' match after
// Home; back pressed while a create or join waits for the server; a code
// nobody holds; the server gone while a player waits in a room.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/room_phone.h"
#include "common/scenes.h"
#include "net/dice_controller.h"
#include "net/room_lost_panel.h"
#include "platform/remote/beast_transport.h"
#include "platform/remote/hub/in_process_room_hub.h"
#include "server/embedded.h"

namespace qv::test {
namespace {

/// Where the rooms are. The room clients' clock is virtual in both, moved on by `step`.
class Network {
 public:
  virtual ~Network() = default;
  virtual Phone::TransportFn transport(const std::string& name) = 0;
  virtual std::string address() const = 0;
  /// Moves the network on by one frame of `dt_s`.
  virtual void step(double dt_s) = 0;
  /// The server stops for good, every connection closed.
  virtual void kill_server() = 0;
  double now_s() const { return now_s_; }

 protected:
  double now_s_ = 0;
};

class HubRooms final : public Network {
 public:
  Phone::TransportFn transport(const std::string& name) override {
    return [this, name](MainThreadQueue& q) { return hub_.make_transport(q, name); };
  }
  std::string address() const override { return "ws://hub"; }
  void step(double dt_s) override {
    now_s_ += dt_s;
    hub_.advance_to(static_cast<std::int64_t>(now_s_ * 1000.0));
  }
  void kill_server() override {
    hub_.set_reachable(false);
    hub_.drop_all();
  }

 private:
  remote::InProcessRoomHub hub_;
};

class SocketRooms final : public Network {
 public:
  SocketRooms() : server_(server::start_embedded_server("127.0.0.1", 0, nullptr)) {}
  bool up() const { return server_ != nullptr; }
  Phone::TransportFn transport(const std::string&) override {
    return [](MainThreadQueue& q) { return std::make_unique<remote::BeastTransport>(q); };
  }
  std::string address() const override { return address_; }
  void step(double dt_s) override {
    now_s_ += dt_s;
    std::this_thread::sleep_for(std::chrono::microseconds(700));  // the frames need a moment on the wire
  }
  void kill_server() override { server_.reset(); }

 private:
  std::unique_ptr<server::EmbeddedServer> server_;
  std::string address_ = server_ ? "ws://127.0.0.1:" + std::to_string(server_->port()) : "";
};

enum class Over { Hub, Sockets };

class RoomWaysOut : public ::testing::TestWithParam<Over> {
 protected:
  void SetUp() override {
    if (GetParam() == Over::Hub) {
      net_ = std::make_unique<HubRooms>();
    } else {
      auto sockets = std::make_unique<SocketRooms>();
      ASSERT_TRUE(sockets->up()) << "the embedded server did not start";
      net_ = std::move(sockets);
    }
  }
  void TearDown() override { phones_.clear(); }  // the games and their clients before the network

  Phone& phone(const std::string& name) {
    Network& n = *net_;
    phones_.push_back(std::make_unique<Phone>(
        n.transport(name), [&n] { return n.now_s(); }, n.address(), name, 5000, 300 + phones_.size()));
    Phone& p = *phones_.back();
    p.game.load_scene(scene::kMenu);  // the menu connects at its start
    return p;
  }
  void frame() {
    net_->step(kFrame_s);
    for (auto& p : phones_) p->game.frame(kFrame_s);
  }
  void run(double seconds) {
    for (double t = 0; t + 1e-9 < seconds; t += kFrame_s) frame();
  }
  bool run_until(const std::function<bool()>& done, double limit_s = 5) {
    for (double t = 0; !done(); t += kFrame_s) {
      if (t > limit_s) return false;
      frame();
    }
    return true;
  }
  bool connected(Phone& p) { return p.rooms->state() == ConnectionState::Connected; }
  /// Two phones on the menu, connected.
  std::pair<Phone*, Phone*> two_phones() {
    Phone& a = phone("Asha");
    Phone& b = phone("Bilal");
    EXPECT_TRUE(run_until([&] { return connected(a) && connected(b); }));
    return {&a, &b};
  }
  /// `a` creates a room, `b` joins it by its code, and both open the match.
  void friends_match(Phone& a, Phone& b) {
    a.create();
    ASSERT_TRUE(run_until([&] { return a.rooms->in_room() && a.code().size() == 7; })) << a.text("ShowRoomId");
    const std::string code = a.code();
    b.join(code);
    ASSERT_TRUE(run_until([&] { return a.scene() == "RealtimeGame" && b.scene() == "RealtimeGame"; }))
        << a.scene() << " / " << b.scene();
    EXPECT_EQ(a.rooms->room_name(), code);
    EXPECT_EQ(b.rooms->room_name(), code);
    run(0.2);  // both matches start: stakes taken
  }
  void press_back_key(Phone& p) {
    p.game.engine().input().set_back_key(true);
    p.game.frame(kFrame_s);
    p.game.engine().input().set_back_key(false);
    p.game.frame(kFrame_s);
  }

  static constexpr double kFrame_s = 1.0 / 60.0;
  std::unique_ptr<Network> net_;
  std::vector<std::unique_ptr<Phone>> phones_;
};

TEST_P(RoomWaysOut, ASecondFriendsMatchAfterHomeWorksAsTheFirst) {
  Phone* a = nullptr;
  Phone* b = nullptr;
  std::tie(a, b) = two_phones();  // plain names: clang 14's lambdas cannot capture a structured binding
  friends_match(*a, *b);
  const std::string first_room = a->rooms->room_name();
  for (Phone* p : {a, b}) {
    DiceController* dice = p->game.find_any("Dice")->get_component<DiceController>();
    ASSERT_NE(dice, nullptr);
    dice->OnClickHome();
  }
  ASSERT_TRUE(run_until([&] { return a->scene() == "MenuScene" && b->scene() == "MenuScene"; }, 10));
  EXPECT_TRUE(a->rooms->in_room()) << "Home does not leave the room";
  EXPECT_EQ(a->rooms->room_name(), first_room);

  friends_match(*a, *b);
  EXPECT_NE(a->rooms->room_name(), first_room);
  EXPECT_FALSE(a->toasted("Could not create a room, try again!"));
  EXPECT_NE(b->text("NoRoomText"), "No Room Exist");
  EXPECT_EQ(a->rooms->player_count(), 2);
  for (Phone* p : {a, b}) EXPECT_EQ(p->game.ctx().data_manager().playerData.coins, 5000 - 2 * 500) << "two stakes";
}

TEST_P(RoomWaysOut, BackWhileTheCreateWaitsLeavesTheRoomItGets) {
  Phone* a = nullptr;
  Phone* b = nullptr;
  std::tie(a, b) = two_phones();  // plain names: clang 14's lambdas cannot capture a structured binding
  a->create();
  const std::string code = a->code();
  ASSERT_EQ(a->rooms->state(), ConnectionState::JoiningRoom) << "the create waits for the server";
  a->press("connectingbackbtn");
  EXPECT_TRUE(a->shown("CreateORjoinPanel"));
  EXPECT_FALSE(a->shown("Connectingpanel"));
  // The create completes, and the room is left at once.
  ASSERT_TRUE(run_until([&] { return a->rooms->state() == ConnectionState::Connected; }));
  run(0.5);
  EXPECT_FALSE(a->rooms->in_room());
  EXPECT_TRUE(a->shown("CreateORjoinPanel"));

  // A friend who tries that code starts nothing.
  b->join(code);
  run(3);
  EXPECT_FALSE(b->rooms->in_room());
  EXPECT_EQ(a->scene(), "MenuScene");
  EXPECT_EQ(b->scene(), "MenuScene");
  EXPECT_EQ(a->game.ctx().data_manager().playerData.coins, 5000);
}

TEST_P(RoomWaysOut, BackWhileTheJoinWaitsLeavesTheRoomItGets) {
  Phone* a = nullptr;
  Phone* b = nullptr;
  std::tie(a, b) = two_phones();  // plain names: clang 14's lambdas cannot capture a structured binding
  a->create();
  ASSERT_TRUE(run_until([&] { return a->rooms->in_room(); }));
  b->join(a->code());
  ASSERT_EQ(b->rooms->state(), ConnectionState::JoiningRoom) << "the join waits for the server";
  b->press("connectingbackbtn");
  EXPECT_TRUE(b->shown("CreateORjoinPanel"));
  ASSERT_TRUE(run_until([&] { return b->rooms->state() == ConnectionState::Connected; }));
  run(3);
  EXPECT_FALSE(b->rooms->in_room());
  EXPECT_EQ(a->scene(), "MenuScene") << "no match with a friend who went back";
  EXPECT_EQ(b->scene(), "MenuScene");
  EXPECT_EQ(a->text("OtherplayerName"), "Waiting...") << "the creator waits for another friend";
  EXPECT_EQ(b->game.ctx().data_manager().playerData.coins, 5000);
}

TEST_P(RoomWaysOut, AJoinToACodeNobodyHoldsSaysNoRoomExistWhereItCanBeSeen) {
  Phone* a = nullptr;
  Phone* b = nullptr;
  std::tie(a, b) = two_phones();  // plain names: clang 14's lambdas cannot capture a structured binding
  (void)a;
  b->join("1234567");
  ASSERT_TRUE(run_until([&] { return b->shown("NoRoomText"); }));
  EXPECT_EQ(b->text("NoRoomText"), "No Room Exist");
  EXPECT_TRUE(b->seen("NoRoomText")) << "not under the connecting panel";
  EXPECT_FALSE(b->shown("Connectingpanel"));
  EXPECT_TRUE(b->shown("JoinPanel")) << "the code can be typed again";
  EXPECT_FALSE(b->rooms->in_room());
}

TEST_P(RoomWaysOut, TheServerGoneWhileAPlayerWaitsEndsTheWaitWithAToast) {
  Phone* a = nullptr;
  Phone* b = nullptr;
  std::tie(a, b) = two_phones();  // plain names: clang 14's lambdas cannot capture a structured binding
  a->create();
  b->create();
  ASSERT_TRUE(run_until([&] { return a->rooms->in_room() && b->rooms->in_room(); }));
  net_->kill_server();
  run(1);
  // One goes back with the back key at once; the other waits for the room client to give up.
  press_back_key(*a);
  EXPECT_TRUE(a->shown("CreateORjoinPanel"));
  EXPECT_FALSE(a->shown("Connectingpanel"));
  EXPECT_FALSE(a->shown("ExitPanel")) << "the back key went back, it did not ask to quit";
  ASSERT_TRUE(run_until([&] { return !b->shown("Connectingpanel"); }, 12)) << "within the room's time-to-live";
  EXPECT_TRUE(b->toasted(RoomLostLine(RoomExit::ServerGone)));
  EXPECT_TRUE(b->shown("CreateORjoinPanel"));
  EXPECT_FALSE(b->rooms->in_room());
  for (Phone* p : {a, b}) EXPECT_EQ(p->game.ctx().data_manager().playerData.coins, 5000);
}

TEST_P(RoomWaysOut, TheBackKeyOnTheWaitingPanelGoesBackOnce) {
  Phone* a = nullptr;
  Phone* b = nullptr;
  std::tie(a, b) = two_phones();  // plain names: clang 14's lambdas cannot capture a structured binding
  (void)b;
  a->create();
  ASSERT_TRUE(run_until([&] { return a->rooms->in_room(); }));
  a->game.engine().input().set_back_key(true);
  run(0.5);  // held for many frames: one back, and no exit panel
  a->game.engine().input().set_back_key(false);
  a->game.frame(kFrame_s);
  EXPECT_TRUE(a->shown("CreateORjoinPanel"));
  EXPECT_FALSE(a->shown("ExitPanel"));
  run(0.5);
  EXPECT_FALSE(a->rooms->in_room());
}

INSTANTIATE_TEST_SUITE_P(Network, RoomWaysOut, ::testing::Values(Over::Hub, Over::Sockets),
                         [](const auto& test_case) { return test_case.param == Over::Hub ? "hub" : "sockets"; });

}  // namespace
}  // namespace qv::test
