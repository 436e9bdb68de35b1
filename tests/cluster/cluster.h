// Real processes on loopback for the tests of several nodes: one redis-server on
// a free port and any number of quorvane-server nodes sharing it as their room
// directory. Everything is started here and stopped when the Cluster goes (a
// fresh machine needs only the packages).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qv::cluster {

/// A child process; killed (SIGKILL) and reaped when it goes, unless stopped before.
class Child {
 public:
  Child() = default;
  Child(pid_t pid, int out_fd) : pid_(pid), out_fd_(out_fd) {}
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  ~Child();
  /// Waits for the end; the wait status.
  int wait();
  /// Sends `signal` and goes on (SIGSTOP, SIGCONT).
  void signal(int sig);
  /// Sends `signal` and waits for the end.
  void stop(int signal);
  bool running() const { return pid_ > 0; }
  /// The next line of its standard output, waiting up to `timeout_ms`; empty on none.
  std::string read_line(int timeout_ms);

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1;
  std::string buffered_;
};

/// Starts `argv` with its standard output on a pipe; stderr is kept (the test's log)
/// unless `quiet`.
Child spawn(const std::vector<std::string>& argv, bool quiet = false);
/// A loopback port nothing listens on at the moment.
std::uint16_t free_port();
/// Waits until something accepts on 127.0.0.1:`port` (up to `timeout_ms`).
bool wait_listening(std::uint16_t port, int timeout_ms);
/// GET `path` on 127.0.0.1:`port`; the body, or empty on failure.
std::string http_get(std::uint16_t port, const std::string& path);
/// The value of one metric line ("name value") in Prometheus text; -1 when absent.
long long metric(const std::string& text, const std::string& name);

class Cluster {
 public:
  /// `lease_ms`: the nodes' directory lease, short so that tests see it run out.
  /// With `tls` the nodes serve wss:// only, with a certificate for "localhost" made
  /// here (`certificate()` names the file a client must trust).
  explicit Cluster(int nodes, std::int64_t lease_ms = 1200, bool tls = false);
  ~Cluster();
  const std::string& certificate() const { return cert_; }

  bool ok() const { return ok_; }
  const std::string& problem() const { return problem_; }
  std::uint16_t redis_port() const { return redis_port_; }
  std::uint16_t port(int node) const { return ports_.at(static_cast<std::size_t>(node)); }
  std::string address(int node) const {
    return tls_ ? "wss://localhost:" + std::to_string(port(node)) : "ws://127.0.0.1:" + std::to_string(port(node));
  }
  int size() const { return static_cast<int>(nodes_.size()); }

  /// Kills a node at once (no shutdown: its leases are left to run out).
  void kill_node(int node);
  /// Stops Redis (SIGKILL) and starts it again on the same port, empty.
  void stop_redis();
  bool start_redis();
  /// Freezes Redis (SIGSTOP): connected, answering nothing; and thaws it.
  void pause_redis(bool paused);
  /// Starts one more node and waits for its "listening" line; false (see `problem`) when none came.
  bool start_node();

 private:
  std::int64_t lease_ms_;
  bool tls_;
  std::string dir_;  ///< temporary folder of the nodes' data folders and the certificate
  int next_node_ = 0;
  std::string cert_;
  std::string key_;
  std::uint16_t redis_port_ = 0;
  Child redis_;
  std::vector<Child> nodes_;
  std::vector<std::uint16_t> ports_;
  bool ok_ = true;
  std::string problem_;
};

}  // namespace qv::cluster
