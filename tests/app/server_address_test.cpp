// The game's server address: ws:// and wss:// are both rooms servers; anything
// else is refused; a wss:// address on this machine never starts the embedded
// server (it speaks no TLS).
#include <gtest/gtest.h>

#include <string>

#include "app/room_server_link.h"
#include "support/test_game.h"

namespace qv::test {
namespace {

TEST(ServerAddress, PlainAndTlsAddressesAreReadAndOthersRefused) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    std::uint16_t port;
    bool tls;
  };
  const Case cases[] = {
      {"ws://127.0.0.1:7641", true, "127.0.0.1", 7641, false},
      {"wss://rooms.example.org:443/", true, "rooms.example.org", 443, true},
      {"wss://[::1]:7641", true, "::1", 7641, true},
      {"http://127.0.0.1:7641", false, "", 0, false},
      {"wss://host", false, "", 0, false},
      {"wss://:7641", false, "", 0, false},
      {"ws://host:70000", false, "", 0, false},
  };
  for (const Case& c : cases) {
    const auto a = ParseServerAddress(c.text);
    ASSERT_EQ(a.has_value(), c.ok) << c.text;
    if (!a) continue;
    EXPECT_EQ(a->host, c.host) << c.text;
    EXPECT_EQ(a->port, c.port) << c.text;
    EXPECT_EQ(a->tls, c.tls) << c.text;
  }
}

TEST(ServerAddress, ATlsAddressOnThisMachineStartsNoEmbeddedServer) {
  TestGame game;
  // Port 1 answers nothing: a ws:// address would make the game serve the rooms itself.
  EXPECT_EQ(StartEmbeddedRoomsIfNeeded("wss://127.0.0.1:1", game.log()), nullptr);
}

}  // namespace
}  // namespace qv::test
