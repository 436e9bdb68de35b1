// room_load: spawns quorvane-server on a free loopback port and loads it.
//
//   room_load [--mode throughput|latency|idle|directory|pairing] [--rooms R] [--inflight N] [--rate CALLS_PER_S]
//             [--seconds S] [--threads T] [--idle-conns N] [--server PATH] [--server-threads N]
//             [--busy-poll] [--nodes N] [--redis] [--ops N]
//
// throughput: R rooms of two; in each, one side sends calls to "others" keeping N
//   (64) in flight, topping up as the other side receives them (closed loop); the
//   receiver acknowledges each frame. Prints relayed calls/s, latency p50/p99 and
//   the server's CPU time (utime+stime from /proc) per relayed call.
// latency: the senders send at a fixed total rate (50000/s) whatever the replies
//   (open loop); latency is measured from the scheduled send time. Fewer rooms
//   mean more calls per frame: on loopback each frame costs the server a
//   sendmsg/recvmsg whose kernel work dominates, so try --rooms 4..10 and
//   --busy-poll (load threads spin, so sends leave on time).
// idle: the server's RSS with N (10000) idle connections, minus its RSS empty.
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
// --nodes N (1) starts N servers sharing a redis-server (started here on a free
// port); --redis uses Redis with one node too. With several nodes the rooms are
// spread round the nodes and each room's receiver joins through the next node
// (redirected to the room's node), so relayed calls never cross nodes; the CPU
// figure is the sum over the nodes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

#include "server/testing/ws_client.h"

using qv::server::testing::WsClient;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
  std::string mode = "throughput";
  std::string server = QV_SERVER_BINARY;
  int rooms = 100;
  int inflight = 64;
  double rate = 50000;
  double seconds = 5;
  int threads = 4;
  int idle_conns = 10000;
  int server_threads = 1;
  bool busy_poll = false;  ///< load threads spin instead of sleeping in epoll_wait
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

Server spawn_server(const Options& o, std::uint16_t redis_port) {
  int out[2];
  if (pipe(out) != 0) return {};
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
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(o.server.c_str(), argv.data());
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

constexpr std::size_t kRing = 4096;

struct RoomPair {
  std::unique_ptr<WsClient> sender;
  std::unique_ptr<WsClient> receiver;
  std::uint64_t sent = 0;
  std::uint64_t received = 0;
  std::uint64_t acked = 0;      ///< last seq the receiver acknowledged
  std::int64_t ack_due_ns = 0;  ///< when the receiver owes an ack at the latest
  std::int64_t sent_ns[kRing] = {};
  std::string frame;
};

struct Totals {
  std::atomic<std::uint64_t> received{0};
  std::atomic<bool> measuring{false};
  std::atomic<bool> stop{false};
};

void send_calls(RoomPair& r, std::uint64_t n, std::int64_t stamp_ns, double spacing_ns) {
  if (n == 0) return;
  r.frame.clear();
  r.frame += '[';
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::uint64_t seq = ++r.sent;
    r.sent_ns[seq % kRing] = stamp_ns + static_cast<std::int64_t>(spacing_ns * static_cast<double>(i));
    if (i) r.frame += ',';
    r.frame += "{\"t\":\"call\",\"seq\":";
    r.frame += std::to_string(seq);
    r.frame += ",\"to\":\"others\",\"obj\":\"Dice\",\"m\":\"GetDiceValue\",\"args\":[4]}";
  }
  r.frame += ']';
  r.sender->send_text(r.frame);
}

/// The receiver acknowledges everything it has: in batches of 32 calls, or 5 ms after the first unacknowledged.
void ack(RoomPair& r) {
  r.acked = r.received;
  r.ack_due_ns = 0;
  r.receiver->send_text("{\"t\":\"ack\",\"seq\":" + std::to_string(r.acked) + "}");
}

