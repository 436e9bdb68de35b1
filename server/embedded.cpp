// The embedded server: a NetServer on a thread of its own.
#include "server/embedded.h"

#include <thread>

#include "server/net/net_server.h"
#include "server/services/services_setup.h"

namespace qv::server {

// The thread works through a bare pointer to the server, so the destructor of EmbeddedServer must
// join it before these members go; destroying a joinable std::thread ends the process.
struct EmbeddedServer::Impl {
  ServicesSetup services;  ///< before the server: it is destroyed after it
  std::unique_ptr<NetServer> server;
  std::thread thread;
};

EmbeddedServer::EmbeddedServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// stop() only asks. The server closes its connections on its own thread, and the join waits until
// run() has returned, which can take the shutdown grace period.
EmbeddedServer::~EmbeddedServer() {
  impl_->server->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::uint16_t EmbeddedServer::port() const { return impl_->server->port(); }

std::unique_ptr<EmbeddedServer> start_embedded_server(const std::string& host, std::uint16_t port, LogFn log,
                                                      const Limits& limits, const std::filesystem::path& data_dir) {
  NetOptions options;
  options.host = host;
  options.port = port;
  options.limits = limits;
  auto impl = std::make_unique<EmbeddedServer::Impl>();
  if (!data_dir.empty()) {
    // A store that cannot be opened costs the leaderboard, not the rooms.
    if (auto services = open_services(data_dir, GameServicesConfig{}, log)) {
      impl->services = std::move(*services);
      options.services = impl->services.services.get();
    } else if (log) {
      log.error("cannot keep game services in " + data_dir.string() + "; serving rooms only");
    }
  }
  impl->server = NetServer::create(options, std::move(log));
  if (!impl->server) return nullptr;
  NetServer* server = impl->server.get();
  impl->thread = std::thread([server] { server->run(); });
  return std::unique_ptr<EmbeddedServer>(new EmbeddedServer(std::move(impl)));
}

}  // namespace qv::server
