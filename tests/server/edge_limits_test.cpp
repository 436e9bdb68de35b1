// The edge's limits over real loopback sockets: half-open sockets, addresses, a
// trusted proxy, HTTP bodies, the server-wide output budget and running out of
// file handles.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "cli/command_line.h"
#include "server/net/net_server.h"
#include "server/testing/ws_client.h"

namespace qv::server::testing {
namespace {

using nlohmann::json;

/// A NetServer on port 0 on a thread of its own, with the log lines it wrote.
class Running {
 public:
  // Host and port are overwritten, so a test's own values for them are ignored; port 0 lets the
  // system pick a free one. The thread starts only when creation succeeded. EXPECT is used because
  // a fatal assertion returns from its function, which a constructor can't do.
  explicit Running(NetOptions options) {
    options.host = "127.0.0.1";
    options.port = 0;
    server_ = NetServer::create(options, [this](LogLevel level, std::string_view line) {
      // The server's thread logs while the test thread reads. Both vectors grow under one lock, so
      // index i always pairs a line with its level.
      std::lock_guard<std::mutex> lock(mu_);
      lines_.emplace_back(line);
      levels_.push_back(level);
    });
    EXPECT_NE(server_, nullptr);
    if (server_) thread_ = std::thread([this] { server_->run(); });
  }
  ~Running() {
    // run() has to return before the join can finish, so stop comes first. Destroying a thread
    // that is still joinable would end the whole process.
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
  }
  std::uint16_t port() const { return server_->port(); }
  std::uint16_t metrics_port() const { return server_->metrics_port(); }
  std::size_t lines_starting(const std::string& prefix) {
    std::lock_guard<std::mutex> lock(mu_);
    std::size_t n = 0;
    // rfind with position 0 matches only at the start of the line, and the comparison adds 1 or 0.
    for (const std::string& l : lines_) n += l.rfind(prefix, 0) == 0;
    return n;
  }
  /// The level of the first line that is `line`, waiting up to `timeout_ms` for it; nullopt if none came.
  std::optional<LogLevel> level_of(const std::string& line, int timeout_ms = 3000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // The lines are checked at least once, even with a timeout of 0. The lock is dropped before
    // each sleep, otherwise the server could not add the line being waited for.
    do {
      {
        std::lock_guard<std::mutex> lock(mu_);
        for (std::size_t i = 0; i < lines_.size(); ++i)
          if (lines_[i] == line) return levels_[i];
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < until);
    return std::nullopt;
  }
  std::string all_lines() {
    std::lock_guard<std::mutex> lock(mu_);
    std::string out;
    for (const std::string& l : lines_) out += l + "\n";
    return out;
  }

 private:
  std::unique_ptr<NetServer> server_;
  std::thread thread_;
  std::mutex mu_;
  std::vector<std::string> lines_;
  std::vector<LogLevel> levels_;
};

NetOptions with(const Limits& limits) {
  NetOptions o;
  o.limits = limits;
  return o;
}

// Returns a connected socket the caller must close, or -1. Success means only that the kernel
// completed the connection; the server may not have accepted it yet, or may close it at once.
int tcp_connect(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

/// Sends `request` and reads the answer until the server closes or `timeout_ms` passes.
std::string exchange(std::uint16_t port, const std::string& request, int timeout_ms = 3000) {
  const int fd = tcp_connect(port);
  if (fd < 0) return "";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string out;
  char buf[4096];
  // The timeout applies to each wait for data, so an answer arriving in pieces can take longer in
  // total.
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, timeout_ms) > 0) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    // After a 101 the connection stays open as a WebSocket and no end of file follows, so reading
    // stops at the end of the headers. Other answers are read until the server closes.
    if (out.find("\r\n\r\n") != std::string::npos && out.rfind("HTTP/1.1 101", 0) == 0) break;
  }
  ::close(fd);
  return out;
}

std::string metrics(std::uint16_t port) {
  // Asking for a close makes `exchange` return at the end of the answer instead of waiting out its
  // timeout.
  return exchange(port, "GET /metrics HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
}

/// The value of a metric line `name` (with its labels), or -1.
long long metric(const std::string& text, const std::string& name) {
  // The newline and the space pin the whole name, so qv_connections doesn't match
  // qv_connections_pending or a comment line. They are also the 2 added to the offset below.
  const auto at = text.find("\n" + name + " ");
  if (at == std::string::npos) return -1;
  // stoll stops at a decimal point: 0.35 reads as 0, still distinct from the -1 of a missing
  // metric.
  return std::stoll(text.substr(at + name.size() + 2));
}

/// True when the server closes `fd` (EOF or reset) within `timeout_ms`.
bool closed_by_server(int fd, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  char buf[256];
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < until) {
    // Short waits keep the overall deadline. Bytes that arrive are discarded, so a server that
    // answers first and then closes also counts.
    if (::poll(&p, 1, 50) > 0) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return true;
    }
  }
  return false;
}

