// Three quorvane-server nodes and one redis-server on loopback, spoken to over
// raw WebSockets: a code is taken once across nodes, a join on the wrong node is
// redirected with a seat that works once, a rejoin is redirected and its token
// holds on the room's node, a killed node's codes come free, and with Redis away
// creates and joins are refused while a running room goes on, and a Redis that
// stops answering is a refusal rather than a wait; and quick-match players of two
// nodes meet, one whose partner's node dies waits again, and many who queue at
// once on three nodes are each seated once, in pairs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "cluster.h"
#include "server/testing/ws_client.h"

namespace qv::cluster {
namespace {

using json = nlohmann::json;
using server::testing::WsClient;
using Clock = std::chrono::steady_clock;

/// One raw client; `next(type)` skips other messages (batches are split).
class Peer {
 public:
  Peer(std::uint16_t port, const std::string& user) : user_(user) {
    std::string error;
    ws_ = WsClient::connect("127.0.0.1", port, error);
    if (!ws_) {
      ADD_FAILURE() << "connect to " << port << ": " << error;
      return;
    }
    send({{"t", "hello"}, {"app_version", "1.0"}, {"user_id", user}, {"nickname", user}});
    next("welcome");
  }
  bool ok() const { return ws_ != nullptr; }
  void send(const json& j) {
    if (ws_) ws_->send_text(j.dump());
  }
  /// The next message of this type (up to 5 s); a null json when none came.
  json next(const std::string& type) {
    const auto limit = Clock::now() + std::chrono::seconds(5);
    while (ws_ && Clock::now() < limit) {
      while (!pending_.empty()) {
        json m = pending_.front();
        pending_.erase(pending_.begin());
        if (m.value("t", "") == type) return m;
      }
      const auto frame = ws_->read(200);
      if (!frame) {
        if (ws_->closed()) break;
        continue;
      }
      json j = json::parse(*frame, nullptr, false);
      if (j.is_array())
        for (auto& m : j) pending_.push_back(m);
      else
        pending_.push_back(j);
    }
    return json();
  }
  /// The answer to a create / join / rejoin: joined, *_failed or redirect.
  json answer() {
    const auto limit = Clock::now() + std::chrono::seconds(5);
    while (ws_ && Clock::now() < limit) {
      for (std::size_t i = 0; i < pending_.size(); ++i) {
        const std::string t = pending_[i].value("t", "");
        if (t == "joined" || t == "redirect" || t.find("_failed") != std::string::npos) {
          json m = pending_[i];
          pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
          return m;
        }
      }
      const auto frame = ws_->read(200);
      if (!frame) {
        if (ws_->closed()) break;
        continue;
      }
      json j = json::parse(*frame, nullptr, false);
      if (j.is_array())
        for (auto& m : j) pending_.push_back(m);
      else
        pending_.push_back(j);
    }
    return json{{"t", "no answer"}};
  }
  json create(const std::string& room, int ttl_ms = 0) {
    send({{"t", "create"}, {"room", room}, {"options", {{"max_players", 2}, {"player_ttl_ms", ttl_ms}}}});
    return answer();
  }
  json join(const std::string& room) {
    send({{"t", "join"}, {"room", room}});
    return answer();
  }
  void drop() { ws_.reset(); }