/// One load thread: its rooms, an epoll over their sockets.
void run_worker(std::vector<RoomPair*> rooms, const Options& o, Totals& totals, std::vector<std::uint32_t>& lat_us) {
  const int ep = epoll_create1(0);
  for (std::size_t i = 0; i < rooms.size(); ++i) {
    rooms[i]->sender->set_nonblocking();
    rooms[i]->receiver->set_nonblocking();
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = i * 2;
    epoll_ctl(ep, EPOLL_CTL_ADD, rooms[i]->sender->fd(), &ev);
    ev.data.u64 = i * 2 + 1;
    epoll_ctl(ep, EPOLL_CTL_ADD, rooms[i]->receiver->fd(), &ev);
  }
  const bool open_loop = o.mode == "latency";
  const double per_room_rate = o.rate / o.rooms;
  const std::int64_t start = now_ns();
  if (!open_loop)
    for (RoomPair* r : rooms) send_calls(*r, static_cast<std::uint64_t>(o.inflight), now_ns(), 0);
  std::vector<epoll_event> events(256);
  const std::string needle = "{\"t\":\"call\",\"seq\":";
  while (!totals.stop) {
    if (open_loop) {
      const std::int64_t t = now_ns();
      const double due = static_cast<double>(t - start) * 1e-9 * per_room_rate;
      for (RoomPair* r : rooms) {
        const auto target = static_cast<std::uint64_t>(due);
        if (target > r->sent) {
          const std::uint64_t n = target - r->sent;
          const double spacing = 1e9 / per_room_rate;
          const std::int64_t first = start + static_cast<std::int64_t>(static_cast<double>(r->sent + 1) * spacing);
          send_calls(*r, n, first, spacing);
        }
      }
    }
    {
      const std::int64_t t = now_ns();
      for (RoomPair* r : rooms)
        if (r->ack_due_ns != 0 && t >= r->ack_due_ns) ack(*r);
    }
    const int n = epoll_wait(ep, events.data(), static_cast<int>(events.size()), o.busy_poll ? 0 : 1);
    for (int e = 0; e < n; ++e) {
      RoomPair& r = *rooms[events[e].data.u64 / 2];
      const bool is_receiver = events[e].data.u64 % 2 == 1;
      WsClient& c = is_receiver ? *r.receiver : *r.sender;
      if (!c.pump()) {
        std::fprintf(stderr, "connection closed: %s\n", c.close_reason().c_str());
        totals.stop = true;
        break;
      }
      while (auto m = c.next_buffered()) {
        if (!is_receiver) continue;  // the sender only gets acks
        const std::int64_t t = now_ns();
        std::uint64_t got = 0;
        for (std::size_t pos = m->find(needle); pos != std::string::npos; pos = m->find(needle, pos + 1)) {
          const std::uint64_t seq = std::strtoull(m->c_str() + pos + needle.size(), nullptr, 10);
          ++got;
          if (totals.measuring) lat_us.push_back(static_cast<std::uint32_t>((t - r.sent_ns[seq % kRing]) / 1000));
        }
        if (got == 0) continue;
        r.received += got;
        if (totals.measuring) totals.received += got;
        if (r.received - r.acked >= 32)
          ack(r);
        else if (r.ack_due_ns == 0)
          r.ack_due_ns = t + 5'000'000;
        if (!open_loop) send_calls(r, got, now_ns(), 0);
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

int run_rooms(const Options& o, const std::vector<Server>& nodes) {
  std::vector<std::unique_ptr<RoomPair>> rooms;
  const std::size_t n = nodes.size();
  for (int i = 0; i < o.rooms; ++i) {
    auto r = std::make_unique<RoomPair>();
    const std::size_t home = static_cast<std::size_t>(i) % n;
    r->sender = connect_hello(nodes[home].port, "s" + std::to_string(i));
    const std::string name = "load" + std::to_string(i);
    r->sender->send_text("{\"t\":\"create\",\"room\":\"" + name + "\"}");
    expect(*r->sender, "\"joined\"");
    r->receiver = join_following(connect_hello(nodes[(home + 1) % n].port, "r" + std::to_string(i)), name,
                                 "r" + std::to_string(i));
    expect(*r->sender, "\"entered\"");
    rooms.push_back(std::move(r));
  }
  Totals totals;
  const int threads = std::max(1, std::min(o.threads, o.rooms));
  std::vector<std::vector<std::uint32_t>> lat(static_cast<std::size_t>(threads));
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    std::vector<RoomPair*> mine;
    for (int i = t; i < o.rooms; i += threads) mine.push_back(rooms[static_cast<std::size_t>(i)].get());
    lat[static_cast<std::size_t>(t)].reserve(4'000'000);
    workers.emplace_back(run_worker, mine, std::cref(o), std::ref(totals), std::ref(lat[static_cast<std::size_t>(t)]));
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));  // warm up
  const double cpu0 = cpu_seconds(nodes);
  const auto t0 = Clock::now();
  totals.measuring = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
  totals.measuring = false;
  const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
  const double cpu1 = cpu_seconds(nodes);
  totals.stop = true;
  for (std::thread& w : workers) w.join();
  std::vector<std::uint32_t> all;
  for (auto& v : lat) all.insert(all.end(), v.begin(), v.end());
  const double calls = static_cast<double>(totals.received.load());
  std::printf("mode %s: %d rooms, %s, %d load threads, %zu node(s)%s of %d thread(s), %.1f s\n", o.mode.c_str(),
              o.rooms,
              o.mode == "latency" ? ("open loop at " + std::to_string(static_cast<long>(o.rate)) + " calls/s").c_str()
                                  : (std::to_string(o.inflight) + " in flight per room").c_str(),
              threads, n, o.redis || n > 1 ? " on Redis" : "", o.server_threads, elapsed);
  std::printf("relayed calls/s      %.0f\n", calls / elapsed);
  std::printf("latency p50 / p99    %.0f us / %.0f us\n", percentile(all, 0.50), percentile(all, 0.99));
  std::printf("server CPU per call  %.2f us (%.2f CPU s)\n", calls > 0 ? (cpu1 - cpu0) / calls * 1e6 : 0.0,
              cpu1 - cpu0);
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
  for (int i = 0; i < o.idle_conns; ++i) conns.push_back(connect_hello(s.port, "idle" + std::to_string(i)));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const long after = rss_kib(s.pid);
  std::printf("mode idle: %d connections (each said hello)\n", o.idle_conns);
  std::printf("server RSS empty %ld KiB, loaded %ld KiB\n", before, after);
  std::printf("per idle connection  %.2f KB\n", static_cast<double>(after - before) * 1024.0 / 1000.0 / o.idle_conns);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--mode")
      o.mode = next();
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
    else if (a == "--busy-poll")
      o.busy_poll = true;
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
  else if (o.mode == "pairing")
    rc = run_pairing(o, nodes);
  else
    rc = run_rooms(o, nodes);
  for (const Server& s : nodes) stop_server(s);
  if (redis.port != 0) stop_server(redis);
  return rc;
}