std::string upgrade_request(const std::string& forwarded_for = "") {
  std::string r =
      "GET / HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
  if (!forwarded_for.empty()) r += "X-Forwarded-For: " + forwarded_for + "\r\n";
  // Each header ends its own line, so this last line break makes the blank line that ends the
  // request.
  return r + "\r\n";
}

TEST(Edge, SocketsThatNeverUpgradeCountAndAreCutAtTheHandshakeDeadline) {
  Limits limits;
  limits.max_connections = 3;
  limits.handshake_timeout_ms = 300;
  Running server(with(limits));
  std::vector<int> idle;
  for (int i = 0; i < 3; ++i) idle.push_back(tcp_connect(server.port()));
  // Gives the server time to accept and count the three, while staying well inside their 300 ms
  // deadline.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The table is full of sockets that said nothing: a fourth is refused at once.
  const int fourth = tcp_connect(server.port());
  EXPECT_TRUE(closed_by_server(fourth, 2000));
  ::close(fourth);
  // At the deadline the silent ones are cut, and a WebSocket client gets in.
  for (int fd : idle) {
    EXPECT_TRUE(closed_by_server(fd, 2000));
    ::close(fd);
  }
  std::string error;
  auto ws = WsClient::connect("127.0.0.1", server.port(), error);
  ASSERT_NE(ws, nullptr) << error;
  const std::string m = metrics(server.port());
  // Exactly the three idle sockets: the fourth was refused for lack of room and must not show up
  // as a timeout.
  EXPECT_EQ(metric(m, "qv_handshake_timeouts_total"), 3) << m;
  EXPECT_GE(metric(m, "qv_connections_refused_total{reason=\"server_full\"}"), 1) << m;
  // Only the upgraded WebSocket counts here; a socket that has not upgraded is in the pending
  // figure.
  EXPECT_EQ(metric(m, "qv_connections"), 1) << m;
  EXPECT_EQ(metric(m, "qv_connections_pending"), 1) << "the /metrics request itself";
}

TEST(Edge, ConnectionsPerAddressAndATrustedProxysClients) {
  Limits limits;
  limits.max_connections_per_address = 2;
  struct Case {
    bool trust;
    std::vector<std::string> forwarded;  ///< one upgrade each, held open
    // Element i is the outcome expected for forwarded[i], so both vectors need the same length.
    std::vector<bool> upgraded;
  };
  const std::vector<Case> cases = {
      // Without trust every socket is loopback's: the third is refused, whatever it claims.
      {false, {"198.51.100.1", "198.51.100.2", "198.51.100.3"}, {true, true, false}},
      // Trusting loopback as a proxy, each forwarded client has its own count.
      {true, {"198.51.100.1", "198.51.100.2", "198.51.100.3"}, {true, true, true}},
      {true, {"198.51.100.1", "198.51.100.1", "198.51.100.1"}, {true, true, false}},
  };
  for (const Case& c : cases) {
    NetOptions o = with(limits);
    if (c.trust) o.trusted_proxies = {"127.0.0.1"};
    // A fresh server for each case, so no address starts with connections counted in an earlier
    // one.
    Running server(o);
    std::vector<int> held;
    for (std::size_t i = 0; i < c.forwarded.size(); ++i) {
      const int fd = tcp_connect(server.port());
      ASSERT_GE(fd, 0);
      const std::string req = upgrade_request(c.forwarded[i]);
      ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
      std::string answer;
      char buf[1024];
      pollfd p{fd, POLLIN, 0};
      // Accepted or refused, the answer is read up to the blank line. If nothing comes within 2
      // seconds the text stays short and the comparison treats it as not upgraded.
      while (answer.find("\r\n\r\n") == std::string::npos && ::poll(&p, 1, 2000) > 0) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        answer.append(buf, static_cast<std::size_t>(n));
      }
      EXPECT_EQ(answer.rfind("HTTP/1.1 101", 0) == 0, c.upgraded[i])
          << "trust " << c.trust << ", socket " << i << ": " << answer.substr(0, 40);
      // Refused sockets are kept too. Closing an upgraded one here would lower its address's
      // count, and the third upgrade would no longer meet the limit of 2.
      held.push_back(fd);
    }
    for (int fd : held) ::close(fd);
  }
}

