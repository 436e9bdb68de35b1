// One whole realtime match over real sockets: the embedded quorvane-server on
// a free loopback port, started and stopped here, and two games whose room
// clients speak to it over WebSocket. The games run on virtual time; the
// network is real, so each frame gives it a moment.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/remote_match_fixture.h"
#include "match/replay_recorder.h"
#include "net/replay_dice_check.h"
#include "server/embedded.h"
#include "platform/remote/beast_transport.h"

namespace qv::test {
namespace {

/// The two games' room clients over real WebSocket to the server on `port`, on a wall clock
/// that starts now.
RemotePhoneSetup OverSockets(std::uint16_t port) {
  const auto started = std::chrono::steady_clock::now();
  return {
      .transport = [](MainThreadQueue& q, const std::string&) { return std::make_unique<remote::BeastTransport>(q); },
      .real_now_s =
          [started] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); },
      .address = "ws://127.0.0.1:" + std::to_string(port)};
}

TEST(RealtimeOverSockets, AWholeMatchThroughTheServerEndsAlikeOnBothDevices) {
  auto server = server::start_embedded_server("127.0.0.1", 0, nullptr);
  ASSERT_NE(server, nullptr);
  const RemotePhoneSetup setup = OverSockets(server->port());
  {
    RemoteMatch m(setup, [](double) { std::this_thread::sleep_for(std::chrono::microseconds(500)); });
    ASSERT_TRUE(m.meet());
    EXPECT_EQ(m.coins(kYellow), kMatchCoins - 500);
    EXPECT_EQ(m.coins(kRed), kMatchCoins - 500);
    m.play_to_the_end("YELLOW");
    EXPECT_EQ(m.pin(kRed, "YELLOW").PinFinalvalue, 100);
    m.expect_won_by(kYellow);
  }
  server.reset();  // every connection closed, the thread joined
}

// The same with the fair dice every realtime match plays with: the rolls are
// the ones both devices' links fix, and either device's replay verifies.
TEST(RealtimeOverSockets, AWholeMatchWithFairDiceEndsAlikeAndEitherReplayVerifies) {
  auto server = server::start_embedded_server("127.0.0.1", 0, nullptr);
  ASSERT_NE(server, nullptr);
  RemotePhoneSetup setup = OverSockets(server->port());
  setup.unchecked_dice = false;
  {
    RemoteMatch m(setup, [](double) { std::this_thread::sleep_for(std::chrono::microseconds(500)); });
    ASSERT_TRUE(m.meet());
    m.play_to_the_end("YELLOW");  // the forced values are not taken: the dice decide
    const int winner = m.pin(kYellow, "YELLOW").PinFinalvalue == 100 ? kYellow : kRed;
    m.expect_won_by(winner);
    const int rolls = m.dice(kYellow).fair().rolls();
    EXPECT_GT(rolls, 10);
    EXPECT_EQ(m.dice(kRed).fair().rolls(), rolls);
    for (int i : {kYellow, kRed}) {
      SCOPED_TRACE(i);
      EXPECT_FALSE(m.dice(i).unchecked());
      EXPECT_EQ(m.dice(i).link->counts().dropped, 0);
      m.phone(i).game.load_scene(1);
      const std::optional<Replay> replay = LoadReplay(m.phone(i).game.ctx(), 0);
      ASSERT_TRUE(replay);
      EXPECT_EQ(ReplayDiceCheckText(CheckReplayDice(*replay)),
                "fair: " + std::to_string(rolls) + " of " + std::to_string(rolls) + " rolls verified");
    }
  }
  server.reset();
}

TEST(RealtimeOverSockets, TheServerKilledMidMatchEndsItOnBothDevicesWithAPanel) {
  auto server = server::start_embedded_server("127.0.0.1", 0, nullptr);
  ASSERT_NE(server, nullptr);
  // The room clients' clock runs with the games' frames, so the 10 s the slot
  // is kept pass in a moment.
  auto now_s = std::make_shared<double>(0);
  RemotePhoneSetup setup = OverSockets(server->port());
  setup.real_now_s = [now_s] { return *now_s; };
  RemoteMatch m(setup, [now_s](double dt_s) {
    *now_s += dt_s;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  });
  ASSERT_TRUE(m.meet());
  ASSERT_EQ(m.roll(5), TapResult::Ok);
  m.advance(0.4);  // mid-turn
  server.reset();
  ASSERT_TRUE(
      m.run_until([&] { return m.phone(kYellow).shown("RoomLostPanel") && m.phone(kRed).shown("RoomLostPanel"); }, 12));
  for (int i : {kYellow, kRed}) {
    EXPECT_TRUE(m.dice(i).match_over());
    EXPECT_EQ(m.coins(i), kMatchCoins - 500);
    EXPECT_EQ(m.phone(i).game.tap("OnClickRoomLostLeave"), TapResult::Ok);
  }
  EXPECT_TRUE(m.run_until([&] { return !m.phone(kYellow).game.find("Dice") && !m.phone(kRed).game.find("Dice"); }, 10));
}

}  // namespace
}  // namespace qv::test
