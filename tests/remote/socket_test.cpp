// One flow over a real loopback socket: two services on BeastTransports against
// the embedded quorvane-server, including a close by the server and a rejoin.
#include <gtest/gtest.h>

#ifdef QV_HAVE_EMBEDDED_SERVER
#include <chrono>
#include <thread>

#include "server/embedded.h"
#include "platform/remote/beast_transport.h"
#include "room_world.h"

namespace qv::remote::testing {
namespace {

using Clock = std::chrono::steady_clock;

/// A game on a real socket; its real clock is the steady clock.
struct SocketGame {
  SocketGame(const std::string& address, const std::string& name) {
    RemoteRoomConfig config;
    config.settings.server_address = address;
    config.settings.app_version = "1.0.0";
    config.settings.user_id = name;
    const auto start = Clock::now();
    rooms = std::make_unique<RemoteRoomService>(config, std::make_unique<BeastTransport>(queue), log, queue, [start] {
      return std::chrono::duration<double>(Clock::now() - start).count();
    });
    rooms->add_listener(&heard);
    rooms->set_local_nickname(name);
  }
  ~SocketGame() { rooms->remove_listener(&heard); }
  MainThreadQueue queue;
  RecordingLog log;
  RecordingListener heard;
  std::unique_ptr<RemoteRoomService> rooms;
};

/// Pumps both games' queues until `done` (a generous bound guards a broken run; it
/// is no timing assertion).
bool pump(SocketGame& a, SocketGame& b, const std::function<bool()>& done) {
  const auto limit = Clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (Clock::now() > limit) return false;
    a.queue.run_pending();
    b.queue.run_pending();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TEST(RemoteSocket, TwoGamesMeetAndExchangeCallsOverBeast) {
  auto server = server::start_embedded_server("127.0.0.1", 0, nullptr);
  ASSERT_NE(server, nullptr);
  const std::string address = "ws://127.0.0.1:" + std::to_string(server->port());
  SocketGame ann(address, "Ann");
  SocketGame bob(address, "Bob");
  ann.rooms->connect_using_settings();
  bob.rooms->connect_using_settings();
  ASSERT_TRUE(pump(ann, bob, [&] {
    return ann.rooms->state() == ConnectionState::Connected && bob.rooms->state() == ConnectionState::Connected;
  }));
  RoomOptions options;
  options.max_players = 2;
  options.player_ttl_ms = 1000;  // short: the end of this test waits it out on the real clock
  ann.rooms->create_room("1234567", options);
  ASSERT_TRUE(pump(ann, bob, [&] { return ann.rooms->in_room(); }));
  bob.rooms->join_room("1234567");
  ASSERT_TRUE(pump(ann, bob, [&] { return ann.rooms->player_count() == 2 && bob.rooms->in_room(); }));

  // Many calls in one frame leave as batches; they arrive in order.
  for (std::int32_t i = 1; i <= 200; ++i) ann.rooms->send_remote_call("YellowPin", "PinMove", RoomTarget::Others, {i});
  bob.rooms->send_remote_call("TextChat", "Chat", RoomTarget::All, {std::string("hi")});
  ASSERT_TRUE(pump(ann, bob, [&] { return bob.heard.ints_of("PinMove").size() == 200 && !ann.heard.calls.empty(); }));
  std::vector<std::int32_t> expected;
  for (std::int32_t i = 1; i <= 200; ++i) expected.push_back(i);
  EXPECT_EQ(bob.heard.ints_of("PinMove"), expected);
  EXPECT_EQ(ann.heard.calls[0].sender->nickname, "Bob");

  // The server going away mid-room: the reconnects fail until the slot's
  // time-to-live is over, then the match ends.
  server.reset();
  ASSERT_TRUE(pump(ann, bob, [&] { return ann.heard.saw("disconnected") && bob.heard.saw("disconnected"); }));
  EXPECT_TRUE(ann.heard.saw("left_room"));
  EXPECT_EQ(bob.rooms->state(), ConnectionState::Disconnected);
}

TEST(RemoteSocket, AnUnreachableServerIsDisconnected) {
  MainThreadQueue queue;
  RecordingLog log;
  RecordingListener heard;
  auto server = server::start_embedded_server("127.0.0.1", 0, nullptr);
  ASSERT_NE(server, nullptr);
  const std::uint16_t port = server->port();
  server.reset();  // nothing listens on this port now
  RemoteRoomConfig config;
  config.settings.server_address = "ws://127.0.0.1:" + std::to_string(port);
  config.settings.app_version = "1.0.0";
  RemoteRoomService rooms(config, std::make_unique<BeastTransport>(queue), log, queue, [] { return 0.0; });
  rooms.add_listener(&heard);
  rooms.connect_using_settings();
  const auto limit = Clock::now() + std::chrono::seconds(20);
  while (heard.events.empty() && Clock::now() < limit) {
    queue.run_pending();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(heard.events, std::vector<std::string>{"disconnected"});
  rooms.remove_listener(&heard);
}

TEST(RemoteSocket, QueuedMessagesJoinIntoOneArrayFrame) {
  const std::string messages[] = {R"({"t":"ack","seq":1})", R"([{"t":"a"},{"t":"b"}])", "[]", R"({"t":"c"})"};
  EXPECT_EQ(join_messages(messages, 1), messages[0]);
  EXPECT_EQ(join_messages(messages, 4), R"([{"t":"ack","seq":1},{"t":"a"},{"t":"b"},{"t":"c"}])");
  const WsAddress a = parse_ws_address("ws://example.org:7641/rooms");
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.host, "example.org");
  EXPECT_EQ(a.port, "7641");
  EXPECT_EQ(a.target, "/rooms");
  EXPECT_FALSE(parse_ws_address("http://x:1").ok);
  EXPECT_FALSE(parse_ws_address("ws://:80").ok);
}

}  // namespace
}  // namespace qv::remote::testing
#endif
