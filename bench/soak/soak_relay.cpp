// soak_relay: a TCP relay that makes loopback behave like a poor network, for the soak
// (this machine has no netem). Every accepted connection gets its own connection to the
// upstream server; bytes are passed on both ways after a delay with jitter (in order, as
// TCP keeps them), with occasional stalls (nothing passes either way for a while) and
// occasional cuts (both sockets reset at once, as a dropped link looks to a client that
// reconnects).
//
//   soak_relay --upstream PORT [--listen-port P] [--delay-ms 40] [--jitter-ms 30]
//              [--stall-every-s 40] [--stall-min-ms 300] [--stall-max-ms 2500]
//              [--cut-every-s 60] [--grace-ms 2500] [--seconds 1800] [--seed 1]
//
// Stalls and cuts come at random moments (exponential gaps of the given mean) of each
// connection's life, never in its first --grace-ms (the WebSocket handshake and the
// first messages of a room pass unharmed). Prints "relaying on 127.0.0.1:PORT" once it
// listens and, on SIGTERM or after --seconds, one line of counts:
// "relay connections=N cuts=N stalls=N bytes=N".
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  std::uint16_t upstream = 0;
  std::uint16_t listen_port = 0;
  double delay_ms = 40;
  double jitter_ms = 30;
  double stall_every_s = 40;
  double stall_min_ms = 300;
  double stall_max_ms = 2500;
  double cut_every_s = 60;
  double grace_ms = 2500;
  double seconds = 1800;
  std::uint64_t seed = 1;
};

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

volatile sig_atomic_t g_stop = 0;
void on_term(int) { g_stop = 1; }

/// Bytes of one direction waiting for their delivery time.
struct Chunk {
  std::int64_t due_ms;
  std::string bytes;
  std::size_t sent = 0;
};

struct Direction {
  int from = -1;
  int to = -1;
  std::deque<Chunk> queue;
  std::int64_t last_due_ms = 0;
  bool eof = false;   ///< `from` closed its side
  bool shut = false;  ///< and that was passed on
};

struct Pair {
  std::int64_t opened_ms = 0;
  std::int64_t next_stall_ms = 0;
  std::int64_t next_cut_ms = 0;
  std::int64_t stalled_until_ms = 0;
  Direction up;    ///< client to server
  Direction down;  ///< server to client
};

int listen_on(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  const int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 4096) != 0) {
    std::perror("soak_relay: listen");
    std::exit(1);
  }
  return fd;
}

int connect_upstream(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}

class Relay {
 public:
  explicit Relay(const Options& o) : o_(o), rng_(o.seed) {
    ep_ = epoll_create1(EPOLL_CLOEXEC);
    listener_ = listen_on(o.listen_port);
    add(listener_);
  }

  std::uint16_t port() const {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
  }

  void run() {
    const std::int64_t end_ms = now_ms() + static_cast<std::int64_t>(o_.seconds * 1000);
    std::vector<epoll_event> events(512);
    while (!g_stop && now_ms() < end_ms) {
      const int n = epoll_wait(ep_, events.data(), static_cast<int>(events.size()), 2);
      for (int i = 0; i < n; ++i) {
        const int fd = events[static_cast<std::size_t>(i)].data.fd;
        if (fd == listener_)
          accept_all();
        else
          read_from(fd);
      }
      const std::int64_t t = now_ms();
      std::vector<Pair*> dead;
      for (auto& [id, pair] : pairs_) {
        if (t >= pair->next_cut_ms) {
          ++cuts_;
          dead.push_back(pair.get());
          continue;
        }
        if (t >= pair->next_stall_ms) {
          ++stalls_;
          pair->stalled_until_ms = t + static_cast<std::int64_t>(uniform(o_.stall_min_ms, o_.stall_max_ms));
          pair->next_stall_ms = pair->stalled_until_ms + gap_ms(o_.stall_every_s);
        }
        if (!flush(*pair, pair->up, t) || !flush(*pair, pair->down, t))
          dead.push_back(pair.get());
        else if (pair->up.shut && pair->down.shut)
          dead.push_back(pair.get());
      }
      for (Pair* p : dead) drop(*p);
    }
    std::printf("relay connections=%llu cuts=%llu stalls=%llu bytes=%llu\n", static_cast<unsigned long long>(accepted_),
                static_cast<unsigned long long>(cuts_), static_cast<unsigned long long>(stalls_),
                static_cast<unsigned long long>(bytes_));
    std::fflush(stdout);
  }

