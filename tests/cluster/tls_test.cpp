// wss:// between the game's room client and nodes that serve TLS: two clients
// on two nodes meet (the redirect names the owner's wss:// address) and trade
// a call; a client that does not trust the certificate never connects.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cluster.h"
#include "platform/main_thread_queue.h"
#include "platform/remote/beast_transport.h"
#include "platform/remote/remote_room_service.h"

namespace qv::cluster {
namespace {

using Clock = std::chrono::steady_clock;

class QuietLog final : public Log {
 public:
  void write(LogLevel, std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

class Heard final : public RoomListener {
 public:
  void on_connected() override { events.push_back("connected"); }
  void on_disconnected(std::string_view cause) override { events.push_back("disconnected:" + std::string(cause)); }
  void on_joined_room() override { events.push_back("joined"); }
  void on_create_room_failed(std::int32_t code, std::string_view) override {
    events.push_back("create_failed:" + std::to_string(code));
  }
  void on_remote_call(const RemoteCall& call) override { events.push_back("call:" + call.method); }
  bool saw(const std::string& e) const {
    for (const auto& x : events)
      if (x == e) return true;
    return false;
  }
  std::vector<std::string> events;
};

struct Client {
  explicit Client(const std::string& address, const std::string& user) {
    remote::RemoteRoomConfig config;
    config.settings.server_address = address;
    config.settings.app_version = "1.0.0";
    config.settings.user_id = user;
    rooms = std::make_unique<remote::RemoteRoomService>(config, std::make_unique<remote::BeastTransport>(queue), log,
                                                        queue, [] { return 0.0; });
    rooms->add_listener(&heard);
  }
  ~Client() { rooms->remove_listener(&heard); }
  MainThreadQueue queue;
  QuietLog log;
  Heard heard;
  std::unique_ptr<remote::RemoteRoomService> rooms;
};

/// Pumps the clients' queues until `done` (bounded against a broken run; no timing is asserted).
bool pump(std::vector<Client*> clients, const std::function<bool()>& done) {
  const auto limit = Clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (Clock::now() > limit) return false;
    for (Client* c : clients) c->queue.run_pending();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TEST(ClusterTls, ClientsOnTwoTlsNodesMeetOverWss) {
  Cluster cluster(2, 1200, true);
  ASSERT_TRUE(cluster.ok()) << cluster.problem();
  // The client trusts the system's certificates; here that is the test's own.
  setenv("SSL_CERT_FILE", cluster.certificate().c_str(), 1);
  Client ann(cluster.address(0), "ann");
  Client bob(cluster.address(1), "bob");
  ann.rooms->connect_using_settings();
  bob.rooms->connect_using_settings();
  ASSERT_TRUE(pump({&ann, &bob}, [&] { return ann.heard.saw("connected") && bob.heard.saw("connected"); }))
      << (ann.heard.events.empty() ? "" : ann.heard.events.back());
  RoomOptions options;
  options.max_players = 2;
  // The node takes codes once its link to Redis is up: until then it says so.
  ASSERT_TRUE(pump({&ann}, [&] {
    if (ann.rooms->in_room()) return true;
    if (ann.rooms->state() == ConnectionState::Connected) ann.rooms->create_room("5100001", options);
    return false;
  }));
  bob.rooms->join_room("5100001");
  ASSERT_TRUE(pump({&ann, &bob}, [&] { return bob.rooms->in_room() && ann.rooms->player_count() == 2; }))
      << (bob.heard.events.empty() ? "" : bob.heard.events.back());
  ann.rooms->send_remote_call("Dice", "DiceRollMethod", RoomTarget::Others, {5});
  EXPECT_TRUE(pump({&ann, &bob}, [&] { return bob.heard.saw("call:DiceRollMethod"); }));
  unsetenv("SSL_CERT_FILE");
}

TEST(ClusterTls, AClientThatDoesNotTrustTheCertificateNeverConnects) {
  Cluster cluster(1, 1200, true);
  ASSERT_TRUE(cluster.ok()) << cluster.problem();
  setenv("SSL_CERT_FILE", "/nonexistent/quorvane-test.pem", 1);
  Client eve(cluster.address(0), "eve");
  eve.rooms->connect_using_settings();
  ASSERT_TRUE(pump({&eve}, [&] { return !eve.heard.events.empty(); }));
  ASSERT_EQ(eve.heard.events.size(), 1u);
  EXPECT_NE(eve.heard.events[0].find("TLS handshake"), std::string::npos) << eve.heard.events[0];
  unsetenv("SSL_CERT_FILE");
}

}  // namespace
}  // namespace qv::cluster