TEST(Edge, AnHttpBodyOverTheLimitIsRefusedBeforeItIsRead) {
  Running server(with(Limits{}));
  // The header announces 1 MiB but only 4096 bytes are sent. A server waiting for the whole body
  // would never answer, so the 413 has to come from the announced length.
  const std::string big =
      "POST /metrics HTTP/1.1\r\nHost: x\r\nContent-Length: 1048576\r\n\r\n" + std::string(4096, 'x');
  EXPECT_EQ(exchange(server.port(), big).rfind("HTTP/1.1 413", 0), 0u);
  // This body is within the limit, so the request gets as far as its path, which doesn't exist.
  const std::string small = "POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\nConnection: close\r\n\r\n0123456789";
  EXPECT_EQ(exchange(server.port(), small).rfind("HTTP/1.1 404", 0), 0u);
  // The small body must leave the counter alone.
  EXPECT_EQ(metric(metrics(server.port()), "qv_http_too_large_total"), 1);
}

/// Alice and Bob in `room`: Alice writes, Bob reads as given.
struct RoomPair {
  std::unique_ptr<WsClient> writer, reader;
};

// Returns once both clients are in the room. The reader joins only after the writer has its
// `joined`, because the room must exist first. A small `reader_rcvbuf` makes unread data back up
// into the server sooner.
RoomPair pair_in(std::uint16_t port, const std::string& room, int reader_rcvbuf) {
  std::string error;
  RoomPair p{WsClient::connect("127.0.0.1", port, error), WsClient::connect("127.0.0.1", port, error, reader_rcvbuf)};
  EXPECT_TRUE(p.writer && p.reader) << error;
  // Skips other messages until one of type `t` arrives, giving up after 50 frames or at the first
  // read that brings nothing. It searches the text, so it depends on the server writing no space
  // after the colon.
  auto await = [](WsClient& c, const std::string& t) {
    for (int i = 0; i < 50; ++i) {
      auto f = c.read(2000);
      if (!f) return false;
      if (f->find("\"t\":\"" + t + "\"") != std::string::npos) return true;
    }
    return false;
  };
  // The prefix gives the two clients different user ids: room "a" has wa and ra.
  p.writer->send_text(R"({"t":"hello","app_version":"1","user_id":"w)" + room + R"("})");
  p.reader->send_text(R"({"t":"hello","app_version":"1","user_id":"r)" + room + R"("})");
  EXPECT_TRUE(await(*p.writer, "welcome") && await(*p.reader, "welcome"));
  p.writer->send_text(R"({"t":"create","room":")" + room + R"("})");
  EXPECT_TRUE(await(*p.writer, "joined"));
  p.reader->send_text(R"({"t":"join","room":")" + room + R"("})");
  EXPECT_TRUE(await(*p.reader, "joined"));
  return p;
}

// Builds one batch frame of n calls and advances the caller's counter, so numbering continues
// across frames. Starting from 0 with n = 2 it sends 1 and 2 and leaves `seq` at 2; the number 0
// is never sent.
std::string calls(std::uint64_t& seq, int n, std::size_t arg_bytes) {
  const std::string arg(arg_bytes, 'x');
  std::string frame = "[";
  for (int i = 0; i < n; ++i)
    frame += std::string(i ? "," : "") + R"({"t":"call","to":"others","obj":"O","m":"M","seq":)" +
             std::to_string(++seq) + R"(,"args":[")" + arg + R"("]})";
  return frame + "]";
}

