// room_load: spawns quorvane-server on a free loopback port and loads it.
//
//   room_load [--mode throughput|open|cycles|idle|directory|pairing] [--frames single|batched] [--rooms R]
//             [--inflight N] [--rate CALLS_PER_S] [--seconds S] [--threads T] [--idle-conns N]
//             [--in-rooms] [--server PATH] [--server-threads N] [--server-cpu CPU] [--floor]
//             [--ack-ms MS] [--nodes N] [--redis] [--ops N]
//
// The players ack as the game does: an ack rides on the next frame the player
// sends anyway; alone only once 128 calls are owed or --ack-ms (250) after the
// first one owed.
//
// throughput: R (100) rooms of two; in each, one side sends calls to "others"
//   keeping N (64) in flight, topping up as the other side receives them (closed
//   loop). --frames single (a realtime game: one call a frame) or batched (each
//   top-up one frame of many calls, the server's best case).
// open: open loop at --rate (10000) calls/s over R rooms, one call a frame, both
//   players of each room sending at rate / 2R each, every sender at its own moment
//   (evenly staggered over the period), as a match's devices do; latency from the
//   scheduled send time.
//   Both room modes print relayed calls/s, delivery latency p50/p99, the server's CPU
//   time (utime+stime from /proc) and system calls (perf stat -e raw_syscalls:sys_enter,
//   when perf is there) per relayed call. --floor runs the same load in the same run
//   against the bench's minimal WebSocket relay (minimal_relay.cpp: no JSON, no rooms)
//   and prints the ratio.
// cycles: T threads each repeat connect, hello, create (a room of two); connect,
//   hello, join; close both. Prints cycles/s and server CPU per cycle.
// idle: the server's RSS with N (10000) idle connections (each said hello; with
//   --in-rooms each in a room of two, after create and join), minus its RSS empty.
// directory: N (2000) rooms made one after the other; the time of each create and
//   of each join, the joiner on another node than the room's when there are
//   several (its join is redirected and it follows: connect, hello, join with the
//   seat), so the directory's cost per create and join shows against one node.
// pairing: the quick-match queue. First N (2000) pairs one after the other: one
//   player queues on node i and waits (`queued`), a second queues on node i+1 (with
//   several nodes it is redirected to the first's node and follows: connect, hello,
//   join with the seat); the time from the second's `queue` to both seated. Then
//   --rooms C (100) players spread round the nodes, each in a loop for --seconds S:
//   queue, be seated (following a redirect), leave; pairings per second.
//
// --server-cpu CPU pins the server (and the floor relay) to that core. --nodes N (1)
// starts N servers sharing a redis-server (started here on a free port); --redis uses
// Redis with one node too. With several nodes the rooms are spread round the nodes
// and each room's receiver joins through the next node (redirected to the room's
// node), so relayed calls never cross nodes; the CPU figure is the sum over the nodes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "minimal_relay.h"
#include "server/testing/ws_client.h"

using qv::server::testing::WsClient;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
  std::string mode = "throughput";
  bool single_frames = false;  ///< throughput: one call a frame rather than each top-up one frame
  int server_cpu = -1;         ///< the core the server runs on; -1: any
  bool floor = false;          ///< also run the load against the minimal relay
  bool in_rooms = false;       ///< idle: connections in rooms of two
  double ack_ms = 250;
  std::string server = QV_SERVER_BINARY;
  int rooms = 100;
  int inflight = 64;
  double rate = 10000;
  double seconds = 5;
  int threads = 4;
  int idle_conns = 10000;
  int server_threads = 1;
  int nodes = 1;
  bool redis = false;
  int ops = 2000;
};

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

struct Server {
  pid_t pid = -1;
  std::uint16_t port = 0;
};

