// quorvane-server's command line for the game services.
#include <gtest/gtest.h>

#include "server/net/options.h"

namespace qv::server {
namespace {

// Passes argument lists straight to parse_options and checks both outcomes: an object with the
// parsed fields, or an empty result with a message in the caller's string. Accepted lists are read
// back field by field, defaults of absent flags included; refused ones must name what was wrong.
// Where one error string serves several refusals it is cleared before each, so text left by an
// earlier one cannot satisfy the search. The help and version texts are checked as plain strings.
TEST(ServerOptions, TheGameServicesFlags) {
  std::string error;
  auto o = parse_options({"--data-dir", "/srv/q", "--leaderboard", "coins", "--leaderboard", "wins"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->data_dir, "/srv/q");
  // The repeated flag adds to a set, so neither the order on the command line nor a board named
  // twice would change the result.
  EXPECT_EQ(o->boards, (std::set<std::string, std::less<>>{"coins", "wins"}));
  EXPECT_FALSE(o->no_services);
  o = parse_options({"--no-services"}, error);
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->no_services);
  EXPECT_TRUE(o->data_dir.empty());

  // A flag with no value, two empty values, and a board name of 65 characters; bad[0] is the flag
  // the message has to name.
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
  // The flag counts seconds and the limit milliseconds: 4 becomes 4000.
  EXPECT_EQ(o->net.limits.idle_timeout_ms, 4000);
  ASSERT_TRUE(parse_options({"--idle-timeout-s", "2"}, error)) << error;
  // 1 and 86401 lie just outside the range. The 17-digit number still fits 64 bits as seconds but
  // not once multiplied by 1000, so the range has to hold before the conversion.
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
  // Kept in the order given, IPv4 and IPv6 alike.
  EXPECT_EQ(o->net.trusted_proxies, (std::vector<std::string>{"10.0.0.9", "::1"}));
  EXPECT_EQ(o->net.limits.max_connections_per_address, 8u);
  EXPECT_EQ(o->net.limits.creates_per_min_per_address, 5.0);
  EXPECT_EQ(o->net.limits.max_total_kept_bytes, 1000u);
  // This flag is already in milliseconds, so 2000 stays 2000, unlike the idle timeout.
  EXPECT_EQ(o->net.limits.handshake_timeout_ms, 2000);
  // Zero is a legal value here, while the idle timeout refuses it.
  EXPECT_EQ(o->net.limits.max_http_body_bytes, 0u);
  // Each call starts from the defaults: the two proxies parsed above must not carry over.
  o = parse_options({}, error);
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->net.trusted_proxies.empty()) << "no proxy is trusted unless named";
  // Proxies are given as literal addresses; a host name is refused rather than looked up.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--trust-proxy", ""},
                                              {"--trust-proxy", "proxy.example.org"},
                                              {"--max-total-send-queue-bytes", "lots"}}) {
    error.clear();
    EXPECT_FALSE(parse_options(bad, error)) << bad[1];
    EXPECT_NE(error.find(bad[0]), std::string::npos) << error;
  }
  EXPECT_NE(options_help().find("--trust-proxy"), std::string::npos);
}

TEST(ServerOptions, TheLogLevelAndQuietAsItsAlias) {
  struct Case {
    std::vector<std::string> args;
    LogLevel level;
  };
  // A --log-level after --quiet replaces the level that --quiet set, as the last case shows.
  const Case cases[] = {
      {{}, LogLevel::Info},
      {{"--log-level", "debug"}, LogLevel::Debug},
      {{"--log-level=warning"}, LogLevel::Warning},
      {{"--log-level", "error"}, LogLevel::Error},
      // --quiet keeps what the packaged defaults file has always asked for: failures and the link to Redis.
      {{"--quiet"}, LogLevel::Notice},
      {{"--quiet", "--log-level", "info"}, LogLevel::Info},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto o = parse_options(c.args, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->log_level, c.level) << testing::PrintToString(c.args);
  }
  // Level names are case-sensitive: "info" is accepted above and "INFO" is refused. --quiet takes
  // no value at all.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--log-level", "loud"}, {"--log-level", "INFO"}, {"--log-level"}, {"--quiet=yes"}}) {
    std::string error;
    EXPECT_FALSE(parse_options(bad, error)) << bad[0];
    // rfind(x, 0) == 0 means "starts with x". The flag is cut at '=', so "--quiet=yes" wants a
    // message beginning with "--quiet"; without '=' find gives npos and substr keeps the whole
    // flag.
    EXPECT_EQ(error.rfind(bad[0].substr(0, bad[0].find('=')), 0), 0u) << error;
  }
}