TEST(Edge, OverTheOutputBudgetTheSlowestReaderGoesFirst) {
  Limits limits;
  limits.max_total_send_queue_bytes = 512 * 1024;
  // The other limits that so many large calls could reach are raised out of the way, leaving the
  // 512 KiB output budget as the one under test.
  limits.max_kept_calls = 1000000;
  limits.max_kept_bytes = std::size_t{1} << 30;
  limits.max_total_kept_bytes = std::size_t{1} << 30;
  limits.max_msgs_per_s = 100000;
  limits.msg_burst = 100000;
  Running server(with(limits));
  RoomPair slowest = pair_in(server.port(), "a", 4096);
  RoomPair slow = pair_in(server.port(), "b", 4096);
  std::uint64_t seq_a = 0, seq_b = 0;
  // Room a's reader falls far behind; room b's only a little, but enough to pass the budget.
  std::string m;
  // A round queues about 16,000 bytes, so 384 KiB takes at least 25 rounds, plus whatever the
  // socket buffers absorb first. That amount varies, so the loop watches the metric instead of
  // counting rounds.
  for (int round = 0; round < 1000; ++round) {
    slowest.writer->send_text(calls(seq_a, 2, 8000));
    m = metrics(server.port());
    if (metric(m, "qv_send_queue_bytes") > 384 * 1024) break;
  }
  // With more than 384 KiB waiting for room a, less than 128 KiB is left in the budget. Room b
  // therefore crosses it while its own backlog is still clearly the smaller one.
  ASSERT_GT(metric(m, "qv_send_queue_bytes"), 384 * 1024) << m;
  for (int round = 0; round < 1000; ++round) {
    slow.writer->send_text(calls(seq_b, 2, 8000));
    m = metrics(server.port());
    if (metric(m, "qv_send_queue_shed_total") > 0) break;
  }
  // Closing one reader must free enough; a second one shed would mean the choice went too far.
  EXPECT_EQ(metric(m, "qv_send_queue_shed_total"), 1) << m;
  EXPECT_LE(metric(m, "qv_send_queue_bytes"), 512 * 1024) << m;
  // The slowest reader was closed; the other, reading at last, gets every call sent to it.
  for (int i = 0; i < 4000 && !slowest.reader->closed(); ++i) slowest.reader->read(2000);
  EXPECT_TRUE(slowest.reader->closed());
  std::uint64_t last = 0;
  while (last < seq_b) {
    auto f = slow.reader->read(3000);
    if (!f) break;
    json j = json::parse(*f);
    // A lone message is wrapped in an array so that one loop handles single messages and batches.
    if (!j.is_array()) j = json::array({j});
    for (const json& msg : j)
      if (msg["t"] == "call") last = msg["seq"];
  }
  // The last number sent has to arrive even though this reader's backlog was what pushed the total
  // over the budget.
  EXPECT_EQ(last, seq_b);
  EXPECT_FALSE(slow.reader->closed());
}

TEST(Edge, ABurstOfCallsClosesTheSenderAndNotARecipientThatAcksEachGameFrame) {
  Running server(with(Limits{}));
  RoomPair p = pair_in(server.port(), "r", 0);
  // 1,100 calls in 5 frames, within the frame and message limits.
  std::uint64_t seq = 0;
  // Five frames of 220 calls, numbered 1 to 1100, go out without a pause, so the reader can't
  // acknowledge between them.
  for (int f = 0; f < 5; ++f) p.writer->send_text(calls(seq, 220, 1));
  // The recipient acknowledges what it got once a game frame (every 90 ms, within 100 ms).
  std::uint64_t got = 0;
  bool told_left = false;
  for (int frame = 0; frame < 20; ++frame) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(90);
    while (std::chrono::steady_clock::now() < until) {
      // Short reads keep the 90 ms frame on time even when nothing arrives, so the acknowledgement
      // is not delayed.
      auto text = p.reader->read(10);
      if (!text) continue;
      json j = json::parse(*text);
      if (!j.is_array()) j = json::array({j});
      for (const json& m : j) {
        if (m["t"] == "call") got = m["seq"];
        if (m["t"] == "left") told_left = true;
      }
    }
    if (p.reader->closed()) break;
    // One acknowledgement names just the newest call and stands for those before it. While `got`
    // is 0 no call has arrived and there is nothing to acknowledge.
    if (got) p.reader->send_text(json{{"t", "ack"}, {"seq", got}}.dump());
  }
  EXPECT_FALSE(p.reader->closed()) << p.reader->close_reason();
  EXPECT_TRUE(told_left);
  // Four frames make 880 calls, so the sender is cut off 144 calls into the fifth. The remaining
  // 76 never reach the recipient.
  EXPECT_EQ(got, 1024u);
  // The writer may have frames waiting ahead of the close, so it reads on until the close is seen.
  for (int i = 0; i < 100 && !p.writer->closed(); ++i) p.writer->read(100);
  EXPECT_EQ(p.writer->close_reason(), "call_flood");
}

