// The network edge of quorvane-server: WebSocket and HTTP on one port, over the
// ServerCore. This header keeps Boost out of its includers.
//
// Threads: `threads` I/O threads share one io_context; the ServerCore (every
// room's state) runs on one strand, so a room is touched by one thread at a
// time; with one thread everything runs inline on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/rooms/limits.h"
#include "server/rooms/server_core.h"
#include "server/services/game_services_core.h"

namespace qv::server {

struct NetOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = 7641;  ///< 0: any free port (see `NetServer::port`)
  int threads = 1;
  Limits limits;
  ServiceHandler* services = nullptr;     ///< not owned; the game services, when served
  std::int64_t tick_ms = 100;             ///< how often the core's timers run
  std::int64_t shutdown_grace_ms = 2000;  ///< stop() waits this long for closes
  /// HOST:PORT of the Redis that several nodes share as their room directory; empty:
  /// the rooms of this node only.
  std::string redis;
  /// The ws:// (or wss://) address other nodes send clients to; empty: the listen
  /// address and the bound port.
  std::string advertise;
  std::int64_t lease_ms = 5000;  ///< lease of a room code in the directory
  std::int64_t seat_ms = 10000;  ///< how long a seat reserved by a redirect is kept
  /// With `redis`: the game services are served here with their users and
  /// leaderboards in that Redis (shared by every node), and `services` is ignored.
  bool services_on_redis = false;
  GameServicesConfig redis_services;
  /// PEM certificate chain and private key: with both, every connection is TLS
  /// (wss://, https:// for /metrics), so tokens and device ids never travel in clear.
  std::string tls_cert;
  std::string tls_key;
  /// Called once, on an I/O thread, when the node can serve: at once without
  /// `redis`, else as soon as the room directory takes codes (until then creates
  /// would be refused directory_unavailable).
  std::function<void(std::uint16_t port)> on_ready;
  /// Addresses of reverse proxies whose X-Forwarded-For names the client (limits per
  /// address then apply to that client); empty: trust none, every peer is the client.
  std::vector<std::string> trusted_proxies;
  /// A second address that serves only GET /metrics and GET /healthz, in clear, so that
  /// they need not face the players; empty: none (they are served on the main port).
  std::string metrics_host;
  std::uint16_t metrics_port = 0;  ///< 0: any free port (see `NetServer::metrics_port`)
};

struct NetServerState;

class NetServer {
 public:
  /// Binds and listens; null (logged) when the address cannot be bound.
  static std::unique_ptr<NetServer> create(const NetOptions& options, LogFn log);
  ~NetServer();

  /// The port actually bound.
  std::uint16_t port() const;
  /// The port of the metrics address (NetOptions::metrics_host); 0 without one.
  std::uint16_t metrics_port() const;
  /// Serves until `stop`; the calling thread is one of the I/O threads.
  void run();
  /// Closes every connection with reason "shutdown" and makes `run` return.
  /// Callable from any thread, once or more.
  void stop();
  /// Loads the TLS certificate and key files again for the connections accepted from
  /// now on; those already open and every room go on untouched. On failure (logged,
  /// saying which file and why) the certificate in use is kept. False also without TLS.
  /// Callable from any thread.
  bool reload_tls();

 private:
  explicit NetServer(std::unique_ptr<NetServerState> impl);
  std::unique_ptr<NetServerState> impl_;
};

}  // namespace qv::server
