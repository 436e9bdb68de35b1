// The embedded server: a NetServer on a thread of its own.
#include "embedded.h"

#include <thread>

#include "net/net_server.h"

namespace qv::server {

struct EmbeddedServer::Impl {
  std::unique_ptr<NetServer> server;
  std::thread thread;
};

EmbeddedServer::EmbeddedServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

EmbeddedServer::~EmbeddedServer() {
  impl_->server->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::uint16_t EmbeddedServer::port() const { return impl_->server->port(); }

std::unique_ptr<EmbeddedServer> start_embedded_server(const std::string& host, std::uint16_t port, LogFn log,
                                                      const Limits& limits) {
  NetOptions options;
  options.host = host;
  options.port = port;
  options.limits = limits;
  auto impl = std::make_unique<EmbeddedServer::Impl>();
  impl->server = NetServer::create(options, std::move(log));
  if (!impl->server) return nullptr;
  NetServer* server = impl->server.get();
  impl->thread = std::thread([server] { server->run(); });
  return std::unique_ptr<EmbeddedServer>(new EmbeddedServer(std::move(impl)));
}

}  // namespace qv::server