 private:
  void add(int fd) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    epoll_ctl(ep_, EPOLL_CTL_ADD, fd, &ev);
  }

  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  std::int64_t gap_ms(double mean_s) {
    if (mean_s <= 0) return std::int64_t{1} << 50;  // never
    return static_cast<std::int64_t>(std::exponential_distribution<double>(1.0 / (mean_s * 1000.0))(rng_));
  }

  void accept_all() {
    for (;;) {
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (client < 0) return;
      const int server = connect_upstream(o_.upstream);
      if (server < 0) {
        close(client);
        continue;
      }
      const int one = 1;
      setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      ++accepted_;
      auto pair = std::make_unique<Pair>();
      const std::int64_t t = now_ms();
      const auto grace = static_cast<std::int64_t>(o_.grace_ms);
      pair->opened_ms = t;
      pair->next_stall_ms = t + grace + gap_ms(o_.stall_every_s);
      pair->next_cut_ms = t + grace + gap_ms(o_.cut_every_s);
      pair->up.from = client;
      pair->up.to = server;
      pair->down.from = server;
      pair->down.to = client;
      by_fd_[client] = pair.get();
      by_fd_[server] = pair.get();
      add(client);
      add(server);
      pairs_[client] = std::move(pair);
    }
  }

  void read_from(int fd) {
    auto it = by_fd_.find(fd);
    if (it == by_fd_.end()) return;
    Pair& p = *it->second;
    Direction& d = fd == p.up.from ? p.up : p.down;
    char buf[65536];
    for (;;) {
      const ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n > 0) {
        bytes_ += static_cast<std::uint64_t>(n);
        const double jitter = uniform(-o_.jitter_ms, o_.jitter_ms);
        const auto due = now_ms() + static_cast<std::int64_t>(std::max(0.0, o_.delay_ms + jitter));
        d.last_due_ms = std::max(d.last_due_ms, due);  // jitter never reorders a stream
        d.queue.push_back(Chunk{d.last_due_ms, std::string(buf, static_cast<std::size_t>(n))});
        continue;
      }
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        d.eof = true;
        epoll_ctl(ep_, EPOLL_CTL_DEL, fd, nullptr);
      }
      return;
    }
  }

  /// Writes what is due; false when the pair must go (a write failed).
  bool flush(Pair& p, Direction& d, std::int64_t t) {
    if (t < p.stalled_until_ms) return true;
    while (!d.queue.empty() && d.queue.front().due_ms <= t) {
      Chunk& c = d.queue.front();
      const ssize_t w = send(d.to, c.bytes.data() + c.sent, c.bytes.size() - c.sent, MSG_NOSIGNAL);
      if (w < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
      c.sent += static_cast<std::size_t>(w);
      if (c.sent < c.bytes.size()) return true;
      d.queue.pop_front();
    }
    if (d.eof && d.queue.empty() && !d.shut) {
      shutdown(d.to, SHUT_WR);
      d.shut = true;
    }
    return true;
  }

  /// Both sockets reset at once (SO_LINGER 0): the peers see the link die.
  void drop(Pair& p) {
    const int client = p.up.from;
    const int server = p.up.to;
    for (int fd : {client, server}) {
      linger lg{1, 0};
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
      epoll_ctl(ep_, EPOLL_CTL_DEL, fd, nullptr);
      close(fd);
      by_fd_.erase(fd);
    }
    pairs_.erase(client);
  }

  Options o_;
  std::mt19937_64 rng_;
  int ep_ = -1;
  int listener_ = -1;
  std::unordered_map<int, std::unique_ptr<Pair>> pairs_;  ///< by the client's socket
  std::unordered_map<int, Pair*> by_fd_;
  std::uint64_t accepted_ = 0, cuts_ = 0, stalls_ = 0, bytes_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!v) {
      std::fprintf(stderr, "soak_relay: %s needs a value (see the top of bench/soak/soak_relay.cpp)\n", a.c_str());
      return 2;
    }
    ++i;
    if (a == "--upstream")
      o.upstream = static_cast<std::uint16_t>(std::atoi(v));
    else if (a == "--listen-port")
      o.listen_port = static_cast<std::uint16_t>(std::atoi(v));
    else if (a == "--delay-ms")
      o.delay_ms = std::atof(v);
    else if (a == "--jitter-ms")
      o.jitter_ms = std::atof(v);
    else if (a == "--stall-every-s")
      o.stall_every_s = std::atof(v);
    else if (a == "--stall-min-ms")
      o.stall_min_ms = std::atof(v);
    else if (a == "--stall-max-ms")
      o.stall_max_ms = std::atof(v);
    else if (a == "--cut-every-s")
      o.cut_every_s = std::atof(v);
    else if (a == "--grace-ms")
      o.grace_ms = std::atof(v);
    else if (a == "--seconds")
      o.seconds = std::atof(v);
    else if (a == "--seed")
      o.seed = std::strtoull(v, nullptr, 10);
    else {
      std::fprintf(stderr, "soak_relay: unknown option %s (see the top of bench/soak/soak_relay.cpp)\n", a.c_str());
      return 2;
    }
  }
  if (o.upstream == 0) {
    std::fprintf(stderr, "soak_relay: --upstream PORT is needed\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  signal(SIGTERM, on_term);
  signal(SIGINT, on_term);
  Relay relay(o);
  std::printf("relaying on 127.0.0.1:%u\n", static_cast<unsigned>(relay.port()));
  std::fflush(stdout);
  relay.run();
  return 0;
}