/// Starts `args` (argv[0] the program) pinned to `cpu` (-1: not pinned); its first line
/// must be "listening on HOST:PORT".
Server spawn_listener(std::vector<std::string> args, int cpu) {
  int out[2];
  if (pipe(out) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    if (cpu >= 0) {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(cpu, &set);
      sched_setaffinity(0, sizeof set, &set);
    }
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(args[0].c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string line;
  char ch = 0;
  while (read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
  close(out[0]);
  Server s;
  s.pid = pid;
  const auto colon = line.rfind(':');
  if (line.rfind("listening on ", 0) == 0 && colon != std::string::npos)
    s.port = static_cast<std::uint16_t>(std::stoi(line.substr(colon + 1)));
  return s;
}

Server spawn_server(const Options& o, std::uint16_t redis_port) {
  const std::string threads = std::to_string(o.server_threads);
  // Every load connection comes from loopback: the limits per address would refuse them.
  std::vector<std::string> args = {o.server,
                                   "--listen",
                                   "127.0.0.1:0",
                                   "--quiet",
                                   "--threads",
                                   threads,
                                   "--max-msgs-per-s",
                                   "1000000",
                                   "--msg-burst",
                                   "1000000",
                                   "--max-connections-per-address",
                                   "1000000",
                                   "--creates-per-min-per-address",
                                   "100000000",
                                   "--creates-per-min-per-conn",
                                   "100000000",
                                   "--no-services"};
  if (redis_port != 0) args.insert(args.end(), {"--redis", "127.0.0.1:" + std::to_string(redis_port)});
  return spawn_listener(std::move(args), o.server_cpu);
}

void stop_server(const Server& s) {
  kill(s.pid, SIGTERM);
  int status = 0;
  waitpid(s.pid, &status, 0);
}

/// utime + stime of `pid`, in seconds.
double cpu_seconds(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::istringstream rest(all.substr(all.rfind(')') + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stod(field);
    if (i == 15) stime = std::stod(field);
  }
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

/// VmRSS of `pid`, in KiB.
long rss_kib(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

void raise_open_files() {
  rlimit lim{};
  getrlimit(RLIMIT_NOFILE, &lim);
  lim.rlim_cur = lim.rlim_max;
  setrlimit(RLIMIT_NOFILE, &lim);
}

/// A loopback port nothing listens on now.
std::uint16_t free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

/// redis-server on a free loopback port, nothing saved.
Server spawn_redis() {
  Server s;
  s.port = free_port();
  const std::string port = std::to_string(s.port);
  s.pid = fork();
  if (s.pid == 0) {
    execlp("redis-server", "redis-server", "--port", port.c_str(), "--bind", "127.0.0.1", "--save", "", "--appendonly",
           "no", "--loglevel", "warning", static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; i < 500; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(s.port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool up = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    if (up) return s;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  s.port = 0;
  return s;
}

std::unique_ptr<WsClient> connect_hello(std::uint16_t port, const std::string& user) {
  std::string error;
  auto c = WsClient::connect("127.0.0.1", port, error);
  if (!c) {
    std::fprintf(stderr, "connect: %s\n", error.c_str());
    std::exit(1);
  }
  c->send_text("{\"t\":\"hello\",\"app_version\":\"bench\",\"user_id\":\"" + user + "\"}");
  c->read(5000);
  return c;
}

/// Reads until a message containing `needle` arrives.
void expect(WsClient& c, const char* needle) {
  for (int i = 0; i < 100; ++i) {
    auto m = c.read(5000);
    if (!m) break;
    if (m->find(needle) != std::string::npos) return;
  }
  std::fprintf(stderr, "did not get %s\n", needle);
  std::exit(1);
}

/// The next message with `"t":"<type>"` of any in `types`; the whole message text.
std::string await_any(WsClient& c, const std::vector<std::string>& types) {
  for (int i = 0; i < 100; ++i) {
    auto m = c.read(5000);
    if (!m) break;
    for (const std::string& t : types)
      if (m->find("\"t\":\"" + t + "\"") != std::string::npos) return *m;
  }
  std::fprintf(stderr, "no answer\n");
  std::exit(1);
}

std::string field_of(const std::string& msg, const std::string& key) {
  const std::string k = "\"" + key + "\":\"";
  const auto b = msg.find(k);
  if (b == std::string::npos) return {};
  const auto e = msg.find('"', b + k.size());
  return msg.substr(b + k.size(), e - b - k.size());
}

/// Joins `room` through `c`; when redirected, follows to the owner (as the game does) and
/// returns that connection instead.
std::unique_ptr<WsClient> join_following(std::unique_ptr<WsClient> c, const std::string& room,
                                         const std::string& user) {
  c->send_text("{\"t\":\"join\",\"room\":\"" + room + "\"}");
  const std::string answer = await_any(*c, {"joined", "redirect", "join_failed"});
  if (answer.find("\"redirect\"") == std::string::npos) {
    if (answer.find("join_failed") != std::string::npos) {
      std::fprintf(stderr, "join failed: %s\n", answer.c_str());
      std::exit(1);
    }
    return c;
  }
  const std::string address = field_of(answer, "address");
  const auto port = static_cast<std::uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
  auto owner = connect_hello(port, user);
  owner->send_text("{\"t\":\"join\",\"room\":\"" + room + "\",\"seat\":\"" + field_of(answer, "seat") + "\"}");
  const std::string joined = await_any(*owner, {"joined", "join_failed"});
  if (joined.find("join_failed") != std::string::npos) {
    std::fprintf(stderr, "redirected join failed: %s\n", joined.c_str());
    std::exit(1);
  }
  return owner;
}

/// The machine's load over the last minute, as /proc/loadavg has it.
std::string load_average() {
  std::ifstream f("/proc/loadavg");
  std::string one, five;
  f >> one >> five;
  return one + " (1 min), " + five + " (5 min)";
}

/// Counts the system calls of a process while it lives: `perf stat` attached to it.
class SyscallCount {
 public:
  explicit SyscallCount(pid_t pid) {
    out_ = "/tmp/room_load_perf_" + std::to_string(getpid()) + "_" + std::to_string(pid) + ".txt";
    const std::string target = std::to_string(pid);
    perf_ = fork();
    if (perf_ == 0) {
      execlp("perf", "perf", "stat", "-x", ",", "-e", "raw_syscalls:sys_enter", "-o", out_.c_str(), "-p",
             target.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // perf attaches
  }

  /// Stops counting; the count, or -1 when perf could not count.
  double stop() {
    if (perf_ <= 0) return -1;
    kill(perf_, SIGINT);
    int status = 0;
    waitpid(perf_, &status, 0);
    std::ifstream f(out_);
    std::string line;
    double count = -1;
    while (std::getline(f, line))
      if (line.find("raw_syscalls:sys_enter") != std::string::npos && !line.empty() && std::isdigit(line[0]))
        count = std::atof(line.c_str());
    std::remove(out_.c_str());
    return count;
  }

 private:
  pid_t perf_ = -1;
  std::string out_;
};

constexpr std::size_t kRing = 4096;
/// The game's ack: owed calls past this many go at once.
constexpr std::uint64_t kAckEveryCalls = 128;

/// One player of a room: its connection and both directions of its calls.
struct Player {
  std::unique_ptr<WsClient> ws;
  Player* peer = nullptr;
  std::uint64_t sent = 0;
  std::uint64_t received = 0;
  std::uint64_t acked = 0;      ///< last seq this player acknowledged
  std::int64_t ack_due_ns = 0;  ///< when it sends an ack alone at the latest (0: none owed)
  std::int64_t next_send_ns = 0;
  std::int64_t sent_ns[kRing] = {};
  std::string frame;
};

struct RoomPair {
  Player a;  ///< created the room; the only sender of the closed loop
  Player b;
};

struct Totals {
  std::atomic<std::uint64_t> received{0};
  std::atomic<bool> measuring{false};
  std::atomic<bool> stop{false};
};

std::string ack_text(std::uint64_t seq) { return "{\"t\":\"ack\",\"seq\":" + std::to_string(seq) + "}"; }

void append_call(std::string& frame, std::uint64_t seq) {
  frame += "{\"t\":\"call\",\"seq\":";
  frame += std::to_string(seq);
  frame += ",\"to\":\"others\",\"obj\":\"Dice\",\"m\":\"GetDiceValue\",\"args\":[4]}";
}

/// Sends `n` calls from `p`, stamped from `stamp_ns` on at `spacing_ns`; an owed ack rides
/// in the first frame. `single`: each call a frame of its own; else all in one.
void send_calls(Player& p, std::uint64_t n, std::int64_t stamp_ns, double spacing_ns, bool single) {
  for (std::uint64_t i = 0; i < n;) {
    p.frame.clear();
    const bool ride = p.received > p.acked;
    const std::uint64_t in_frame = single ? 1 : n;
    if (ride || in_frame > 1) p.frame += '[';
    if (ride) {
      p.frame += ack_text(p.received);
      p.acked = p.received;
      p.ack_due_ns = 0;
    }
    for (std::uint64_t k = 0; k < in_frame; ++k, ++i) {
      const std::uint64_t seq = ++p.sent;
      p.sent_ns[seq % kRing] = stamp_ns + static_cast<std::int64_t>(spacing_ns * static_cast<double>(i));
      if (ride || k > 0) p.frame += ',';
      append_call(p.frame, seq);
    }
    if (ride || in_frame > 1) p.frame += ']';
    p.ws->send_text(p.frame);
  }
}

void send_ack(Player& p) {
  p.acked = p.received;
  p.ack_due_ns = 0;
  p.ws->send_text(ack_text(p.acked));
}

/// One load thread: its rooms' players, an epoll over their sockets.
void run_worker(std::vector<RoomPair*> rooms, const Options& o, Totals& totals, std::vector<std::uint32_t>& lat_us) {
  const bool open_loop = o.mode == "open";
  const bool single = open_loop || o.single_frames;
  const int ep = epoll_create1(0);
  std::vector<Player*> players;
  for (RoomPair* r : rooms) {
    players.push_back(&r->a);
    players.push_back(&r->b);
  }
  for (std::size_t i = 0; i < players.size(); ++i) {
    players[i]->ws->set_nonblocking();
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = i;
    epoll_ctl(ep, EPOLL_CTL_ADD, players[i]->ws->fd(), &ev);
  }
  // Open loop: each player sends every `period` ns, at the moment its place among all
  // players gives it; in this thread's order of players those moments rise.
  const double period_ns = 1e9 * 2.0 * o.rooms / o.rate;
  std::size_t cursor = 0;
  if (!open_loop)
    for (RoomPair* r : rooms) send_calls(r->a, static_cast<std::uint64_t>(o.inflight), now_ns(), 0, single);
  const std::int64_t ack_delay_ns = static_cast<std::int64_t>(o.ack_ms * 1e6);
  std::vector<epoll_event> events(256);
  const std::string needle = "{\"t\":\"call\",\"seq\":";
  std::int64_t next_ack_check = 0;
  while (!totals.stop) {
    std::int64_t t = now_ns();
    if (open_loop) {
      for (std::size_t k = 0; k < players.size(); ++k) {
        Player& p = *players[cursor];
        if (p.next_send_ns > t) break;
        send_calls(p, 1, p.next_send_ns, 0, true);
        p.next_send_ns += static_cast<std::int64_t>(period_ns);
        cursor = (cursor + 1) % players.size();
      }
      t = now_ns();
    }
    if (t >= next_ack_check) {
      for (Player* p : players)
        if (p->ack_due_ns != 0 && t >= p->ack_due_ns) send_ack(*p);
      next_ack_check = t + 1'000'000;
    }
    std::int64_t wait_ns = 1'000'000;
    if (open_loop) wait_ns = std::clamp<std::int64_t>(players[cursor]->next_send_ns - t, 0, wait_ns);
    const timespec timeout{0, static_cast<long>(wait_ns)};
    const int n = epoll_pwait2(ep, events.data(), static_cast<int>(events.size()), &timeout, nullptr);
    for (int e = 0; e < n; ++e) {
      Player& p = *players[events[e].data.u64];
      if (!p.ws->pump()) {
        std::fprintf(stderr, "connection closed: %s\n", p.ws->close_reason().c_str());
        totals.stop = true;
        break;
      }
      while (auto m = p.ws->next_buffered()) {
        const std::int64_t now = now_ns();
        std::uint64_t got = 0;
        for (std::size_t pos = m->find(needle); pos != std::string::npos; pos = m->find(needle, pos + 1)) {
          const std::uint64_t seq = std::strtoull(m->c_str() + pos + needle.size(), nullptr, 10);
          ++got;
          if (totals.measuring)
            lat_us.push_back(static_cast<std::uint32_t>((now - p.peer->sent_ns[seq % kRing]) / 1000));
        }
        if (got == 0) continue;
        p.received += got;
        if (totals.measuring) totals.received += got;
        if (p.received - p.acked >= kAckEveryCalls)
          send_ack(p);
        else if (p.ack_due_ns == 0)
          p.ack_due_ns = now + ack_delay_ns;
        if (!open_loop) send_calls(*p.peer, got, now_ns(), 0, single);
      }
    }
  }
  close(ep);
}

double percentile(std::vector<std::uint32_t>& v, double p) {
  if (v.empty()) return 0;
  const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

double cpu_seconds(const std::vector<Server>& nodes) {
  double sum = 0;
  for (const Server& s : nodes) sum += cpu_seconds(s.pid);
  return sum;
}

struct RoomFigures {
  double calls_per_s = 0;
  double cpu_us_per_call = 0;
  double syscalls_per_call = -1;
};

/// Rooms of two on `nodes`; `bare`: the minimal relay, which pairs connections as they
/// come and knows no hello, create or join.
RoomFigures run_rooms(const Options& o, const std::vector<Server>& nodes, bool bare, const char* label) {
  std::vector<std::unique_ptr<RoomPair>> rooms;
  const std::size_t n = nodes.size();
  for (int i = 0; i < o.rooms; ++i) {
    auto r = std::make_unique<RoomPair>();
    const std::size_t home = static_cast<std::size_t>(i) % n;
    if (bare) {
      std::string error;
      r->a.ws = WsClient::connect("127.0.0.1", nodes[0].port, error);
      if (r->a.ws) r->b.ws = WsClient::connect("127.0.0.1", nodes[0].port, error);
      if (!r->a.ws || !r->b.ws) {
        std::fprintf(stderr, "relay connect: %s\n", error.c_str());
        std::exit(1);
      }
    } else {
      r->a.ws = connect_hello(nodes[home].port, "s" + std::to_string(i));
      const std::string name = "load" + std::to_string(i);
      r->a.ws->send_text("{\"t\":\"create\",\"room\":\"" + name + "\"}");
      expect(*r->a.ws, "\"joined\"");
      r->b.ws = join_following(connect_hello(nodes[(home + 1) % n].port, "r" + std::to_string(i)), name,
                               "r" + std::to_string(i));
      expect(*r->a.ws, "\"entered\"");
    }
    r->a.peer = &r->b;
    r->b.peer = &r->a;
    rooms.push_back(std::move(r));
  }
  // Staggered moments for the open loop: player k of all 2R sends at k / 2R of the period.
  const std::int64_t start = now_ns() + 50'000'000;
  const double period_ns = 1e9 * 2.0 * o.rooms / o.rate;
  const int threads = std::max(1, std::min(o.threads, o.rooms));
  for (int i = 0; i < o.rooms; ++i) {
    // Thread t takes rooms t, t+T, ...: in its order the players' moments rise.
    RoomPair& r = *rooms[static_cast<std::size_t>(i)];
    r.a.next_send_ns = start + static_cast<std::int64_t>(period_ns * (2.0 * i) / (2.0 * o.rooms));
    r.b.next_send_ns = start + static_cast<std::int64_t>(period_ns * (2.0 * i + 1) / (2.0 * o.rooms));
  }
  Totals totals;
  std::vector<std::vector<std::uint32_t>> lat(static_cast<std::size_t>(threads));
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    std::vector<RoomPair*> mine;
    for (int i = t; i < o.rooms; i += threads) mine.push_back(rooms[static_cast<std::size_t>(i)].get());
    lat[static_cast<std::size_t>(t)].reserve(4'000'000);
    workers.emplace_back(run_worker, mine, std::cref(o), std::ref(totals), std::ref(lat[static_cast<std::size_t>(t)]));
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));  // warm up
  SyscallCount syscalls(nodes[0].pid);
  const double cpu0 = cpu_seconds(nodes);
  const auto t0 = Clock::now();
  totals.measuring = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
  totals.measuring = false;
  const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
  const double cpu1 = cpu_seconds(nodes);
  const double calls_syscalls = syscalls.stop();
  totals.stop = true;
  for (std::thread& w : workers) w.join();
  std::vector<std::uint32_t> all;
  for (auto& v : lat) all.insert(all.end(), v.begin(), v.end());
  const double calls = static_cast<double>(totals.received.load());
  RoomFigures f;
  f.calls_per_s = calls / elapsed;
  f.cpu_us_per_call = calls > 0 ? (cpu1 - cpu0) / calls * 1e6 : 0.0;
  // perf counted a little longer than the CPU window (its start and stop): scale to it.
  if (calls_syscalls >= 0 && calls > 0 && n == 1) f.syscalls_per_call = calls_syscalls / calls;
  std::printf("%s\n", label);
  std::printf("  relayed calls/s      %.0f\n", f.calls_per_s);
  std::printf("  latency p50 / p99    %.0f us / %.0f us\n", percentile(all, 0.50), percentile(all, 0.99));
  std::printf("  server CPU per call  %.2f us (%.2f CPU s)\n", f.cpu_us_per_call, cpu1 - cpu0);
  if (f.syscalls_per_call >= 0)
    std::printf("  syscalls per call    %.2f (perf, over %.1f s)\n", f.syscalls_per_call, o.seconds + 0.2);
  else
    std::printf("  syscalls per call    n/a (perf stat could not count, or several nodes)\n");
  std::fflush(stdout);
  return f;
}

int run_room_modes(const Options& o, const std::vector<Server>& nodes) {
  const int threads = std::max(1, std::min(o.threads, o.rooms));
  std::string what;
  if (o.mode == "open")
    what = "open loop at " + std::to_string(static_cast<long>(o.rate)) +
           " calls/s, one call a frame, both players sending at staggered moments";
  else
    what = std::to_string(o.inflight) + " in flight per room, " +
           (o.single_frames ? "one call a frame" : "each top-up one batched frame");
  std::printf("mode %s: %d rooms, %s, %d load threads, %zu node(s)%s of %d thread(s)%s, %.1f s\n", o.mode.c_str(),
              o.rooms, what.c_str(), threads, nodes.size(), o.redis || nodes.size() > 1 ? " on Redis" : "",
              o.server_threads, o.server_cpu >= 0 ? (", pinned to core " + std::to_string(o.server_cpu)).c_str() : "",
              o.seconds);
  std::printf("load average         %s\n", load_average().c_str());
  const RoomFigures server = run_rooms(o, nodes, false, "quorvane-server:");
  if (!o.floor) return 0;
  std::vector<std::string> args = {"/proc/self/exe", "--serve-minimal-relay"};
  const Server relay = spawn_listener(args, o.server_cpu);
  if (relay.port == 0) {
    std::fprintf(stderr, "could not start the minimal relay\n");
    return 1;
  }
  const RoomFigures floor = run_rooms(o, {relay}, true, "minimal relay (the floor), same load:");
  stop_server(relay);
  std::printf("server / floor       %.2f of the calls/s, %.2f x the CPU per call\n",
              floor.calls_per_s > 0 ? server.calls_per_s / floor.calls_per_s : 0.0,
              floor.cpu_us_per_call > 0 ? server.cpu_us_per_call / floor.cpu_us_per_call : 0.0);
  std::printf("load average after   %s\n", load_average().c_str());
  return 0;
}

/// Connect, hello, create; connect, hello, join; close both — on T threads at once.
int run_cycles(const Options& o, const Server& s) {
  std::atomic<bool> stop{false};
  std::atomic<bool> measuring{false};
  std::atomic<std::uint64_t> cycles{0};
  auto worker = [&](int t) {
    for (long i = 0; !stop; ++i) {
      const std::string name = "c" + std::to_string(t) + "_" + std::to_string(i);
      auto creator = connect_hello(s.port, "c" + name);
      creator->send_text("{\"t\":\"create\",\"room\":\"" + name + "\",\"options\":{\"max_players\":2}}");
      expect(*creator, "\"joined\"");
      auto joiner = connect_hello(s.port, "j" + name);
      joiner->send_text("{\"t\":\"join\",\"room\":\"" + name + "\"}");
      expect(*joiner, "\"joined\"");
      if (measuring) ++cycles;
    }
  };
  std::printf("mode cycles: %d threads each: connect, hello, create; connect, hello, join; close both%s\n", o.threads,
              o.server_cpu >= 0 ? (" (server pinned to core " + std::to_string(o.server_cpu) + ")").c_str() : "");
  std::printf("load average         %s\n", load_average().c_str());
  std::vector<std::thread> pool;
  for (int t = 0; t < o.threads; ++t) pool.emplace_back(worker, t);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  SyscallCount syscalls(s.pid);
  const double cpu0 = cpu_seconds(s.pid);
  const auto t0 = Clock::now();
  measuring = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
  measuring = false;
  const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
  const double cpu = cpu_seconds(s.pid) - cpu0;
  const double calls = syscalls.stop();
  stop = true;
  for (std::thread& t : pool) t.join();
  const double n = static_cast<double>(cycles.load());
  std::printf("cycles/s             %.0f\n", n / elapsed);
  std::printf("server CPU per cycle %.1f us (%.2f CPU s)\n", n > 0 ? cpu / n * 1e6 : 0.0, cpu);
  if (calls >= 0 && n > 0) std::printf("syscalls per cycle   %.1f\n", calls / n);
  return 0;
}

int run_directory(const Options& o, const std::vector<Server>& nodes) {
  const std::size_t n = nodes.size();
  std::vector<std::uint32_t> create_us;
  std::vector<std::uint32_t> join_us;
  create_us.reserve(static_cast<std::size_t>(o.ops));
  join_us.reserve(static_cast<std::size_t>(o.ops));
  for (int i = 0; i < o.ops; ++i) {
    const std::size_t home = static_cast<std::size_t>(i) % n;
    const std::string name = "dir" + std::to_string(i);
    auto creator = connect_hello(nodes[home].port, "c" + std::to_string(i));
    auto joiner = connect_hello(nodes[(home + 1) % n].port, "j" + std::to_string(i));
    const std::int64_t t0 = now_ns();
    creator->send_text("{\"t\":\"create\",\"room\":\"" + name + "\",\"options\":{\"max_players\":2}}");
    expect(*creator, "\"joined\"");
    const std::int64_t t1 = now_ns();
    auto in_room = join_following(std::move(joiner), name, "j" + std::to_string(i));
    const std::int64_t t2 = now_ns();
    create_us.push_back(static_cast<std::uint32_t>((t1 - t0) / 1000));
    join_us.push_back(static_cast<std::uint32_t>((t2 - t1) / 1000));
  }
  auto mean = [](const std::vector<std::uint32_t>& v) {
    double sum = 0;
    for (auto x : v) sum += x;
    return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
  };
  const double create_mean = mean(create_us);
  const double join_mean = mean(join_us);
  std::printf("mode directory: %d rooms, %zu node(s)%s\n", o.ops, n, o.redis || n > 1 ? " on Redis" : " in memory");
  std::printf("create  mean %.0f us  p50 %.0f us  p99 %.0f us\n", create_mean, percentile(create_us, 0.5),
              percentile(create_us, 0.99));
  std::printf("join    mean %.0f us  p50 %.0f us  p99 %.0f us%s\n", join_mean, percentile(join_us, 0.5),
              percentile(join_us, 0.99), n > 1 ? " (redirected: connect, hello, join with the seat)" : "");
  return 0;
}

constexpr const char* kQueueMsg = "{\"t\":\"queue\",\"options\":{\"max_players\":2,\"player_ttl_ms\":0}}";

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

/// The next message of one of `types`, or empty once `stop` is set (checked every 100 ms).
std::string await_or_stop(WsClient& c, const std::vector<std::string>& types, const std::atomic<bool>& stop) {
  while (!stop.load()) {
    auto m = c.read(100);
    if (!m) {
      if (c.closed()) return {};
      continue;
    }
    for (const std::string& t : types)
      if (m->find("\"t\":\"" + t + "\"") != std::string::npos) return *m;
  }
  return {};
}

/// Queues through `home` until seated in a room of two (following a redirect), then
/// leaves it. False when the server refused, or `stop` came first.
bool pair_once(WsClient& home, const std::string& user, const std::atomic<bool>& stop) {
  home.send_text(kQueueMsg);
  for (;;) {
    const std::string m = await_or_stop(home, {"joined", "redirect", "queue_failed"}, stop);
    if (m.empty() || m.find("\"queue_failed\"") != std::string::npos) return false;
    if (m.find("\"redirect\"") != std::string::npos) {
      const std::string address = field_of(m, "address");
      const auto port = static_cast<std::uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
      auto owner = connect_hello(port, user);
      owner->send_text("{\"t\":\"join\",\"room\":\"" + field_of(m, "room") + "\",\"seat\":\"" + field_of(m, "seat") +
                       "\"}");
      const std::string joined = await_or_stop(*owner, {"joined", "join_failed"}, stop);
      if (joined.empty()) return false;
      if (joined.find("join_failed") != std::string::npos) {  // the partner is gone: queue again
        home.send_text(kQueueMsg);
        continue;
      }
      owner->send_text("{\"t\":\"leave\"}");
      return !await_or_stop(*owner, {"left_room"}, stop).empty();
    }
    // Alone in the room: the master, whose partner's `entered` follows.
    const std::size_t joined_at = m.find("\"joined\"");
    if (count_of(m.substr(joined_at), "\"user_id\"") < 2 && m.find("\"entered\"") == std::string::npos &&
        await_or_stop(home, {"entered"}, stop).empty())
      return false;
    home.send_text("{\"t\":\"leave\"}");
    return !await_or_stop(home, {"left_room"}, stop).empty();
  }
}

int run_pairing(const Options& o, const std::vector<Server>& nodes) {
  const std::size_t n = nodes.size();
  // One pair at a time: the second player's wait, from its queue to both seated.
  std::vector<std::uint32_t> seated_us;
  seated_us.reserve(static_cast<std::size_t>(o.ops));
  for (int i = 0; i < o.ops; ++i) {
    const std::size_t home = static_cast<std::size_t>(i) % n;
    const std::string ua = "qa" + std::to_string(i), ub = "qb" + std::to_string(i);
    auto a = connect_hello(nodes[home].port, ua);
    auto b = connect_hello(nodes[(home + 1) % n].port, ub);
    a->send_text(kQueueMsg);
    expect(*a, "\"queued\"");
    const std::int64_t t0 = now_ns();
    b->send_text(kQueueMsg);
    const std::string answer = await_any(*b, {"joined", "redirect"});
    std::unique_ptr<WsClient> seated_b;
    if (answer.find("\"redirect\"") != std::string::npos) {
      const std::string address = field_of(answer, "address");
      const auto port = static_cast<std::uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
      seated_b = connect_hello(port, ub);
      seated_b->send_text("{\"t\":\"join\",\"room\":\"" + field_of(answer, "room") + "\",\"seat\":\"" +
                          field_of(answer, "seat") + "\"}");
      expect(*seated_b, "\"joined\"");
    }
    expect(*a, "\"entered\"");
    seated_us.push_back(static_cast<std::uint32_t>((now_ns() - t0) / 1000));
  }
  std::printf("mode pairing: %zu node(s)%s\n", n, o.redis || n > 1 ? " on Redis" : " in memory");
  std::printf("queue to both seated  p50 %.0f us  p99 %.0f us  (%d pairs one at a time%s)\n",
              percentile(seated_us, 0.5), percentile(seated_us, 0.99), o.ops,
              n > 1 ? "; the second redirected to the first's node" : "");

  // Many players at once, each in a closed loop of queue, seat, leave.
  std::atomic<std::uint64_t> seated{0};
  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};
  std::vector<std::thread> players;
  for (int i = 0; i < o.rooms; ++i) {
    players.emplace_back([&, i] {
      const std::string user = "qp" + std::to_string(i);
      auto home = connect_hello(nodes[static_cast<std::size_t>(i) % n].port, user);
      while (!stop.load()) {
        if (pair_once(*home, user, stop))
          ++seated;
        else if (!stop.load())
          ++failures;
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::uint64_t s0 = seated.load();
  const std::int64_t t0 = now_ns();
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long>(o.seconds * 1000)));
  const std::uint64_t s1 = seated.load();
  const double elapsed = static_cast<double>(now_ns() - t0) / 1e9;
  stop.store(true);
  std::printf("pairings/s            %.0f  (%d players in closed loops, %.1f s)\n",
              static_cast<double>(s1 - s0) / 2.0 / elapsed, o.rooms, elapsed);
  for (std::thread& t : players) t.join();
  if (failures.load() > 0) std::printf("refused or lost   %d\n", failures.load());
  return failures.load() == 0 ? 0 : 1;
}

int run_idle(const Options& o, const Server& s) {
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const long before = rss_kib(s.pid);
  std::vector<std::unique_ptr<WsClient>> conns;
  conns.reserve(static_cast<std::size_t>(o.idle_conns));
  for (int i = 0; i < o.idle_conns; ++i) {
    conns.push_back(connect_hello(s.port, "idle" + std::to_string(i)));
    if (!o.in_rooms) continue;
    const std::string name = "idle" + std::to_string(i / 2);
    if (i % 2 == 0) {
      conns.back()->send_text("{\"t\":\"create\",\"room\":\"" + name + "\",\"options\":{\"max_players\":2}}");
      expect(*conns.back(), "\"joined\"");
    } else {
      conns.back()->send_text("{\"t\":\"join\",\"room\":\"" + name + "\"}");
      expect(*conns.back(), "\"joined\"");
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const long after = rss_kib(s.pid);
  std::printf("mode idle: %d connections (each said hello%s)\n", o.idle_conns,
              o.in_rooms ? ", then created or joined a room of two" : "");
  std::printf("server RSS empty %ld KiB, loaded %ld KiB\n", before, after);
  std::printf("per idle connection  %.2f KiB\n", static_cast<double>(after - before) / o.idle_conns);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--serve-minimal-relay") return qv::bench::RunMinimalRelay();
    if (a == "--mode")
      o.mode = next();
    else if (a == "--frames")
      o.single_frames = next() == "single";
    else if (a == "--server-cpu")
      o.server_cpu = std::atoi(next().c_str());
    else if (a == "--floor")
      o.floor = true;
    else if (a == "--in-rooms")
      o.in_rooms = true;
    else if (a == "--ack-ms")
      o.ack_ms = std::atof(next().c_str());
    else if (a == "--rooms")
      o.rooms = std::atoi(next().c_str());
    else if (a == "--inflight")
      o.inflight = std::atoi(next().c_str());
    else if (a == "--rate")
      o.rate = std::atof(next().c_str());
    else if (a == "--seconds")
      o.seconds = std::atof(next().c_str());
    else if (a == "--threads")
      o.threads = std::atoi(next().c_str());
    else if (a == "--idle-conns")
      o.idle_conns = std::atoi(next().c_str());
    else if (a == "--server")
      o.server = next();
    else if (a == "--server-threads")
      o.server_threads = std::atoi(next().c_str());
    else if (a == "--nodes")
      o.nodes = std::max(1, std::atoi(next().c_str()));
    else if (a == "--redis")
      o.redis = true;
    else if (a == "--ops")
      o.ops = std::max(1, std::atoi(next().c_str()));
    else {
      std::fprintf(stderr, "usage: see the top of bench/room_load/room_load.cpp\n");
      return 2;
    }
  }
  signal(SIGPIPE, SIG_IGN);
  raise_open_files();
  Server redis;
  if (o.redis || o.nodes > 1) {
    redis = spawn_redis();
    if (redis.port == 0) {
      std::fprintf(stderr, "could not start redis-server\n");
      return 1;
    }
  }
  std::vector<Server> nodes;
  for (int i = 0; i < o.nodes; ++i) {
    nodes.push_back(spawn_server(o, redis.port));
    if (nodes.back().port == 0) {
      std::fprintf(stderr, "could not start %s\n", o.server.c_str());
      return 1;
    }
  }
  if (redis.port != 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));  // links to Redis come up
  int rc = 0;
  if (o.mode == "idle")
    rc = run_idle(o, nodes[0]);
  else if (o.mode == "directory")
    rc = run_directory(o, nodes);
  else if (o.mode == "cycles")
    rc = run_cycles(o, nodes[0]);
  else if (o.mode == "throughput" || o.mode == "open")
    rc = run_room_modes(o, nodes);
  else if (o.mode == "pairing")
    rc = run_pairing(o, nodes);
  else
    std::fprintf(stderr, "unknown mode %s\n", o.mode.c_str()), rc = 2;
  for (const Server& s : nodes) stop_server(s);
  if (redis.port != 0) stop_server(redis);
  return rc;
}
