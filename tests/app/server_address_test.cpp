// The game's server address: ws:// and wss:// are both rooms servers; anything
// else is refused; a wss:// address on this machine never starts the embedded
// server (it speaks no TLS).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "app/room_server_link.h"
#include "support/fakes.h"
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

/// A loopback port nothing listens on (bound and let go at once).
std::uint16_t free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t size = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
  ::close(fd);
  return ntohs(addr.sin_port);
}

TEST(ServerAddress, TheEmbeddedServersLinesJoinTheGamesLogMarkedAsItsOwn) {
  auto recording = std::make_unique<RecordingLog>();
  const RecordingLog& lines = *recording;
  LockedLog log(std::move(recording));
  const std::string address = "ws://127.0.0.1:" + std::to_string(free_port());
  auto rooms = StartEmbeddedRoomsIfNeeded(address, log);
  ASSERT_NE(rooms, nullptr) << "nothing answered at " << address;
  rooms.reset();  // the server says it stops, from its own thread
  bool said = false;
  for (const RecordingLog::Line& l : lines.lines) {
    if (l.text != "server: shutting down") continue;
    said = true;
    EXPECT_EQ(l.level, LogLevel::Info) << "the server's notices are the game's information";
  }
  EXPECT_TRUE(said);
}

}  // namespace
}  // namespace qv::test