/// The highest open file descriptor of this process.
int highest_fd() {
  // The directory handle opened for the listing appears in it as well, so the result can be higher
  // than any descriptor left open afterwards. The entries "." and ".." convert to 0 and change
  // nothing.
  int top = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (dirent* e = ::readdir(d)) top = std::max(top, std::atoi(e->d_name));
    ::closedir(d);
  }
  return top;
}

TEST(Edge, OutOfFileHandlesTheAcceptLoopBacksOffAndLogsOnceASecond) {
#if defined(QV_SANITIZED_BUILD)
  // The sanitizers' runtime opens a pipe to probe memory when it checks a dynamic type: with
  // every file handle taken it reports valid objects as invalid. The release build runs this.
  GTEST_SKIP() << "needs file handles the sanitizer runtime would be refused";
#endif
  Running server(with(Limits{}));
  // Sockets made now, connected once the process can open no more files.
  std::vector<int> clients;
  // Creating a socket needs a file handle but connecting it doesn't, so these can still connect
  // when none are left.
  for (int i = 0; i < 8; ++i) clients.push_back(::socket(AF_INET, SOCK_STREAM, 0));
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  // The limit is one past the highest number allowed: with 20 as the top descriptor it becomes 21.
  // Only the soft limit is lowered, so it can be raised again without privileges.
  low.rlim_cur = static_cast<rlim_t>(highest_fd() + 1);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  // Lower numbers closed earlier would still be free: take them all.
  std::vector<int> fillers;
  // Opens files until the system refuses, after which accept in this same process has no number to
  // use either.
  for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) fillers.push_back(fd);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(server.port());
  ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
  // The kernel completes these connections in the listen queue, so the server sees clients waiting
  // that it can't accept.
  for (int fd : clients) ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  // Longer than a second, so a repeated log line has a chance to appear and the upper bound below
  // means something.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const std::size_t lines = server.lines_starting("cannot accept");
  // Handles and limit are restored before the checks, because later steps, such as fetching the
  // metrics, need new sockets.
  for (int fd : fillers) ::close(fd);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_GE(lines, 1u);
  EXPECT_LE(lines, 3u) << "at most one line a second";
  EXPECT_EQ(server.level_of("cannot accept a connection: Too many open files"), LogLevel::Error)
      << "kept by --quiet: " << server.all_lines();
  for (int fd : clients) ::close(fd);
  const std::string m = metrics(server.port());
  // Failed tries are counted even when no line is logged for them. A loop without pauses would
  // pass 100 long before 1.5 seconds were over.
  const long long failures = metric(m, "qv_accept_failures_total");
  EXPECT_GE(failures, 1) << m;
  EXPECT_LE(failures, 100) << "a back-off between tries, not a spin";
}

TEST(EdgeLog, ConnectionLinesNameTheClientsAddressAtInfo) {
  Running server(with(Limits{}));
  {
    std::string error;
    const auto client = WsClient::connect("127.0.0.1", server.port(), error);
    ASSERT_NE(client, nullptr) << error;
    // The server is new, so its first connection is number 1. The log line comes from the server's
    // thread, and `level_of` waits for it.
    EXPECT_EQ(server.level_of("conn 1 (127.0.0.1) open"), LogLevel::Info) << server.all_lines();
  }
  // The client was destroyed at the end of the block above, and that is what makes the server log
  // the drop.
  EXPECT_EQ(server.level_of("conn 1 (127.0.0.1) closed: dropped"), LogLevel::Info) << server.all_lines();
}

