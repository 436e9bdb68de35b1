// A realtime match whose device is out of the room without having left it:
// the server took it out, or the server is gone for good. Over the real room
// client and the room server's core (the in-process hub, virtual time). Each
// copy that is out says why in a panel, takes no more rolls, keeps the stake
// paid, and its one button goes to the menu; no board stands frozen.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/hub_network.h"
#include "app/remote_match_fixture.h"
#include "net/room_lost_panel.h"

namespace qv::test {
namespace {

/// The hub's transport, noting the rejoin token of the last room the client entered.
class TokenTap final : public remote::RoomTransport {
 public:
  TokenTap(std::unique_ptr<remote::RoomTransport> inner, std::string& token)
      : inner_(std::move(inner)), token_(token) {}
  void connect(std::string_view address, Events events) override {
    auto frame = std::move(events.frame);
    events.frame = [this, frame](std::string_view text) {
      const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
      for (const auto& m : j.is_array() ? j : nlohmann::json::array({j}))
        if (m.is_object() && m.value("t", "") == "joined") token_ = m.value("token", "");
      frame(text);
    };
    inner_->connect(address, std::move(events));
  }
  void send(std::string frame) override { inner_->send(std::move(frame)); }
  void close() override { inner_->close(); }

 private:
  std::unique_ptr<remote::RoomTransport> inner_;
  std::string& token_;
};

class RoomLost : public ::testing::Test {
 protected:
  RemotePhoneSetup setup() {
    RemotePhoneSetup s = net.setup();
    auto make = s.transport;
    s.transport = [this, make](MainThreadQueue& q, const std::string& name) -> std::unique_ptr<remote::RoomTransport> {
      return std::make_unique<TokenTap>(make(q, name), tokens[name]);
    };
    return s;
  }
  std::string text_in(RemotePhone& p, const char* panel, const char* line) {
    Node* n = p.game.find_any(panel);
    Node* l = n ? n->find(line) : nullptr;
    return l && l->text() ? l->text()->text : "<none>";
  }
  /// The copy of phone `i` is over, says `why`, and leaves for the menu with the stake paid.
  void expect_counts_as_left(RemoteMatch& m, int i, RoomExit why) {
    RemotePhone& p = m.phone(i);
    SCOPED_TRACE(i == kYellow ? "yellow" : "red");
    EXPECT_TRUE(p.shown("RoomLostPanel"));
    EXPECT_EQ(text_in(p, "RoomLostPanel", "Reason"), std::string(RoomLostLine(why)));
    EXPECT_FALSE(p.shown("WinPanel"));
    EXPECT_FALSE(p.shown("LosePanel"));
    EXPECT_TRUE(m.dice(i).match_over());
    // No roll is taken, whether tapped or asked for directly.
    const int at = m.pin(i, m.dice(i).local_side()).PinFinalvalue;
    m.dice(i).OnMouseDown();
    m.advance(2);
    EXPECT_EQ(m.pin(i, m.dice(i).local_side()).PinFinalvalue, at);
    EXPECT_EQ(m.coins(i), kMatchCoins - 500) << "the stake is not returned";
    ASSERT_EQ(p.game.tap("OnClickRoomLostLeave"), TapResult::Ok);
    ASSERT_TRUE(m.run_until([&] { return p.game.find("Dice") == nullptr; }, 10));
    EXPECT_EQ(m.coins(i), kMatchCoins - 500);
  }

  HubNetwork net;
  std::map<std::string, std::string> tokens;
};

TEST_F(RoomLost, TheServerGoneForGoodEndsTheMatchOnBothDevicesWithAPanel) {
  RemoteMatch m(setup(), net.carrier());
  ASSERT_TRUE(m.meet());
  ASSERT_EQ(m.roll(3), TapResult::Ok);
  m.advance(0.5);  // mid-turn: calls on their way are lost with the server
  net.hub.set_reachable(false);
  net.hub.drop_all();
  ASSERT_TRUE(
      m.run_until([&] { return m.phone(kYellow).shown("RoomLostPanel") && m.phone(kRed).shown("RoomLostPanel"); }, 12))
      << "within the room's 10 s time-to-live";
  for (int i : {kYellow, kRed}) expect_counts_as_left(m, i, RoomExit::ServerGone);
}

TEST_F(RoomLost, ADeviceTheServerTakesOutSaysSoAndTheOtherPlaysOn) {
  RemoteMatch m(setup(), net.carrier());
  ASSERT_TRUE(m.meet());
  ASSERT_FALSE(tokens["Bobby"].empty());
  // Another connection takes red's seat with red's token: the server takes red's device out.
  RawClient& thief = net.raw("thief");
  ASSERT_TRUE(m.run_until([&] { return thief.open(); }, 2));
  thief.send(R"({"t":"hello","app_version":"1.0.0","user_id":"thief","nickname":"Thief"})");
  thief.send(R"({"t":"rejoin","room":"4242424","token":")" + tokens["Bobby"] + R"("})");
  ASSERT_TRUE(m.run_until([&] { return m.phone(kRed).shown("RoomLostPanel"); }, 3));
  EXPECT_TRUE(m.phone(kRed).game.log().contains("took us out"));
  EXPECT_FALSE(m.phone(kYellow).shown("RoomLostPanel")) << "the master is still in its room";
  expect_counts_as_left(m, kRed, RoomExit::TakenOut);
}

TEST_F(RoomLost, AResultAlreadyShownStaysAndNoPanelCoversIt) {
  RemoteMatch m(setup(), net.carrier());
  ASSERT_TRUE(m.meet());
  m.play_to_the_end("RED");
  m.expect_won_by(kRed);
  net.hub.set_reachable(false);
  net.hub.drop_all();
  m.advance(12);
  for (int i : {kYellow, kRed}) EXPECT_FALSE(m.phone(i).shown("RoomLostPanel"));
  m.expect_won_by(kRed);
}

TEST_F(RoomLost, WhileADeviceGetsBackInItSaysSoAndThePanelFollowsOnlyIfItCannot) {
  RemoteMatch m(setup(), net.carrier());
  ASSERT_TRUE(m.meet());
  net.cut("Bobby", 2);  // back within the room's time-to-live
  m.frame();
  EXPECT_TRUE(m.phone(kRed).shown("ReconnectingStrip"));
  EXPECT_FALSE(m.phone(kYellow).shown("ReconnectingStrip"));
  ASSERT_TRUE(m.run_until([&] { return !m.phone(kRed).rooms->is_reconnecting(); }, 5));
  m.frame();
  EXPECT_FALSE(m.phone(kRed).shown("ReconnectingStrip"));
  EXPECT_FALSE(m.phone(kRed).shown("RoomLostPanel"));

  net.cut("Bobby", 15);  // past it
  m.advance(5);
  EXPECT_TRUE(m.phone(kRed).shown("ReconnectingStrip"));
  ASSERT_TRUE(m.run_until([&] { return m.phone(kRed).shown("RoomLostPanel"); }, 8));
  m.frame();
  EXPECT_FALSE(m.phone(kRed).shown("ReconnectingStrip"));
  expect_counts_as_left(m, kRed, RoomExit::ServerGone);
}

}  // namespace
}  // namespace qv::test
