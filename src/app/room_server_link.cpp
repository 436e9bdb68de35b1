/*
 * Decides whether this process has to serve the rooms for a configured address, and starts the
 * server if so. The address text is split into host, port and TLS flag, then the decision falls
 * through a series of early returns of null, and only the last step hands back an owner for the
 * running server. The probe and the start are separate steps, so the address can be taken in
 * between; the result of the start settles that case.
 */
#include "app/room_server_link.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>

#include "server/embedded.h"
#include "platform/log.h"

namespace qv {

std::optional<ServerAddress> ParseServerAddress(std::string_view address) {
  constexpr std::string_view kPlain = "ws://";
  constexpr std::string_view kTls = "wss://";
  const bool tls = address.substr(0, kTls.size()) == kTls;
  if (!tls && address.substr(0, kPlain.size()) != kPlain) return std::nullopt;
  std::string_view rest = address.substr(tls ? kTls.size() : kPlain.size());
  // Cuts off a path; without a '/' find gives npos and substr keeps the whole rest.
  rest = rest.substr(0, rest.find('/'));
  std::string_view host, port;
  if (!rest.empty() && rest.front() == '[') {  // [::1]:7641
    const auto close = rest.find(']');
    // The size test comes first so that rest[close + 1] stays in range. The host is taken without
    // its brackets, the form getaddrinfo accepts.
    if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ':') return std::nullopt;
    host = rest.substr(1, close - 1);
    port = rest.substr(close + 2);
  } else {
    // The last colon splits, so an unbracketed "::1:7641" also reads as host "::1" and port 7641.
    const auto colon = rest.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
  }
  unsigned value = 0;
  // The end test refuses "7641x", an empty port sets ec, and 70000 fits the unsigned and is then
  // refused by the range check.
  const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  if (host.empty() || ec != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535)
    return std::nullopt;
  return ServerAddress{std::string(host), static_cast<std::uint16_t>(value), tls};
}

bool IsThisMachine(std::string_view host) {
  return host == "localhost" || host == "::1" || host.substr(0, 4) == "127.";
}

// Tries the resolved addresses in order until one connects. The timeout applies to each address
// separately, so a name with two addresses can wait twice timeout_ms, and the name lookup comes on
// top of that.
bool SomethingAnswers(const ServerAddress& address, int timeout_ms) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(address.port);
  if (getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found) != 0) return false;
  bool answered = false;
  for (addrinfo* a = found; a && !answered; a = a->ai_next) {
    // Non-blocking, so that connect returns at once and the poll below bounds the wait.
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      answered = true;
    } else if (errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int error = 0;
      socklen_t length = sizeof error;
      // A refused connection also wakes the poll, so the socket's own error has to be read: only 0
      // means connected.
      answered =
          ::poll(&p, 1, timeout_ms) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    ::close(fd);
  }
  freeaddrinfo(found);
  return answered;
}

namespace {
// Sole owner of the running server: letting go of this object destroys the server with it.
class Embedded final : public EmbeddedRooms {
 public:
  explicit Embedded(std::unique_ptr<server::EmbeddedServer> server) : server_(std::move(server)) {}
  std::uint16_t port() const override { return server_->port(); }

 private:
  std::unique_ptr<server::EmbeddedServer> server_;
};
/// The game's level of a server's line: the server's notices (start, stop) are information here.
LogLevel GameLevel(server::LogLevel level) {
  switch (level) {
    case server::LogLevel::Debug:
      return LogLevel::Debug;
    case server::LogLevel::Info:
    case server::LogLevel::Notice:
      return LogLevel::Info;
    case server::LogLevel::Warning:
      return LogLevel::Warning;
    case server::LogLevel::Error:
      break;
  }
  return LogLevel::Error;
}
}  // namespace

std::unique_ptr<EmbeddedRooms> StartEmbeddedRoomsIfNeeded(std::string_view address, Log& log,
                                                          const std::filesystem::path& data_dir) {
  const std::optional<ServerAddress> where = ParseServerAddress(address);
  if (!where) {
    log.warn("rooms: \"" + std::string(address) +
             "\" is not a ws://HOST:PORT or wss://HOST:PORT address; realtime matches cannot connect");
    return nullptr;
  }
  if (!IsThisMachine(where->host)) return nullptr;  // a server elsewhere: only a client here
  // The embedded server speaks no TLS: a wss:// address always names a real server.
  if (where->tls) return nullptr;
  // Probed before starting, so that a second game on this machine becomes a client instead of
  // trying to bind.
  if (SomethingAnswers(*where)) {
    log.info("rooms: a server answers at " + std::string(address) + "; joining it");
    return nullptr;
  }
  // The server's lines join the game's log (which takes lines from any thread), marked as
  // the server's.
  auto server = server::start_embedded_server(
      where->host, where->port,
      [&log](server::LogLevel level, std::string_view line) {
        log.write(GameLevel(level), "server: " + std::string(line));
      },
      server::Limits{}, data_dir);
  if (!server) {
    log.info("rooms: " + std::string(address) + " was taken meanwhile; joining the game that serves it");
    return nullptr;
  }
  log.info("rooms: serving " + std::string(address) + " in this game (no server answered there)");
  return std::make_unique<Embedded>(std::move(server));
}

}  // namespace qv
