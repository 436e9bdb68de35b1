// One whole realtime match over real sockets: the embedded quorvane-server on
// a free loopback port, started and stopped here, and two games whose room
// clients speak to it over WebSocket. The games run on virtual time; the
// network is real, so each frame gives it a moment.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/remote_match_fixture.h"
#include "server/embedded.h"
#include "platform/remote/beast_transport.h"

namespace qv::test {
namespace {

TEST(RealtimeOverSockets, AWholeMatchThroughTheServerEndsAlikeOnBothDevices) {
  auto server = server::start_embedded_server("127.0.0.1", 0, nullptr);
  ASSERT_NE(server, nullptr);
  const auto started = std::chrono::steady_clock::now();
  RemotePhoneSetup setup{
      .transport = [](MainThreadQueue& q, const std::string&) { return std::make_unique<remote::BeastTransport>(q); },
      .real_now_s =
          [started] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); },
      .address = "ws://127.0.0.1:" + std::to_string(server->port())};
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

}  // namespace
}  // namespace qv::test