 private:
  std::string user_;
  std::unique_ptr<WsClient> ws_;
  std::vector<json> pending_;
};

std::string kind(const json& answer) {
  const std::string t = answer.value("t", "");
  return t.find("_failed") != std::string::npos ? t + ":" + answer.value("name", "") : t;
}

/// Repeats `attempt` until it gives `want` (a bound guards a broken run; no timing is asserted).
template <typename F>
std::string until(const std::string& want, F attempt, int limit_s = 15) {
  const auto limit = Clock::now() + std::chrono::seconds(limit_s);
  std::string got;
  while (Clock::now() < limit) {
    got = attempt();
    if (got == want) return got;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return got;
}

class ClusterDirectory : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(cluster.ok()) << cluster.problem(); }
  Cluster cluster{3};
};

TEST_F(ClusterDirectory, ACodeIsTakenOnceAcrossNodes) {
  Peer a(cluster.port(0), "ann");
  Peer b(cluster.port(1), "bob");
  Peer c(cluster.port(2), "cid");
  EXPECT_EQ(kind(a.create("4711001")), "joined");
  EXPECT_EQ(kind(b.create("4711001")), "create_failed:room_exists");
  EXPECT_EQ(kind(c.create("4711001")), "create_failed:room_exists");
  // Another code is free on any node, and a removed room gives its code back.
  EXPECT_EQ(kind(b.create("4711002")), "joined");
  b.send({{"t", "leave"}});
  b.next("left_room");
  // (the release reaches Redis just after the leave's answer)
  EXPECT_EQ(until("joined", [&] { return kind(c.create("4711002")); }), "joined");
}

TEST_F(ClusterDirectory, AJoinOnAnotherNodeIsRedirectedWithASeatThatWorksOnce) {
  Peer a(cluster.port(0), "ann");
  ASSERT_EQ(kind(a.create("4712001", 10000)), "joined");
  Peer b(cluster.port(1), "bob");
  const json redirect = b.join("4712001");
  ASSERT_EQ(kind(redirect), "redirect") << redirect.dump();
  EXPECT_EQ(redirect["op"], "join");
  EXPECT_EQ(redirect["address"], cluster.address(0));
  const std::string seat = redirect.value("seat", "");
  ASSERT_FALSE(seat.empty());

  // The seat is for bob in this room: another user cannot take it.
  Peer eve(cluster.port(0), "eve");
  eve.send({{"t", "join"}, {"room", "4712001"}, {"seat", seat + "x"}});
  EXPECT_EQ(kind(eve.answer()), "join_failed:bad_seat");

  Peer b_there(cluster.port(0), "bob");
  b_there.send({{"t", "join"}, {"room", "4712001"}, {"seat", seat}});
  const json joined = b_there.answer();
  ASSERT_EQ(kind(joined), "joined") << joined.dump();
  EXPECT_EQ(joined["actor"], 2);
  EXPECT_EQ(a.next("entered")["player"]["user_id"], "bob");
  // Used once.
  Peer b_again(cluster.port(0), "bob");
  b_again.send({{"t", "join"}, {"room", "4712001"}, {"seat", seat}});
  EXPECT_EQ(kind(b_again.answer()), "join_failed:bad_seat");

  // Bob drops; his rejoin on a third node is redirected, and the token holds on the room's node.
  const std::string token = joined["token"];
  b_there.drop();
  a.next("left");
  Peer b_back(cluster.port(2), "bob");
  b_back.send({{"t", "rejoin"}, {"room", "4712001"}, {"token", token}, {"ack", 0}});
  const json to_owner = b_back.answer();
  ASSERT_EQ(kind(to_owner), "redirect") << to_owner.dump();
  EXPECT_EQ(to_owner["op"], "rejoin");
  EXPECT_FALSE(to_owner.contains("seat"));
  Peer b_home(cluster.port(0), "bob");
  b_home.send({{"t", "rejoin"}, {"room", "4712001"}, {"token", token}, {"ack", 0}});
  const json rejoined = b_home.answer();
  ASSERT_EQ(kind(rejoined), "joined") << rejoined.dump();
  EXPECT_TRUE(rejoined["rejoin"]);
  EXPECT_EQ(rejoined["actor"], 2);

  // Calls between the two go through the room's node alone.
  a.send({{"t", "call"}, {"seq", 1}, {"to", "others"}, {"obj", "Dice"}, {"m", "DiceRollMethod"}, {"args", {4}}});
  const json call = b_home.next("call");
  EXPECT_EQ(call["args"], json::array({4}));
  EXPECT_EQ(call["from"], 1);

  const std::string m1 = http_get(cluster.port(1), "/metrics");
  const std::string m2 = http_get(cluster.port(2), "/metrics");
  EXPECT_EQ(metric(m1, "qv_redirects_total"), 1);
  EXPECT_EQ(metric(m2, "qv_redirects_total"), 1);
  EXPECT_EQ(metric(m1, "qv_directory_seats_reserved_total"), 1);
  const std::string m0 = http_get(cluster.port(0), "/metrics");
  EXPECT_EQ(metric(m0, "qv_directory_seats_taken_total"), 1);
  EXPECT_EQ(metric(m0, "qv_directory_seats_refused_total"), 2);
  EXPECT_EQ(metric(m0, "qv_directory_leases"), 1);
}

TEST_F(ClusterDirectory, AKilledNodesCodesComeFreeWhenItsLeasesRunOut) {
  {
    Peer a(cluster.port(0), "ann");
    ASSERT_EQ(kind(a.create("4713001")), "joined");
    // The owner renews the lease: the code is still taken after several lease periods.
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    Peer b(cluster.port(1), "bob");
    EXPECT_EQ(kind(b.create("4713001")), "create_failed:room_exists");
    EXPECT_GE(metric(http_get(cluster.port(0), "/metrics"), "qv_directory_lease_renewals_total"), 2);
    cluster.kill_node(0);
  }
  Peer b(cluster.port(1), "bob");
  // Until the lease runs out a join is sent to the dead node; then the code is free.
  EXPECT_EQ(until("joined", [&] { return kind(b.create("4713001")); }), "joined");
  Peer c(cluster.port(2), "cid");
  const json redirect = c.join("4713001");
  ASSERT_EQ(kind(redirect), "redirect");
  EXPECT_EQ(redirect["address"], cluster.address(1));
}

TEST_F(ClusterDirectory, WithRedisAwayCreatesAndJoinsAreRefusedAndARunningRoomGoesOn) {
  Peer a(cluster.port(0), "ann");
  ASSERT_EQ(kind(a.create("4714001")), "joined");
  Peer b(cluster.port(0), "bob");
  ASSERT_EQ(kind(b.join("4714001")), "joined");
  cluster.stop_redis();

  Peer c(cluster.port(1), "cid");
  EXPECT_EQ(until("create_failed:directory_unavailable", [&] { return kind(c.create("4714002")); }),
            "create_failed:directory_unavailable");
  EXPECT_EQ(kind(c.join("4714001")), "join_failed:directory_unavailable");
  a.send({{"t", "call"}, {"seq", 1}, {"to", "others"}, {"obj", "Dice"}, {"m", "DiceRollMethod"}, {"args", {6}}});
  EXPECT_EQ(b.next("call")["args"], json::array({6}));
  // Past the lease the room still runs on its node.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  a.send({{"t", "call"}, {"seq", 2}, {"to", "others"}, {"obj", "Dice"}, {"m", "DiceRollMethod"}, {"args", {3}}});
  EXPECT_EQ(b.next("call")["args"], json::array({3}));

  // Redis comes back empty: the owner takes its code again, so it is not free elsewhere.
  ASSERT_TRUE(cluster.start_redis());
  EXPECT_EQ(until("create_failed:room_exists", [&] { return kind(c.create("4714001")); }), "create_failed:room_exists");
  EXPECT_EQ(metric(http_get(cluster.port(0), "/metrics"), "qv_directory_lease_reclaims_total"), 1);
  EXPECT_EQ(kind(c.join("4714001")), "redirect");
}

TEST_F(ClusterDirectory, ARedisThatStopsAnsweringIsARefusalNotAWait) {
  Peer a(cluster.port(0), "ann");
  ASSERT_EQ(kind(a.create("4715001")), "joined");
  cluster.pause_redis(true);
  Peer c(cluster.port(1), "cid");
  // The node gives up waiting and says so (the peer waits up to 5 s for an answer).
  EXPECT_EQ(kind(c.create("4715002")), "create_failed:directory_unavailable");
  cluster.pause_redis(false);
  EXPECT_EQ(until("joined", [&] { return kind(c.create("4715002")); }), "joined");
  EXPECT_EQ(kind(c.create("4715001")), "create_failed:in_room");
  Peer d(cluster.port(2), "dan");
  EXPECT_EQ(until("create_failed:room_exists", [&] { return kind(d.create("4715001")); }), "create_failed:room_exists")
      << "the room's node kept or took back its code";
}

TEST_F(ClusterDirectory, ANodeThatSaysListeningTakesACreateAtOnce) {
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(cluster.start_node()) << cluster.problem();
    Peer p(cluster.port(cluster.size() - 1), "early" + std::to_string(i));
    EXPECT_EQ(kind(p.create("4716" + std::to_string(100 + i))), "joined") << "node " << cluster.size() - 1;
  }
}

