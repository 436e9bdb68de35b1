// Running the room server inside another process (the game starts one when
// nothing answers on its configured local address).
//
//   auto server = qv::server::start_embedded_server("127.0.0.1", 7641,
//                     [](std::string_view line) { log_line(line); });
//   if (!server) { /* the port is taken: someone else serves it */ }
//   server->port();   // the bound port (useful with port 0)
//   server.reset();   // closes every connection ("shutdown") and joins the thread
//
// With a `data_dir`, the server also keeps the game services (sign-in, the
// leaderboard) in data_dir/game_services.sqlite; without one it serves rooms only.
// The server runs on its own thread; `log` is called on that thread. Several
// embedded servers may run in one process (on different data folders).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "server/rooms/limits.h"
#include "server/rooms/log_fn.h"

namespace qv::server {

class NetServer;

class EmbeddedServer {
 public:
  ~EmbeddedServer();
  EmbeddedServer(const EmbeddedServer&) = delete;
  EmbeddedServer& operator=(const EmbeddedServer&) = delete;
  /// The port it listens on.
  std::uint16_t port() const;

 private:
  friend std::unique_ptr<EmbeddedServer> start_embedded_server(const std::string&, std::uint16_t, LogFn, const Limits&,
                                                               const std::filesystem::path&);
  struct Impl;
  explicit EmbeddedServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

/// Starts a server on `host:port` (0: any free port) on its own thread; null when
/// the address cannot be bound. When the services' store in `data_dir` cannot be
/// opened it serves rooms only (logged).
std::unique_ptr<EmbeddedServer> start_embedded_server(const std::string& host, std::uint16_t port, LogFn log,
                                                      const Limits& limits = {},
                                                      const std::filesystem::path& data_dir = {});

}  // namespace qv::server
