// Where the game's rooms are: the address of quorvane-server, and the embedded
// default. When the configured address is on this machine and nothing answers
// there at start-up, the game serves the rooms itself, in its own process, so
// that two windows on one machine can meet with nothing else started; a second
// game finds that server and is its client. Two games started at once: the one
// whose bind fails becomes a client as well.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

class Log;

/// "ws://HOST:PORT" or "wss://HOST:PORT" (a path after the port is allowed).
struct ServerAddress {
  std::string host;
  std::uint16_t port = 0;
  bool tls = false;  ///< wss://
};

/// The host and port of a "ws://" or "wss://" address; nullopt when it is not one.
std::optional<ServerAddress> ParseServerAddress(std::string_view address);

/// True for loopback names and addresses (localhost, 127.x.x.x, ::1).
bool IsThisMachine(std::string_view host);

/// True when a TCP connection to the address is accepted within `timeout_ms`.
bool SomethingAnswers(const ServerAddress& address, int timeout_ms = 300);

/// The room server a game runs for itself; stops (closing every connection) when destroyed.
class EmbeddedRooms {
 public:
  virtual ~EmbeddedRooms() = default;
  virtual std::uint16_t port() const = 0;
};

/// Starts the embedded room server when `address` is on this machine and
/// nothing answers there; null when it is not needed or the bind failed (then
/// another game serves the address). Logged either way. With a `data_dir` the
/// server keeps its game services (sign-in, leaderboard) there. The server writes its
/// lines to `log` from its own thread, so `log` must take lines from any thread (a
/// LockedLog) and outlive the server.
std::unique_ptr<EmbeddedRooms> StartEmbeddedRoomsIfNeeded(std::string_view address, Log& log,
                                                          const std::filesystem::path& data_dir = {});

}  // namespace qv