TEST_F(ClusterDirectory, HealthSaysNotReadyWhileTheDirectoryIsAway) {
  EXPECT_EQ(http_get(cluster.port(0), "/healthz"), "ok\n");
  cluster.stop_redis();
  EXPECT_EQ(until("not ready\n", [&] { return http_get(cluster.port(0), "/healthz"); }), "not ready\n");
  Peer c(cluster.port(0), "cid");
  EXPECT_EQ(kind(c.create("4717001")), "create_failed:directory_unavailable");
  ASSERT_TRUE(cluster.start_redis());
  EXPECT_EQ(until("ok\n", [&] { return http_get(cluster.port(0), "/healthz"); }), "ok\n");
  EXPECT_EQ(kind(c.create("4717001")), "joined");
}

// The game services of every node keep their users and leaderboards in the one
// Redis: a score reported through one node is ranked by the other.
TEST(ClusterLeaderboard, RowsAgreeWhicheverNodeAnswers) {
  Cluster cluster{2};
  ASSERT_TRUE(cluster.ok()) << cluster.problem();
  const std::string board = "quorvane_coins";
  auto sign_in = [](Peer& p, const std::string& user, char secret) {
    p.send({{"t", "sign_in"}, {"user_id", user}, {"secret", std::string(40, secret)}, {"name", user}, {"avatar", 2}});
  };
  Peer ann(cluster.port(0), "ann");
  Peer bob(cluster.port(1), "bob");
  ASSERT_TRUE(ann.ok() && bob.ok());
  sign_in(ann, "ann", 'a');
  ASSERT_EQ(ann.next("signed_in").value("user_id", ""), "ann");
  sign_in(bob, "bob", 'b');
  ASSERT_EQ(bob.next("signed_in").value("user_id", ""), "bob");
  ann.send({{"t", "report_score"}, {"board", board}, {"score", 5200}});
  EXPECT_EQ(ann.next("score_reported").value("best", -1), 5200);
  bob.send({{"t", "report_score"}, {"board", board}, {"score", 6100}});
  EXPECT_EQ(bob.next("score_reported").value("best", -1), 6100);
  bob.send({{"t", "report_score"}, {"board", board}, {"score", 10}});
  EXPECT_EQ(bob.next("score_reported").value("best", -1), 6100);  // the best is kept

  ann.send({{"t", "load_scores"}, {"board", board}, {"count", 3}});
  bob.send({{"t", "load_scores"}, {"board", board}, {"count", 3}});
  const json on_first = ann.next("scores");
  const json on_second = bob.next("scores");
  const json rows = json::array(
      {{{"user_id", "bob"}, {"rank", 1}, {"score", 6100}}, {{"user_id", "ann"}, {"rank", 2}, {"score", 5200}}});
  EXPECT_EQ(on_first["rows"], rows) << on_first;
  EXPECT_EQ(on_second["rows"], rows) << on_second;
  EXPECT_EQ(on_first["player"]["rank"], 2);
  EXPECT_EQ(on_second["player"]["rank"], 1);

  // Ann's id is registered for every node: another device cannot take it on the other one.
  Peer thief(cluster.port(1), "thief");
  sign_in(thief, "ann", 't');
  EXPECT_EQ(thief.next("error").value("name", ""), "bad_credentials");
  thief.send({{"t", "load_users"}, {"user_ids", {"ann"}}});
  EXPECT_EQ(thief.next("error").value("name", ""), "not_signed_in");

  // With Redis away a load is an error answer, not a wait and not an empty board.
  cluster.stop_redis();
  ann.send({{"t", "load_scores"}, {"board", board}, {"count", 3}});
  const json refused = ann.next("error");
  EXPECT_EQ(refused.value("name", ""), "store_failed") << refused;
  EXPECT_EQ(refused.value("ref", ""), "load_scores");
}

}  // namespace
}  // namespace qv::cluster

