// quorvane-server's command line for the game services.
#include <gtest/gtest.h>

#include "server/net/options.h"

namespace qv::server {
namespace {

TEST(ServerOptions, TheGameServicesFlags) {
  std::string error;
  auto o = parse_options({"--data-dir", "/srv/q", "--leaderboard", "coins", "--leaderboard", "wins"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->data_dir, "/srv/q");
  EXPECT_EQ(o->boards, (std::set<std::string, std::less<>>{"coins", "wins"}));
  EXPECT_FALSE(o->no_services);
  o = parse_options({"--no-services"}, error);
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->no_services);
  EXPECT_TRUE(o->data_dir.empty());

  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--data-dir"},
                                              {"--data-dir", ""},
                                              {"--leaderboard", ""},
                                              {"--leaderboard", std::string(65, 'x')}}) {
    error.clear();
    EXPECT_FALSE(parse_options(bad, error)) << bad[0];
    EXPECT_NE(error.find(bad[0]), std::string::npos) << error;
  }
  EXPECT_NE(options_help().find("--data-dir"), std::string::npos);
}

TEST(ServerOptions, AnIdleTimeoutTooShortForAPingToBeAnsweredIsRefused) {
  std::string error;
  auto o = parse_options({"--idle-timeout-s", "4"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->net.limits.idle_timeout_ms, 4000);
  ASSERT_TRUE(parse_options({"--idle-timeout-s", "2"}, error)) << error;
  for (const char* bad : {"0", "1", "86401", "99999999999999999", "-3", "x"}) {
    error.clear();
    EXPECT_FALSE(parse_options({"--idle-timeout-s", bad}, error)) << bad;
    EXPECT_NE(error.find("--idle-timeout-s wants 2 to 86400"), std::string::npos) << error;
    EXPECT_NE(error.find("ping"), std::string::npos) << error;
  }
}

TEST(ServerOptions, TheBudgetsAndTheTrustedProxies) {
  std::string error;
  auto o = parse_options({"--trust-proxy", "10.0.0.9", "--trust-proxy", "::1", "--max-connections-per-address", "8",
                          "--creates-per-min-per-address", "5", "--max-total-kept-bytes", "1000",
                          "--handshake-timeout-ms", "2000", "--max-http-body-bytes", "0"},
                         error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->net.trusted_proxies, (std::vector<std::string>{"10.0.0.9", "::1"}));
  EXPECT_EQ(o->net.limits.max_connections_per_address, 8u);
  EXPECT_EQ(o->net.limits.creates_per_min_per_address, 5.0);
  EXPECT_EQ(o->net.limits.max_total_kept_bytes, 1000u);
  EXPECT_EQ(o->net.limits.handshake_timeout_ms, 2000);
  EXPECT_EQ(o->net.limits.max_http_body_bytes, 0u);
  o = parse_options({}, error);
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->net.trusted_proxies.empty()) << "no proxy is trusted unless named";
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--trust-proxy", ""},
                                              {"--trust-proxy", "proxy.example.org"},
                                              {"--max-total-send-queue-bytes", "lots"}}) {
    error.clear();
    EXPECT_FALSE(parse_options(bad, error)) << bad[1];
    EXPECT_NE(error.find(bad[0]), std::string::npos) << error;
  }
  EXPECT_NE(options_help().find("--trust-proxy"), std::string::npos);
}

}  // namespace
}  // namespace qv::server
