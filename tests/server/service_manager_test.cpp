// What systemd sees of quorvane-server: with Type=notify the real executable
// sends READY=1 to the socket $NOTIFY_SOCKET names once it accepts connections,
// and STOPPING=1 when SIGTERM arrives; a socket that cannot be reached is said.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "server/net/service_notify.h"
#include "temp_dir.h"

extern char** environ;

namespace qv::server::testing {
namespace {

/// A datagram socket bound where a service manager would listen: a path, or
/// an abstract name ("@...").
class NotifySocket {
 public:
  explicit NotifySocket(std::string name) : name_(std::move(name)) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name_.data(), name_.size());
    socklen_t length = sizeof address;
    if (name_[0] == '@') {
      address.sun_path[0] = '\0';
      length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name_.size());
    }
    bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  }
  ~NotifySocket() {
    if (fd_ >= 0) ::close(fd_);
    if (name_[0] == '/') ::unlink(name_.c_str());
  }
  bool bound() const { return bound_; }
  const std::string& name() const { return name_; }

  /// The next datagram, waiting at most `timeout_ms`; nullopt when none came.
  std::optional<std::string> receive(int timeout_ms) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) != 1) return std::nullopt;
    char buffer[512];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n < 0) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(n));
  }

 private:
  std::string name_;
  int fd_ = -1;
  bool bound_ = false;
};

/// quorvane-server started with NOTIFY_SOCKET set; its standard output is a pipe.
struct ServerProcess {
  pid_t pid = -1;
  int stdout_fd = -1;

  ServerProcess(const std::string& notify_socket, std::vector<std::string> args) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> env_text = {"NOTIFY_SOCKET=" + notify_socket};
    for (char** e = environ; *e != nullptr; ++e)
      if (std::strncmp(*e, "NOTIFY_SOCKET=", 14) != 0) env_text.emplace_back(*e);
    args.insert(args.begin(), QV_SERVER_EXE);
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid, QV_SERVER_EXE, &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    stdout_fd = out[0];
  }
  ~ServerProcess() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    if (stdout_fd >= 0) ::close(stdout_fd);
  }

  /// The port of the "listening on HOST:PORT" line; 0 when it never came.
  int port() {
    std::string text;
    char c = 0;
    pollfd p{stdout_fd, POLLIN, 0};
    while (text.find('\n') == std::string::npos && ::poll(&p, 1, 10000) == 1 && ::read(stdout_fd, &c, 1) == 1)
      text += c;
    const auto colon = text.rfind(':');
    return colon == std::string::npos ? 0 : std::atoi(text.c_str() + colon + 1);
  }

  /// The exit status after SIGTERM; -1 when it did not exit normally.
  int terminate() {
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

bool accepts_connections(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

TEST(ServiceManager, TheServerSaysReadyOnceItServesAndStoppingOnSigterm) {
  TempDir dir;
  const std::string abstract_name = "@qv-notify-test-" + std::to_string(::getpid());
  for (const std::string& name : {(dir.path() / "notify").string(), abstract_name}) {
    SCOPED_TRACE(name);
    NotifySocket manager(name);
    ASSERT_TRUE(manager.bound()) << std::strerror(errno);
    ServerProcess server(name, {"--listen", "127.0.0.1:0", "--no-services", "--quiet"});
    ASSERT_GT(server.pid, 0);
    const int port = server.port();
    ASSERT_GT(port, 0) << "no listening line";
    const std::optional<std::string> ready = manager.receive(10000);
    ASSERT_TRUE(ready) << "no datagram on the notify socket";
    EXPECT_EQ(*ready, "READY=1");
    EXPECT_TRUE(accepts_connections(port)) << "READY=1 came before the port accepted";
    EXPECT_EQ(server.terminate(), 0);
    EXPECT_EQ(manager.receive(1000).value_or("(none)"), "STOPPING=1");
  }
}

TEST(ServiceManager, ASocketThatCannotBeReachedIsSaid) {
  TempDir dir;
  struct Case {
    std::string socket;
    std::string said;
  } cases[] = {
      {(dir.path() / "nobody-listens").string(), "No such file or directory"},
      {"relative/notify", "neither a path nor an abstract name"},
      {"/" + std::string(200, 'x'), "too long"},
  };
  for (const Case& c : cases) {
    const std::string why = notify_service_manager(c.socket, "READY=1");
    EXPECT_NE(why.find(c.said), std::string::npos) << c.socket << ": " << why;
  }
  // Without a service manager there is no one to tell, and that is no fault.
  ::unsetenv("NOTIFY_SOCKET");
  EXPECT_EQ(notify_service_manager("READY=1"), "");
}

}  // namespace
}  // namespace qv::server::testing
