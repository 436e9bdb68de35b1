// Starting and stopping the processes of a test cluster.
#include "cluster.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>
#include <utility>

// Runs a throwaway cluster as real child processes: an optional openssl call for a certificate,
// one redis-server, and server nodes that are told its address. Child owns a process and the read
// end of its stdout, and kills and reaps the process when destroyed, so nothing outlives the test.
// Readiness is found in two ways: Redis by connecting to its port, a node by the line it prints.
// The constructor goes certificate, Redis, nodes, and stops at the first failure with the reason
// in problem_.
extern char** environ;

namespace qv::cluster {
namespace {

using Clock = std::chrono::steady_clock;

// Returns a connected socket that the caller must close, or -1.
int connect_loopback(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// The source is left with -1 for both process and descriptor, so its destructor has nothing to
// kill or close.
Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      out_fd_(std::exchange(other.out_fd_, -1)),
      buffered_(std::move(other.buffered_)) {}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    // The process held so far is ended first; overwriting pid_ would leave it running with no
    // owner.
    stop(SIGKILL);
    pid_ = std::exchange(other.pid_, -1);
    out_fd_ = std::exchange(other.out_fd_, -1);
    buffered_ = std::move(other.buffered_);
  }
  return *this;
}

Child::~Child() { stop(SIGKILL); }

// Returns the raw waitpid status, or -1 if there is no process. Clearing pid_ keeps a later stop
// from signalling a number the system may have given to another process. The output pipe stays
// open, so remaining lines can still be read.
int Child::wait() {
  int status = -1;
  if (pid_ > 0) waitpid(pid_, &status, 0);
  pid_ = -1;
  return status;
}

void Child::signal(int sig) {
  if (pid_ > 0) kill(pid_, sig);
}

// Blocks until the process has ended, so a signal that the child ignores would hang here. SIGKILL
// also ends a process that was stopped with SIGSTOP. A second call does nothing.
void Child::stop(int signal) {
  if (pid_ > 0) {
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  if (out_fd_ >= 0) {
    close(out_fd_);
    out_fd_ = -1;
  }
}

// Returns one line without its newline and keeps the rest: after "ab\ncd" arrives, the result is
// "ab" and "cd" waits in buffered_. The time limit covers the whole call. Timeout, end of output
// and a read error all give an empty string, as a blank line does.
std::string Child::read_line(int timeout_ms) {
  const auto limit = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const auto nl = buffered_.find('\n');
    if (nl != std::string::npos) {
      std::string line = buffered_.substr(0, nl);
      buffered_.erase(0, nl + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now()).count();
    if (left <= 0 || out_fd_ < 0) return {};
    pollfd p{out_fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) return {};
    char buf[512];
    const ssize_t n = read(out_fd_, buf, sizeof buf);
    if (n <= 0) return {};
    buffered_.append(buf, static_cast<std::size_t>(n));
  }
}

// Starts argv[0], looked up in PATH, with its stdout on a pipe that the returned Child reads. The
// list must not be empty. A failure gives a default Child.
Child spawn(const std::vector<std::string>& argv, bool quiet) {
  int pipe_fds[2];
  // Close-on-exec keeps this pipe out of children spawned later; the dup2 copy on stdout does not
  // carry the flag.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go, or read_line would never see the end of output after the
  // child exits.
  close(pipe_fds[1]);
  if (rc != 0) {
    close(pipe_fds[0]);
    return {};
  }
  return Child(pid, pipe_fds[0]);
}

// Binding to port 0 lets the kernel choose. The socket is closed before returning, so the port is
// not reserved for the caller.
std::uint16_t free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

bool wait_listening(std::uint16_t port, int timeout_ms) {
  const auto limit = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (Clock::now() < limit) {
    const int fd = connect_loopback(port);
    if (fd >= 0) {
      close(fd);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Asks for the connection to be closed, so the end of the stream marks the end of the body.
// Returns the body alone, whatever the status line says, and an empty string if no complete header
// arrived. The five-second limit applies to each wait, not to the whole answer.
std::string http_get(std::uint16_t port, const std::string& path) {
  const int fd = connect_loopback(port);
  if (fd < 0) return {};
  const std::string req = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  if (write(fd, req.data(), req.size()) != static_cast<ssize_t>(req.size())) {
    close(fd);
    return {};
  }
  std::string all;
  char buf[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) break;
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    all.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  const auto body = all.find("\r\n\r\n");
  return body == std::string::npos ? std::string() : all.substr(body + 4);
}

// The space after the name makes the match exact: "rooms" finds "rooms 3" but not "rooms_total 9".
// A missing name gives -1, and a fraction is cut off.
long long metric(const std::string& text, const std::string& name) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(name + " ", 0) == 0) return std::atoll(line.c_str() + name.size() + 1);
  return -1;
}

Cluster::Cluster(int nodes, std::int64_t lease_ms, bool tls) : lease_ms_(lease_ms), tls_(tls) {
  // Every cluster has a folder of its own: the nodes' data folders (each node
  // keeps its game services store there) and the TLS certificate.
  char tmpl[] = "/tmp/qv-cluster-XXXXXX";
  // mkdtemp fills in the X characters in place, so tmpl then holds the real path.
  dir_ = mkdtemp(tmpl) ? tmpl : "";
  if (tls_) {
    cert_ = dir_ + "/cert.pem";
    key_ = dir_ + "/key.pem";
    Child openssl = spawn({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                           "/CN=localhost", "-addext", "subjectAltName=DNS:localhost", "-keyout", key_, "-out", cert_},
                          true);
    // The exit status is not used; whether the certificate can be read decides below.
    openssl.wait();
    if (access(cert_.c_str(), R_OK) != 0) {
      ok_ = false;
      problem_ = "openssl did not make a test certificate in " + dir_;
      return;
    }
  }
  redis_port_ = free_port();
  if (!start_redis()) {
    ok_ = false;
    problem_ = "redis-server did not start on port " + std::to_string(redis_port_) +
               " (is the redis-server package installed? scripts/deps installs it)";
    return;
  }
  for (int i = 0; i < nodes && ok_; ++i) ok_ = start_node();
}

Cluster::~Cluster() {
  // The nodes are killed before the folder goes, because their data folders are in it. The
  // error_code form keeps a failed removal from throwing out of the destructor.
  nodes_.clear();
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

// Nothing is saved to disk, so a restart on the same port begins empty. Staying in the foreground
// keeps the server our direct child, which stop and signal rely on.
bool Cluster::start_redis() {
  redis_ = spawn({"redis-server", "--port", std::to_string(redis_port_), "--bind", "127.0.0.1", "--save", "",
                  "--appendonly", "no", "--loglevel", "warning", "--daemonize", "no"});
  return redis_.running() && wait_listening(redis_port_, 10000);
}

void Cluster::stop_redis() { redis_.stop(SIGKILL); }

// A paused Redis keeps its connections open but answers nothing, unlike a killed one, whose
// connections close.
void Cluster::pause_redis(bool paused) { redis_.signal(paused ? SIGSTOP : SIGCONT); }

bool Cluster::start_node() {
  // Port 0 lets the node choose its port and report it. The folder number goes up on every
  // attempt, so no two nodes share a data folder.
  std::vector<std::string> argv = {QV_SERVER_BIN,
                                   "--listen",
                                   "127.0.0.1:0",
                                   "--redis",
                                   "127.0.0.1:" + std::to_string(redis_port_),
                                   "--lease-ms",
                                   std::to_string(lease_ms_),
                                   "--data-dir",
                                   dir_ + "/node-" + std::to_string(next_node_++),
                                   "--quiet"};
  if (tls_) {
    // The node's own address would name 127.0.0.1; the certificate is for localhost.
    const std::uint16_t port = free_port();
    // Index 2 is the value of --listen, so the list above must keep that order. The port is fixed
    // beforehand because the advertised address has to name it.
    argv[2] = "127.0.0.1:" + std::to_string(port);
    argv.insert(argv.end(),
                {"--tls-cert", cert_, "--tls-key", key_, "--advertise", "wss://localhost:" + std::to_string(port)});
  }
  Child node = spawn(argv);
  const std::string line = node.read_line(10000);
  const auto colon = line.rfind(':');
  if (!node.running() || line.rfind("listening on ", 0) != 0 || colon == std::string::npos) {
    problem_ = "a quorvane-server node did not start: '" + line + "'";
    return false;
  }
  const auto port = static_cast<std::uint16_t>(std::atoi(line.c_str() + colon + 1));
  // Both lists grow together, so one index serves for a node and its port.
  ports_.push_back(port);
  nodes_.push_back(std::move(node));
  // A node says "listening" once its room directory takes codes: nothing more to wait for.
  return true;
}

// The entry stays in the list, so the other nodes keep their indexes. An index out of range
// throws.
void Cluster::kill_node(int node) { nodes_.at(static_cast<std::size_t>(node)).stop(SIGKILL); }

}  // namespace qv::cluster