TEST(EdgeMetrics, TheProcessAndTheBuildAreMeasured) {
  Running server(with(Limits{}));
  const std::string m = metrics(server.port());
  EXPECT_GT(metric(m, "process_resident_memory_bytes"), 1 << 20) << m;
  EXPECT_GT(metric(m, "process_virtual_memory_bytes"), 1 << 20) << m;
  // The test's own descriptors and the server's listening socket at least.
  EXPECT_GE(metric(m, "process_open_fds"), 4) << m;
  EXPECT_GE(metric(m, "process_max_fds"), metric(m, "process_open_fds")) << m;
  // A young process may have used less than a second, which reads as 0; a missing metric would
  // read as -1 and fail.
  EXPECT_GE(metric(m, "process_cpu_seconds_total"), 0) << m;
  const long long now_s =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const long long started_s = metric(m, "process_start_time_seconds");
  // One second of slack covers rounding between the two clock readings.
  EXPECT_LE(started_s, now_s + 1) << m;
  EXPECT_GT(started_s, now_s - 3600) << "this test program started within the hour: " << m;
  // The version is a label and the value is always 1 here, so the lookup succeeds only if the
  // label matches this build exactly.
  EXPECT_EQ(metric(m, "qv_build_info{version=\"" + std::string(cli::build_version()) + "\"}"), 1) << m;
}

TEST(EdgeMetrics, AMetricsAddressOfItsOwnKeepsThemFromThePlayersPort) {
  NetOptions options;
  options.metrics_host = "127.0.0.1";
  // `Running` replaces the host and port but leaves `metrics_host` alone, so the second listener
  // is kept.
  Running server(options);
  ASSERT_NE(server.metrics_port(), 0);
  ASSERT_NE(server.metrics_port(), server.port());
  EXPECT_GE(metric(metrics(server.metrics_port()), "qv_connections"), 0);
  EXPECT_EQ(metrics(server.port()).rfind("HTTP/1.1 404", 0), 0u) << "the players' port shows no figures";
  const std::string health = "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  EXPECT_EQ(exchange(server.port(), health).rfind("HTTP/1.1 200", 0), 0u) << "a balancer checks the players' port";
  EXPECT_EQ(exchange(server.metrics_port(), health).rfind("HTTP/1.1 200", 0), 0u);
  // The request doesn't ask for a close, so the wait is cut to 500 ms in case the server keeps the
  // connection open after its 404.
  EXPECT_EQ(exchange(server.metrics_port(), upgrade_request(), 500).rfind("HTTP/1.1 404", 0), 0u)
      << "no room is played on the metrics address";
  // The refused upgrade above must not have been counted as a player's connection.
  EXPECT_EQ(metric(metrics(server.metrics_port()), "qv_connections"), 0);
}

TEST(EdgeListen, ANameOfThisMachineIsListenedOnAndAnUnknownOneIsSaid) {
  NetOptions options;
  options.host = "localhost";
  options.port = 0;
  // Creating a server without a log callback is allowed.
  auto server = NetServer::create(options, nullptr);
  ASSERT_NE(server, nullptr);
  // The port is already known before run() is called, so the client below needs no wait for the
  // thread to start.
  EXPECT_NE(server->port(), 0);
  std::thread serving([&server] { server->run(); });
  std::string error;
  EXPECT_NE(WsClient::connect("127.0.0.1", server->port(), error), nullptr)
      << "localhost is bound on its IPv4 address: " << error;
  // The thread uses `server` by reference, so it is stopped and joined before the variable goes
  // away.
  server->stop();
  serving.join();

  std::vector<std::string> lines;
  // Names under .invalid are reserved and never resolve, so the failure doesn't depend on the
  // network.
  options.host = "no-such-host.invalid";
  EXPECT_EQ(NetServer::create(options, [&lines](LogLevel, std::string_view line) { lines.emplace_back(line); }),
            nullptr);
  ASSERT_EQ(lines.size(), 1u);
  // Only the start is compared, because the reason after the colon comes from the system and its
  // wording varies.
  EXPECT_EQ(lines[0].rfind("cannot listen on no-such-host.invalid: ", 0), 0u) << lines[0];
}

}  // namespace
}  // namespace qv::server::testing
