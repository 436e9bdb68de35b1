// quorvane-server: parses options, raises the open-file limit, serves until
// SIGTERM/SIGINT, then closes every connection with a reason and exits 0.
// SIGHUP reloads the TLS certificate and key (a renewed certificate needs no restart).
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/net/net_server.h"
#include "server/net/options.h"
#include "server/net/service_notify.h"
#include "server/services/services_setup.h"

namespace {

void raise_open_file_limit() {
  rlimit lim{};
  if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
    lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_NOFILE, &lim);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = qv::server::parse_options(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "quorvane-server: %s (see quorvane-server --help)\n", error.c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(qv::server::options_help().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::printf("%s\n", qv::server::options_version().c_str());
    return 0;
  }
  raise_open_file_limit();

  // Signals are taken by a thread of our own so that no handler runs inside the server.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  // One line a write, whole even from several I/O threads: the UTC time, the level, the text.
  const qv::server::LogFn log = [min_level = options->log_level](qv::server::LogLevel level, std::string_view line) {
    if (level < min_level) return;
    const std::string stamped = qv::server::format_log_line(std::chrono::system_clock::now(), level, line);
    std::fprintf(stderr, "%s\n", stamped.c_str());
  };
  qv::server::NetOptions net = options->net;
  std::optional<qv::server::ServicesSetup> services;
  if (!options->no_services && !net.redis.empty()) {
    // Several nodes share one Redis: the leaderboards live there, so that every
    // node ranks the same players.
    net.services_on_redis = true;
    if (!options->boards.empty()) net.redis_services.boards = options->boards;
  } else if (!options->no_services) {
    qv::server::GameServicesConfig config;
    if (!options->boards.empty()) config.boards = options->boards;
    const bool chosen = !options->data_dir.empty();
    const auto data_dir = chosen ? options->data_dir : qv::server::default_server_data_dir();
    services = qv::server::open_services(data_dir, config, log);
    if (services) {
      net.services = services->services.get();
    } else if (chosen) {
      return 1;  // the folder the operator named cannot be used: say so (logged) and stop
    } else {
      // Another server on this machine holds the default folder (several nodes,
      // a second copy): this one serves rooms only rather than not at all.
      log.warn("game services off: give this server a --data-dir of its own to serve them");
    }
  }
  // "listening" is said once the node can serve: with --redis, once the room directory answers.
  net.on_ready = [host = options->net.host, log](std::uint16_t port) {
    std::printf("listening on %s:%u\n", host.c_str(), static_cast<unsigned>(port));
    std::fflush(stdout);
    // systemd (Type=notify) starts what is ordered after the unit once it hears this.
    if (const std::string why = qv::server::notify_service_manager("READY=1"); !why.empty())
      log.warn("cannot tell the service manager that the server is ready: " + why);
  };
  auto server = qv::server::NetServer::create(net, log);
  if (!server) return 1;

  std::atomic<bool> done{false};
  std::thread waiter([&server, &done, &log, signals] {
    const timespec poll_interval{0, 200 * 1000 * 1000};
    while (!done) {
      const int sig = sigtimedwait(&signals, nullptr, &poll_interval);
      if (sig <= 0) continue;
      if (sig == SIGHUP) {
        server->reload_tls();  // logs what it did; the server goes on either way
        continue;
      }
      log.notice("signal " + std::to_string(sig) + ": closing every connection");
      qv::server::notify_service_manager("STOPPING=1");
      server->stop();
      return;
    }
  });
  server->run();
  done = true;
  waiter.join();
  return 0;
}
