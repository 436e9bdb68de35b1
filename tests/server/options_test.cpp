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

}  // namespace
}  // namespace qv::server