namespace qv::cluster {
namespace {

json queue_msg() { return json{{"t", "queue"}, {"options", {{"max_players", 2}, {"player_ttl_ms", 10000}}}}; }

TEST_F(ClusterDirectory, QuickMatchPairsPlayersOfTwoNodesThroughRedis) {
  Peer ann(cluster.port(0), "ann");
  ann.send(queue_msg());
  ASSERT_FALSE(ann.next("queued").is_null());
  // Bob queues on another node: he takes Ann's entry and is sent to her node with a seat.
  Peer bob(cluster.port(1), "bob");
  bob.send(queue_msg());
  const json redirect = bob.answer();
  ASSERT_EQ(kind(redirect), "redirect") << redirect.dump();
  EXPECT_EQ(redirect["op"], "join");
  EXPECT_EQ(redirect["address"], cluster.address(0));
  Peer bob_there(cluster.port(0), "bob");
  bob_there.send({{"t", "join"}, {"room", redirect["room"]}, {"seat", redirect["seat"]}});
  const json bob_joined = bob_there.answer();
  ASSERT_EQ(kind(bob_joined), "joined") << bob_joined.dump();
  EXPECT_EQ(bob_joined["players"].size(), 2u);
  const json ann_joined = ann.next("joined");
  ASSERT_FALSE(ann_joined.is_null());
  EXPECT_EQ(ann_joined["players"].size(), 1u) << "the master alone, then entered";
  EXPECT_EQ(ann_joined["master"], ann_joined["actor"]);
  EXPECT_EQ(ann.next("entered")["player"]["user_id"], "bob");
  // The room is a room: a call crosses.
  bob_there.send(
      {{"t", "call"}, {"seq", 1}, {"to", "others"}, {"obj", "Dice"}, {"m", "DiceRollMethod"}, {"args", {3}}});
  EXPECT_EQ(ann.next("call")["m"], "DiceRollMethod");
  const std::string metrics = http_get(cluster.port(0), "/metrics");
  EXPECT_EQ(metric(metrics, "qv_pairings_total"), 1);
  EXPECT_EQ(metric(metrics, "qv_queue_waiting"), 0);
}

TEST_F(ClusterDirectory, AWaitingPlayerWhosePartnerNodeDiesWaitsAgainAndIsPairedNext) {
  Peer ann(cluster.port(0), "ann");
  ann.send(queue_msg());
  ASSERT_FALSE(ann.next("queued").is_null());
  {
    // Bob takes Ann's entry, then his node dies before he goes to hers.
    Peer bob(cluster.port(1), "bob");
    bob.send(queue_msg());
    ASSERT_EQ(kind(bob.answer()), "redirect");
    cluster.kill_node(1);
  }
  // Cid comes later, on the third node: once Ann's entry is back (a seat's lifetime),
  // he is sent to her.
  const auto start = Clock::now();
  json redirect;
  while (Clock::now() - start < std::chrono::seconds(30)) {
    Peer cid(cluster.port(2), "cid");
    cid.send(queue_msg());
    redirect = cid.answer();
    if (kind(redirect) == "redirect") {
      Peer cid_there(cluster.port(0), "cid");
      cid_there.send({{"t", "join"}, {"room", redirect["room"]}, {"seat", redirect["seat"]}});
      EXPECT_EQ(kind(cid_there.answer()), "joined");
      break;
    }
    cid.send({{"t", "unqueue"}});
    cid.next("unqueued");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  ASSERT_EQ(kind(redirect), "redirect") << "Ann never waited again";
  const json ann_joined = ann.next("joined");
  ASSERT_FALSE(ann_joined.is_null());
  EXPECT_EQ(ann.next("entered")["player"]["user_id"], "cid");
}

TEST_F(ClusterDirectory, PlayersQueueingAtOnceOnThreeNodesAreEachSeatedOnceInPairs) {
  constexpr int kPlayers = 12;
  std::mutex mu;
  std::map<std::string, std::vector<std::string>> rooms;  // room -> users seated in it
  std::vector<std::thread> players;
  std::atomic<int> seated{0};
  for (int i = 0; i < kPlayers; ++i) {
    players.emplace_back([&, i] {
      const std::string user = "p" + std::to_string(i);
      Peer home(cluster.port(i % 3), user);
      home.send(queue_msg());
      json answer = home.answer();
      std::unique_ptr<Peer> there;
      if (kind(answer) == "redirect") {
        const std::string address = answer["address"];
        const auto port = static_cast<std::uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
        there = std::make_unique<Peer>(port, user);
        there->send({{"t", "join"}, {"room", answer["room"]}, {"seat", answer["seat"]}});
        answer = there->answer();
      }
      if (kind(answer) == "joined") {
        std::lock_guard<std::mutex> lock(mu);
        rooms[answer["room"]].push_back(user);
      } else {
        ADD_FAILURE() << user << ": " << answer.dump();
      }
      // Stay seated until everyone is, so that no room empties and its name comes free.
      ++seated;
      const auto limit = Clock::now() + std::chrono::seconds(10);
      while (seated.load() < kPlayers && Clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
  }
  for (std::thread& t : players) t.join();
  EXPECT_EQ(rooms.size(), static_cast<std::size_t>(kPlayers / 2));
  std::map<std::string, int> times_seated;
  for (const auto& [room, users] : rooms) {
    EXPECT_EQ(users.size(), 2u) << room;
    for (const std::string& u : users) ++times_seated[u];
  }
  EXPECT_EQ(times_seated.size(), static_cast<std::size_t>(kPlayers));
  for (const auto& [user, n] : times_seated) EXPECT_EQ(n, 1) << user;
  long long waiting = 0;
  for (int node = 0; node < 3; ++node) waiting += metric(http_get(cluster.port(node), "/metrics"), "qv_queue_waiting");
  EXPECT_EQ(waiting, 0);
}

}  // namespace
}  // namespace qv::cluster