TEST(ServerOptions, ListenAndMetricsAddressesTakeNamesAndBothSpellings) {
  struct Case {
    std::vector<std::string> args;
    std::string host;
    std::uint16_t port;
    // Empty unless --metrics-listen was given. The port cannot tell the two apart, since
    // "localhost:0" also leaves it 0.
    std::string metrics_host;
    std::uint16_t metrics_port;
  };
  // The brackets around an IPv6 host only separate it from the port and are not stored. Port 0 is
  // accepted for both listeners.
  const Case cases[] = {
      {{}, "127.0.0.1", 7641, "", 0},
      {{"--listen", "localhost:0"}, "localhost", 0, "", 0},
      {{"--listen=0.0.0.0:7000"}, "0.0.0.0", 7000, "", 0},
      {{"--listen", "[::1]:7001"}, "::1", 7001, "", 0},
      {{"--metrics-listen", "127.0.0.1:9100"}, "127.0.0.1", 7641, "127.0.0.1", 9100},
      {{"--listen=0.0.0.0:7641", "--metrics-listen=localhost:0"}, "0.0.0.0", 7641, "localhost", 0},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto o = parse_options(c.args, error);
    ASSERT_TRUE(o) << error;
    const std::string shown = testing::PrintToString(c.args);
    EXPECT_EQ(o->net.host, c.host) << shown;
    EXPECT_EQ(o->net.port, c.port) << shown;
    EXPECT_EQ(o->net.metrics_host, c.metrics_host) << shown;
    EXPECT_EQ(o->net.metrics_port, c.metrics_port) << shown;
  }
  // 65536 is one more than 16 bits hold and must be refused, not wrapped to 0. A missing host and
  // a missing port are refused alike.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--listen", "7641"},
                                              {"--listen", ":7641"},
                                              {"--listen", "localhost:65536"},
                                              {"--metrics-listen", "localhost"},
                                              {"--metrics-listen", "127.0.0.1:x"}}) {
    std::string error;
    EXPECT_FALSE(parse_options(bad, error)) << bad[1];
    // The whole message is compared, so its wording and the quoted value are fixed for both flags.
    EXPECT_EQ(error, bad[0] + " wants HOST:PORT, got '" + bad[1] + "'");
  }
}

TEST(ServerOptions, HelpVersionAndWhatIsNoOption) {
  std::string error;
  auto o = parse_options({"--version"}, error);
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->version);
  o = parse_options({"--listen", "localhost:0", "--help"}, error);
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->help);
  // --help answers even where the options together would be refused.
  o = parse_options({"--tls-cert", "c.pem", "--help"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->help);
  // The unknown flag is reported without its value, so "--bogus" and "--bogus=1" give the same
  // text. A known flag that takes no value gets a message of its own.
  for (const auto& [args, said] :
       {std::pair<std::vector<std::string>, std::string>{{"--bogus"}, "unknown option \"--bogus\""},
        {{"--bogus=1"}, "unknown option \"--bogus\""},
        {{"7641"}, "unexpected argument \"7641\""},
        {{"--no-services=1"}, "--no-services takes no value"}}) {
    error.clear();
    EXPECT_FALSE(parse_options(args, error)) << args[0];
    EXPECT_NE(error.find(said), std::string::npos) << error;
  }
  EXPECT_EQ(options_version().rfind("quorvane-server ", 0), 0u) << options_version();
  const std::string help = options_help();
  // Searched with their placeholders, so the help has to show which flags take a value and in what
  // form.
  for (const char* option : {"--listen HOST:PORT", "--metrics-listen HOST:PORT", "--log-level LEVEL", "--quiet",
                             "--max-connections-per-address N", "--version", "--help"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace qv::server
