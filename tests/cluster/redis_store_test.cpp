// The Redis store against a real redis-server on a free loopback port: the cases
// every store passes, and what is its own (a Redis that is away).
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>

#include "cluster.h"
#include "server/net/hiredis_link.h"
#include "score_store_contract.h"
#include "server/services/redis_score_store.h"

namespace qv::server::testing {
namespace {

namespace net = boost::asio;

/// One redis-server for the whole program, started on first use; each test keeps
/// its keys under a prefix of its own, so every store starts empty.
std::uint16_t shared_redis_port() {
  struct Redis {
    std::uint16_t port = cluster::free_port();
    cluster::Child child = cluster::spawn({"redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1",
                                           "--save", "", "--appendonly", "no", "--loglevel", "warning"});
    bool up = child.running() && cluster::wait_listening(port, 10000);
  };
  static Redis redis;
  return redis.up ? redis.port : 0;
}

/// The node's loop and link to Redis, as quorvane-server has them.
struct Loop {
  net::io_context ioc;
  net::strand<net::io_context::executor_type> strand{net::make_strand(ioc)};
  std::unique_ptr<HiredisLink> link;

  /// Runs the loop until `ready()` holds or `limit_ms` passed.
  bool run_until(const std::function<bool()>& ready, int limit_ms = 5000) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (!ready()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      ioc.restart();
      ioc.run_one_for(std::chrono::milliseconds(5));
    }
    return true;
  }
};

std::shared_ptr<Loop> connect_to(std::uint16_t port) {
  auto loop = std::make_shared<Loop>();
  loop->link = std::make_unique<HiredisLink>(loop->strand, "127.0.0.1", port, nullptr);
  net::dispatch(loop->strand, [raw = loop.get()] { raw->link->start(); });
  return loop;
}

StoreUnderTest open_redis(const std::filesystem::path&) {
  static int next_prefix = 0;
  const std::uint16_t port = shared_redis_port();
  if (port == 0) return {};
  auto loop = connect_to(port);
  if (!loop->run_until([&loop] { return loop->link->connected(); })) return {};
  const std::string prefix = "qvtest" + std::to_string(++next_prefix) + ":";
  StoreUnderTest out;
  out.store = std::make_unique<RedisScoreStore>(*loop->link, nullptr, prefix);
  out.pump = [raw = loop.get()](const std::function<bool()>& ready) { return raw->run_until(ready); };
  out.runs_on = loop;
  return out;
}

INSTANTIATE_TEST_SUITE_P(Redis, ScoreStoreContract, ::testing::Values(StoreBackend{"redis", open_redis}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(RedisScoreStore, ARedisThatIsAwayAnswersFailedAndLogsWhy) {
  auto loop = connect_to(cluster::free_port());  // nothing listens there
  std::vector<std::string> lines;
  RedisScoreStore store(*loop->link, [&lines](const std::string& line) { lines.push_back(line); });
  int answered = 0;
  std::vector<StoreStatus> got;
  auto note = [&](StoreStatus s) {
    got.push_back(s);
    ++answered;
  };
  store.submit_score("b", "u", 5, [&note](StoreStatus s, std::int64_t) { note(s); });
  store.top("b", 3, [&note](StoreStatus s, std::vector<RankedScore>) { note(s); });
  store.profiles({"a", "b"}, [&note](StoreStatus s, std::vector<Profile>) { note(s); });
  store.find_user("u", [&note](StoreStatus s, UserRecord) { note(s); });
  ASSERT_TRUE(loop->run_until([&] { return answered == 4; }));
  for (StoreStatus s : got) EXPECT_EQ(s, StoreStatus::Failed);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("redis score store: submit_score failed"), std::string::npos) << lines[0];
  loop->run_until([] { return false; }, 50);
  EXPECT_EQ(answered, 4);  // each once
}

}  // namespace
}  // namespace qv::server::testing
