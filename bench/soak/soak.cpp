// soak: quorvane-server over a network that is not loopback, for as long as it takes
// to matter. Starts the server on a free loopback port and soak_relay in front of it
// (delay, jitter, stalls, cuts; see soak_relay.cpp), then at once:
//  - protocol clients: --matches realtime matches (--concurrent at a time), two
//    clients each, playing the game's call pattern (a roll, its moves and hand-over,
//    about 20 calls a turn), acknowledging once per received frame, and after a cut
//    reconnecting and rejoining with their token, re-sending what the server had not
//    acknowledged (docs/protocol.md §5.5, §7). Each client keeps its own copy of the
//    match; at the end the two copies are compared.
//  - real games: --pairs pairs of headless `quorvane --real-time` games through the
//    same relay: one creates a room, the other joins it by the code, both tap the die
//    until the match is over; their final screens and saved coins are compared.
// Samples the server's RSS meanwhile. Prints the figures; exits 1 when a match was
// lost or two copies disagree.
//
//   soak [--matches 1000] [--concurrent 100] [--threads 4] [--pairs 20] [--pair-concurrent 20]
//        [--pair-seconds 240] [--delay-ms 40] [--jitter-ms 30] [--stall-every-s 40]
//        [--cut-every-s 60] [--grace-ms 2500] [--match-timeout-s 300] [--seed 1] [--keep]
//        [--server PATH] [--relay PATH] [--game PATH]
#include <fcntl.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/testing/ws_client.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using qv::server::testing::WsClient;
using Clock = std::chrono::steady_clock;

struct Options {
  int matches = 1000;
  int concurrent = 100;
  int threads = 4;
  int pairs = 20;
  int pair_concurrent = 20;
  double pair_seconds = 240;  ///< how long each game taps the die before it looks and quits
  std::string delay_ms = "40", jitter_ms = "30", stall_every_s = "40", cut_every_s = "60", grace_ms = "2500";
  double match_timeout_s = 300;
  std::uint64_t seed = 1;
  bool keep = false;
  std::string server = QV_SERVER_BINARY;
  std::string relay = QV_RELAY_BINARY;
#ifdef QV_GAME_BINARY
  std::string game = QV_GAME_BINARY;
#else
  std::string game;
#endif
};

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// ---------------------------------------------------------------------------------------
// Child processes.

struct Child {
  pid_t pid = -1;
  int out = -1;  ///< its standard output (a pipe), or -1
};

/// Starts `argv` with stdout on a pipe (`out_file` empty) or into `out_file`, stderr into `err_file`.
Child spawn(const std::vector<std::string>& argv, const std::string& out_file, const std::string& err_file) {
  int p[2] = {-1, -1};
  if (out_file.empty() && pipe2(p, O_CLOEXEC) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    if (out_file.empty()) {
      dup2(p[1], 1);
    } else {
      const int fd = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
    }
    const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  if (p[1] >= 0) close(p[1]);
  return Child{pid, p[0]};
}

std::string read_line(int fd) {
  std::string line;
  char ch = 0;
  while (read(fd, &ch, 1) == 1 && ch != '\n') line += ch;
  return line;
}

int stop_child(Child& c, int sig) {
  int status = 0;
  if (c.pid > 0) {
    kill(c.pid, sig);
    waitpid(c.pid, &status, 0);
    c.pid = -1;
  }
  return status;
}

/// VmRSS of `pid` in KiB.
long rss_kib(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// ---------------------------------------------------------------------------------------
// The board and one device's copy of a match, as the protocol clients keep it.

constexpr int kLadders[][2] = {{4, 16}, {7, 29}, {21, 57}, {24, 46}, {50, 68}, {56, 66}, {60, 81}, {77, 95}, {90, 92}};
constexpr int kSnakes[][2] = {{28, 6}, {30, 10}, {38, 18}, {59, 42}, {71, 48}, {83, 15}, {88, 76}, {93, 67}, {96, 84}};
constexpr int kStake = 500;
constexpr int kPot = 2 * kStake;
constexpr int kStartCoins = 5000;

int jump(int square, bool* ladder) {
  for (const auto& l : kLadders)
    if (l[0] == square) {
      *ladder = true;
      return l[1];
    }
  for (const auto& s : kSnakes)
    if (s[0] == square) return s[1];
  return square;
}

/// One device's copy of a match: what the calls it ran (its own and the other's) made of it.
/// A call that the rules cannot produce at that point (a lost, doubled or reordered call
/// would be one) counts as a fault and is not applied.
struct Copy {
  int pos[2] = {0, 0};
  int turn = 0;  ///< 0 yellow (the creator, master), 1 red
  int roll = 0;  ///< the roll of the turn, 0 before it
  int moved = 0;
  int from = 0;         ///< where the token to move stood at the roll
  bool status = false;  ///< the turn's PinStatus ran
  int turns = 0;
  int winner = -1;
  bool finish_seen = false;  ///< WinGame or LoseGame ran
  std::uint64_t transcript = 1469598103934665603ull;
  int faults = 0;
  std::string first_fault;

  void fault(const std::string& what) {
    if (faults++ == 0) first_fault = what;
  }
  void mix(std::uint64_t v) { transcript = (transcript ^ v) * 1099511628211ull; }
  /// The roll moves the token only when it does not take it past 100.
  bool steps_allowed() const { return from + roll <= 100; }

  /// Runs `method` sent by `side`.
  void run(int side, const std::string& method, int arg) {
    const std::string at = method + " from " + std::to_string(side) + " at turn " + std::to_string(turns);
    if (winner >= 0 && method != "WinGame" && method != "LoseGame") return fault("after the finish: " + at);
    if (method == "DiceRollMethod") {
      if (side != turn || roll != 0 || arg < 1 || arg > 6) return fault("roll out of turn: " + at);
      roll = arg;
      from = pos[turn];
      moved = 0;
      status = false;
    } else if (method == "GetDiceValue") {
      if (side != turn || arg != roll) return fault("value not the roll: " + at);
    } else if (method == "PinMove") {
      if (side != turn || roll == 0 || !steps_allowed() || moved >= roll) return fault("move beyond the roll: " + at);
      ++moved;
      ++pos[turn];
    } else if (method == "PinStatus") {
      if (side != turn || roll == 0 || moved != (steps_allowed() ? roll : 0) || status)
        return fault("status before the moves: " + at);
      bool ladder = false;
      pos[turn] = jump(pos[turn], &ladder);
      status = true;
      mix(static_cast<std::uint64_t>(turns) * 1000003u + static_cast<std::uint64_t>(turn * 100 + pos[turn]) * 7 +
          static_cast<std::uint64_t>(roll));
      if (pos[turn] == 100) winner = turn;
    } else if (method == "PinColourChange") {
      if (side != turn || !status) return fault("hand-over before the status: " + at);
      turn = 1 - turn;
      roll = 0;
      ++turns;
    } else if (method == "WinGame" || method == "LoseGame") {
      if (winner < 0 || side != winner) return fault("finish report without a finish: " + at);
      finish_seen = true;
    }
  }
  bool same_as(const Copy& o) const {
    return pos[0] == o.pos[0] && pos[1] == o.pos[1] && winner == o.winner && turns == o.turns &&
           transcript == o.transcript;
  }
  std::string describe() const {
    return "yellow " + std::to_string(pos[0]) + ", red " + std::to_string(pos[1]) + ", turn " + std::to_string(turns) +
           " of " + (turn ? "red" : "yellow") + ", winner " + std::to_string(winner);
  }
};

// ---------------------------------------------------------------------------------------
// The protocol clients.

/// Counts of one run; each worker keeps its own and they are added up at the end.
struct Tally {
  long started = 0, finished = 0, disagree = 0, lost = 0, rule_faults = 0, seq_gaps = 0, duplicates = 0;
  long rejoins = 0, rejoin_failed = 0, reconnect_failures = 0, server_closes = 0, taken_out = 0, errors = 0;
  long join_retries = 0, entry_cuts = 0, turns = 0, calls_sent = 0, calls_received = 0, resent = 0;
  long coins_delta = 0;  ///< the two players' coins after, less before, as their copies pay out
  double match_s_total = 0;
  std::map<std::string, long> lost_why;
  std::vector<std::string> samples;  ///< the first few faults, for the report

  void add(const Tally& o) {
    started += o.started, finished += o.finished, disagree += o.disagree, lost += o.lost;
    rule_faults += o.rule_faults, seq_gaps += o.seq_gaps, duplicates += o.duplicates, rejoins += o.rejoins;
    rejoin_failed += o.rejoin_failed, reconnect_failures += o.reconnect_failures, server_closes += o.server_closes;
    taken_out += o.taken_out, errors += o.errors, join_retries += o.join_retries, entry_cuts += o.entry_cuts,
        turns += o.turns;
    calls_sent += o.calls_sent, calls_received += o.calls_received, resent += o.resent;
    coins_delta += o.coins_delta, match_s_total += o.match_s_total;
    for (const auto& [k, v] : o.lost_why) lost_why[k] += v;
    for (const auto& s : o.samples)
      if (samples.size() < 12) samples.push_back(s);
  }
  void sample(const std::string& s) {
    if (samples.size() < 12) samples.push_back(s);
  }
};

struct Match;

struct Player {
  Match* match = nullptr;
  int side = 0;
  std::string user;
  std::unique_ptr<WsClient> conn;
  std::string token;
  bool in_room = false;
  bool done = false;
  bool entered = false;            ///< creator: the other player has been in the room
  std::int64_t reconnect_at = 0;   ///< >0: reconnect then
  std::int64_t join_retry_at = 0;  ///< >0: the joiner tries its join again then
  int next_seq = 1;
  std::deque<std::pair<int, std::string>> unacked;
  std::vector<std::string> outbox;  ///< calls of this step, sent as one frame
  std::int64_t recv_seq = 0;
  Copy copy;
  int stage = 0;  ///< of the turn being played: 0 roll next, 1 moves next, 2 status next, 3 hand-over next
  std::int64_t step_at = 0;
  std::mt19937 rng;
};

struct Match {
  int index = 0;
  std::string room;
  Player p[2];
  std::int64_t started_ms = 0;
  bool level_loaded = false;
  bool failed = false;
  std::string why;
};

/// Matches done so far, for the progress line.
std::atomic<long> g_done{0};
std::atomic<long> g_lost{0};

class Worker {
 public:
  Worker(const Options& o, std::uint16_t relay_port, std::atomic<int>& next_match, int concurrent)
      : o_(o), relay_port_(relay_port), next_(next_match), concurrent_(concurrent) {
    ep_ = epoll_create1(EPOLL_CLOEXEC);
  }
  ~Worker() { close(ep_); }

  void run() {
    while (true) {
      while (static_cast<int>(live_.size()) < concurrent_) {
        const int i = next_.fetch_add(1);
        if (i >= o_.matches) break;
        launch(i);
      }
      if (live_.empty()) break;
      epoll_event events[256];
      const int n = epoll_wait(ep_, events, 256, 5);
      for (int e = 0; e < n; ++e) on_readable(*static_cast<Player*>(events[e].data.ptr));
      const std::int64_t t = now_ms();
      for (auto& m : live_) step(*m, t);
      std::vector<std::unique_ptr<Match>> still;
      for (auto& m : live_) {
        if (m->failed || (m->p[0].done && m->p[1].done))
          finish(*m);
        else
          still.push_back(std::move(m));
      }
      live_.swap(still);
    }
  }

  Tally tally;

 private:
  void launch(int index) {
    auto m = std::make_unique<Match>();
    m->index = index;
    m->room = "soak" + std::to_string(index);
    m->started_ms = now_ms();
    for (int s = 0; s < 2; ++s) {
      Player& p = m->p[s];
      p.match = m.get();
      p.side = s;
      p.user = "soak" + std::to_string(index) + (s ? "r" : "y");
      p.rng.seed(static_cast<std::uint32_t>(o_.seed * 7919 + static_cast<std::uint64_t>(index) * 2 + s));
    }
    ++tally.started;
    Player& y = m->p[0];
    if (connect(y))
      send(y, json{{"t", "create"}, {"room", m->room}, {"options", {{"max_players", 2}, {"player_ttl_ms", 10000}}}});
    else
      y.reconnect_at = now_ms() + 500;  // the relay cut the handshake: try again as after any cut
    live_.push_back(std::move(m));
  }

  bool connect(Player& p) {
    std::string error;
    p.conn = WsClient::connect("127.0.0.1", relay_port_, error);
    if (!p.conn) return false;
    p.conn->set_nonblocking();
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.ptr = &p;
    epoll_ctl(ep_, EPOLL_CTL_ADD, p.conn->fd(), &ev);
    send(p, json{{"t", "hello"}, {"app_version", "soak"}, {"user_id", p.user}});
    return true;
  }

  void send(Player& p, const json& message) {
    if (p.conn) p.conn->send_text(message.dump());
  }

  void fail(Match& m, const std::string& why) {
    if (m.failed) return;
    m.failed = true;
    m.why = why;
  }

  /// Queues one call of the current step; runs it here too when it goes to all (or to the master from it).
  void call(Player& p, const char* to, const char* obj, const char* method, std::optional<int> arg) {
    const int seq = p.next_seq++;
    json c{{"t", "call"}, {"seq", seq}, {"to", to}, {"obj", obj}, {"m", method}, {"args", json::array()}};
    if (arg) c["args"].push_back(*arg);
    std::string text = c.dump();
    p.unacked.emplace_back(seq, text);
    p.outbox.push_back(std::move(text));
    ++tally.calls_sent;
    const bool runs_here = std::strcmp(to, "all") == 0 || (std::strcmp(to, "master") == 0 && p.side == 0);
    if (runs_here) p.copy.run(p.side, method, arg.value_or(0));
  }

  void flush(Player& p) {
    if (p.outbox.empty()) return;
    if (p.conn && p.in_room) {
      std::string frame = "[";
      for (std::size_t i = 0; i < p.outbox.size(); ++i) frame += (i ? "," : "") + p.outbox[i];
      frame += "]";
      p.conn->send_text(frame);
    }
    p.outbox.clear();  // kept in `unacked` for the re-send after a rejoin
  }

  /// The mover's turn, in the steps the game spreads over its animation.
  void play(Player& p, std::int64_t t) {
    Copy& c = p.copy;
    if (c.winner >= 0 || c.turn != p.side || t < p.step_at) return;
    const char* blinker_to = p.side == 0 ? "master" : "others";
    std::uniform_int_distribution<int> think(150, 400);
    switch (p.stage) {
      case 0: {
        const int v = std::uniform_int_distribution<int>(1, 6)(p.rng);
        call(p, "all", "Dice", "DiceRollMethod", v);
        call(p, "all", "Dice", "GetDiceValue", v);
        call(p, blinker_to, "Dice", "PinBlinkerOn", std::nullopt);
        call(p, "all", "YellowPin", "PinBlinkerOnMethod", std::nullopt);
        call(p, "all", "Dice", "PinClicked", std::nullopt);
        call(p, "all", "YellowPin", "PinChalo", std::nullopt);
        p.stage = 1;
        p.step_at = t + 120;
        break;
      }
      case 1: {
        const int steps = c.steps_allowed() ? c.roll : 0;
        for (int i = 0; i < steps; ++i) call(p, "all", "YellowPin", "PinMove", std::nullopt);
        call(p, "all", "YellowPin", "OffBlinker", std::nullopt);
        p.stage = 2;
        p.step_at = t + 80;
        break;
      }
      case 2: {
        const int before = c.pos[c.turn];
        call(p, "all", "YellowPin", "PinStatus", std::nullopt);
        if (c.pos[c.turn] > before) call(p, blinker_to, "YellowPin", "AddGem", std::nullopt);
        if (c.winner >= 0) {
          call(p, "master", "Dice", "WinGame", p.side == 0 ? 1 : 0);
          call(p, "others", "Dice", "LoseGame", 1);
          p.stage = 0;
        } else {
          p.stage = 3;
          p.step_at = t + 60;
        }
        break;
      }
      default:
        call(p, "all", "YellowPin", "PinColourChange", std::nullopt);
        ++tally.turns;
        p.stage = 0;
        p.step_at = t + think(p.rng);
        break;
    }
    flush(p);
  }

  void start_match(Match& m) {
    if (m.level_loaded) return;
    m.level_loaded = true;
    Player& y = m.p[0];
    send(y, json::array({json{{"t", "set_room"}, {"open", false}, {"visible", false}},
                         json{{"t", "load_level"}, {"level", "RealtimeGame"}}}));
    y.step_at = now_ms() + 300;
  }

  void on_readable(Player& p) {
    if (!p.conn) return;
    const bool alive = p.conn->pump();
    if (std::getenv("SOAK_TRACE")) std::fprintf(stderr, "readable %s alive %d\n", p.user.c_str(), alive);
    bool got_calls = false;
    while (p.conn) {
      auto text = p.conn->next_buffered();
      if (!text) break;
      if (std::getenv("SOAK_TRACE")) std::fprintf(stderr, "%s <- %s\n", p.user.c_str(), text->substr(0, 200).c_str());
      json frame = json::parse(*text, nullptr, false);
      if (frame.is_discarded()) {
        ++tally.errors;
        tally.sample("unreadable frame: " + text->substr(0, 120));
        continue;
      }
      if (!frame.is_array()) frame = json::array({frame});
      for (const json& msg : frame) got_calls |= on_message(p, msg);
    }
    if (got_calls && p.conn && p.in_room) send(p, json{{"t", "ack"}, {"seq", p.recv_seq}});
    if (p.conn && (!alive || p.conn->closed())) on_drop(p);
  }

  /// True when `msg` was a call.
  bool on_message(Player& p, const json& msg) {
    Match& m = *p.match;
    const std::string t = msg.value("t", "");
    if (t == "welcome") return false;
    if (t == "joined") {
      p.in_room = true;
      p.join_retry_at = 0;
      p.token = msg.value("token", "");
      const bool rejoin = msg.value("rejoin", false);
      if (rejoin) {
        ++tally.rejoins;
        const int acked = msg.value("ack", 0);
        while (!p.unacked.empty() && p.unacked.front().first <= acked) p.unacked.pop_front();
        for (const auto& [seq, text] : p.unacked) {
          p.outbox.push_back(text);
          ++tally.resent;
        }
        flush(p);
      } else if (p.side == 0) {
        // The creator is in: now the other player joins.
        Player& r = m.p[1];
        if (connect(r))
          send(r, json{{"t", "join"}, {"room", m.room}});
        else
          r.reconnect_at = now_ms() + 500;
      }
      if (p.side == 0 && msg.contains("players") && msg["players"].size() == 2) start_match(m);
      return false;
    }
    if (t == "entered") {
      if (p.side == 0) start_match(m);
      return false;
    }
    if (t == "join_failed" && msg.value("name", "") == "no_active_player") {
      // The creator was cut before the join came: it will be back within its TTL.
      ++tally.join_retries;
      p.join_retry_at = now_ms() + 500;
      return false;
    }
    if (t == "create_failed" || t == "join_failed" || t == "rejoin_failed") {
      if (t == "rejoin_failed") ++tally.rejoin_failed;
      fail(m, t + " " + msg.value("name", ""));
      return false;
    }
    if (t == "ack") {
      const int acked = msg.value("seq", 0);
      while (!p.unacked.empty() && p.unacked.front().first <= acked) p.unacked.pop_front();
      return false;
    }
    if (t == "left_room") {
      if (p.done) return false;  // the answer to our own leave
      ++tally.taken_out;
      fail(m, "taken out of the room: " + msg.value("reason", std::string()));
      return false;
    }
    if (t == "error") {
      ++tally.errors;
      tally.sample("error " + msg.dump());
      return false;
    }
    if (t != "call") return false;  // left, returned, master, room, level
    const std::int64_t seq = msg.value("seq", std::int64_t{0});
    if (seq <= p.recv_seq) {
      ++tally.duplicates;
      return true;
    }
    if (seq != p.recv_seq + 1) {
      ++tally.seq_gaps;
      tally.sample(m.room + ": side " + std::to_string(p.side) + " got call " + std::to_string(seq) + " after " +
                   std::to_string(p.recv_seq));
    }
    p.recv_seq = seq;
    ++tally.calls_received;
    const int from_side = msg.value("from", 0) - 1;
    const json& args = msg.contains("args") ? msg["args"] : json::array();
    const int arg = !args.empty() && args[0].is_number_integer() ? args[0].get<int>() : 0;
    const std::string method = msg.value("m", "");
    if (from_side == p.side) {
      tally.sample(m.room + ": a call of our own came back: " + method);
    } else {
      const int faults = p.copy.faults;
      p.copy.run(from_side, method, arg);
      if (p.copy.faults > faults) tally.sample(m.room + " side " + std::to_string(p.side) + ": " + p.copy.first_fault);
      // The other side handed over: this side's turn starts after a think.
      if (method == "PinColourChange" && p.copy.turn == p.side)
        p.step_at = now_ms() + std::uniform_int_distribution<int>(150, 400)(p.rng);
    }
    return true;
  }

  void on_drop(Player& p) {
    Match& m = *p.match;
    if (p.conn->close_code() != 0) {
      ++tally.server_closes;
      tally.sample(m.room + ": the server closed side " + std::to_string(p.side) + ": " +
                   std::to_string(p.conn->close_code()) + " " + p.conn->close_reason());
    }
    p.conn.reset();  // closing the socket takes it out of the epoll set
    p.in_room = false;
    p.join_retry_at = 0;  // the reconnect asks again
    if (p.done) return;
    // Cut before `joined` came: the client has no token, so it can only ask again the
    // way it first did (a cut inside the grace of the relay's connections is rare).
    if (p.token.empty()) ++tally.entry_cuts;
    p.reconnect_at = now_ms() + std::uniform_int_distribution<int>(100, 800)(p.rng);
  }

  void step(Match& m, std::int64_t t) {
    if (m.failed) return;
    if (t - m.started_ms > static_cast<std::int64_t>(o_.match_timeout_s * 1000)) {
      return fail(m, "not over in time: " + m.p[0].copy.describe() + " / " + m.p[1].copy.describe());
    }
    for (Player& p : m.p) {
      if (p.reconnect_at > 0 && t >= p.reconnect_at) {
        p.reconnect_at = 0;
        if (!connect(p)) {
          ++tally.reconnect_failures;
          p.reconnect_at = t + 500;
        } else if (p.token.empty() && p.side == 0) {
          send(p, json{{"t", "create"}, {"room", m.room}, {"options", {{"max_players", 2}, {"player_ttl_ms", 10000}}}});
        } else if (p.token.empty()) {
          send(p, json{{"t", "join"}, {"room", m.room}});
        } else {
          send(p, json{{"t", "rejoin"}, {"room", m.room}, {"token", p.token}, {"ack", p.recv_seq}});
        }
      }
      if (p.join_retry_at > 0 && t >= p.join_retry_at && p.conn) {
        p.join_retry_at = 0;
        send(p, json{{"t", "join"}, {"room", m.room}});
      }
      if (!m.level_loaded) continue;
      if (p.in_room && !p.done) play(p, t);
      // Over on this copy, and everything it sent is with the server: leave for good.
      if (!p.done && p.copy.winner >= 0 && p.in_room && p.unacked.empty() && p.outbox.empty()) {
        send(p, json{{"t", "leave"}});
        p.done = true;
      }
    }
  }

  void finish(Match& m) {
    const Copy& a = m.p[0].copy;
    const Copy& b = m.p[1].copy;
    tally.rule_faults += a.faults + b.faults;
    ++g_done;
    if (m.failed) ++g_lost;
    if (m.failed) {
      ++tally.lost;
      ++tally.lost_why[m.why.substr(0, m.why.find(':'))];
      tally.sample(m.room + " lost: " + m.why);
    } else {
      ++tally.finished;
      tally.match_s_total += static_cast<double>(now_ms() - m.started_ms) / 1000.0;
      if (!a.same_as(b)) {
        ++tally.disagree;
        tally.sample(m.room + " copies disagree: " + a.describe() + " / " + b.describe());
      }
    }
    // Coins as each copy pays out: both stakes taken at the start, the pot to whoever that
    // copy says won. Agreeing copies make and lose nothing.
    if (m.level_loaded) {
      long delta = -2 * kStake;
      if (a.winner == 0) delta += kPot;
      if (b.winner == 1) delta += kPot;
      tally.coins_delta += delta;
    }
    for (Player& p : m.p) p.conn.reset();
  }

  const Options& o_;
  std::uint16_t relay_port_;
  std::atomic<int>& next_;
  int concurrent_;
  int ep_ = -1;
  std::vector<std::unique_ptr<Match>> live_;
};

// ---------------------------------------------------------------------------------------
// Pairs of real games.

struct PairResult {
  bool finished = false;     ///< one copy shows the win panel and the other the lose panel
  bool agree = false;        ///< and the tokens stand on the same places in both
  bool stuck_apart = false;  ///< not finished, and the two screens show different matches
  int coins[2] = {0, 0};
  int rejoins = 0;
  std::string note;
};

struct Screen {
  bool win = false, lose = false;
  std::string yellow, red;  ///< the tokens' positions as the last dump shows them
  std::string to_move;      ///< the side this copy waits for
};

Screen last_screen(const std::string& path) {
  Screen s;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    json j = json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) continue;
    const std::string name = j.value("name", "");
    const std::string where = std::to_string(j.value("x", 0.0)) + "," + std::to_string(j.value("y", 0.0));
    if (name == "WinPanel") s.win = true;
    if (name == "LosePanel") s.lose = true;
    if (name == "YellowPin") s.yellow = where;
    if (name == "RedPin") s.red = where;
    if (name == "Color") s.to_move = j.value("text", "");
  }
  return s;
}

int saved_coins(const std::string& dir) {
  std::ifstream in(dir + "/playerData.json");
  json j = json::parse(in, nullptr, false);
  return j.is_object() ? j.value("coins", -1) : -1;
}

int count_in(const std::string& path, const std::string& needle) {
  std::ifstream in(path);
  std::string line;
  int n = 0;
  while (std::getline(in, line))
    if (line.find(needle) != std::string::npos) ++n;
  return n;
}

std::string script_head() {
  // The splash takes about 12 s on the wall clock; consent comes a second in.
  return "wait 1.5\ntap OnClickConsentAgree\nwait 13\ntap OnClickPlaywithFriends\nwait 0.5\n";
}

std::string tap_die_for(double seconds) {
  // The rating prompt comes up once, some seconds into the menu, and stays over the
  // match screen until answered: "later", whenever it is there.
  std::string s;
  int n = 0;
  for (double t = 0; t < seconds; t += 0.5)
    s += (n++ % 10 == 0 ? "tap OnClickRateLater\n" : "") + std::string("tap Dice\nwait 0.5\n");
  return s + "dump\nquit\n";
}

PairResult play_pair(const Options& o, int index, const std::string& dir, std::uint16_t relay_port) {
  PairResult r;
  const std::string base = dir + "/pair" + std::to_string(index);
  const std::string a = base + "-a", b = base + "-b";
  const std::string address = "ws://127.0.0.1:" + std::to_string(relay_port);
  {
    std::ofstream(a + ".txt") << script_head() << "tap OnClickCreateRoomBtn\nwait 2\ndump\n"
                              << tap_die_for(o.pair_seconds + 25);
  }
  // Each game its own seed: a seeded game draws its dice secrets from it, and a
  // device refuses a commitment equal to its own.
  auto game = [&](const std::string& who, std::uint64_t device) {
    return spawn({o.game, "--headless", "--real-time", "--data-dir", who, "--server", address, "--script", who + ".txt",
                  "--seed", std::to_string(o.seed * 1000 + static_cast<std::uint64_t>(index) * 2 + device)},
                 who + ".out", who + ".err");
  };
  Child ca = game(a, 0);
  std::string code;
  for (int i = 0; i < 600 && code.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream in(a + ".out");
    std::string line;
    while (std::getline(in, line)) {
      const auto at = line.find("\"text\":\"Id : ");
      if (at != std::string::npos) code = line.substr(at + 13, line.find('"', at + 13) - at - 13);
    }
  }
  if (code.empty()) {
    stop_child(ca, SIGTERM);
    r.note = "the creator showed no room code";
    return r;
  }
  {
    std::ofstream(b + ".txt") << script_head() << "tap OpenJoinPanel\ntype JoinRoomField " << code
                              << "\ntap OnClickJoinRoomwithId\n"
                              << tap_die_for(o.pair_seconds);
  }
  Child cb = game(b, 1);
  int status = 0;
  waitpid(ca.pid, &status, 0);
  waitpid(cb.pid, &status, 0);
  const Screen sa = last_screen(a + ".out"), sb = last_screen(b + ".out");
  r.finished = (sa.win && sb.lose) || (sa.lose && sb.win);
  r.agree = r.finished && sa.yellow == sb.yellow && sa.red == sb.red && !sa.yellow.empty();
  r.coins[0] = saved_coins(a);
  r.coins[1] = saved_coins(b);
  r.rejoins = count_in(a + ".err", "rejoined room") + count_in(b + ".err", "rejoined room");
  const std::string where = "yellow at " + sa.yellow + " / " + sb.yellow + ", red at " + sa.red + " / " + sb.red +
                            ", to move " + sa.to_move + " / " + sb.to_move + " (creator / joiner)";
  r.stuck_apart = !r.finished && (sa.yellow != sb.yellow || sa.red != sb.red || sa.to_move != sb.to_move);
  if (!r.finished)
    r.note = std::string("no finish on both screens (creator ") +
             (sa.win    ? "won"
              : sa.lose ? "lost"
                        : "no panel") +
             ", joiner " +
             (sb.win    ? "won"
              : sb.lose ? "lost"
                        : "no panel") +
             "): " + where;
  else if (!r.agree)
    r.note = "tokens differ: " + where;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--matches")
      o.matches = std::atoi(next().c_str());
    else if (a == "--concurrent")
      o.concurrent = std::max(1, std::atoi(next().c_str()));
    else if (a == "--threads")
      o.threads = std::max(1, std::atoi(next().c_str()));
    else if (a == "--pairs")
      o.pairs = std::atoi(next().c_str());
    else if (a == "--pair-concurrent")
      o.pair_concurrent = std::max(1, std::atoi(next().c_str()));
    else if (a == "--pair-seconds")
      o.pair_seconds = std::atof(next().c_str());
    else if (a == "--delay-ms")
      o.delay_ms = next();
    else if (a == "--jitter-ms")
      o.jitter_ms = next();
    else if (a == "--stall-every-s")
      o.stall_every_s = next();
    else if (a == "--cut-every-s")
      o.cut_every_s = next();
    else if (a == "--grace-ms")
      o.grace_ms = next();
    else if (a == "--match-timeout-s")
      o.match_timeout_s = std::atof(next().c_str());
    else if (a == "--seed")
      o.seed = std::strtoull(next().c_str(), nullptr, 10);
    else if (a == "--keep")
      o.keep = true;
    else if (a == "--server")
      o.server = next();
    else if (a == "--relay")
      o.relay = next();
    else if (a == "--game")
      o.game = next();
    else {
      std::fprintf(stderr, "usage: see the top of bench/soak/soak.cpp\n");
      return 2;
    }
  }
  signal(SIGPIPE, SIG_IGN);
  rlimit lim{};
  getrlimit(RLIMIT_NOFILE, &lim);
  lim.rlim_cur = lim.rlim_max;
  setrlimit(RLIMIT_NOFILE, &lim);
  char tmpl[] = "/tmp/qv-soak-XXXXXX";
  const std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";

  // Every client comes from loopback: the limits per address would refuse them.
  Child server = spawn({o.server, "--listen", "127.0.0.1:0", "--data-dir", dir + "/server",
                        "--max-connections-per-address", "100000", "--creates-per-min-per-address", "100000"},
                       "", dir + "/server.log");
  const std::string listening = read_line(server.out);
  if (listening.rfind("listening on ", 0) != 0) {
    std::fprintf(stderr, "soak: the server did not start (%s)\n", (dir + "/server.log").c_str());
    return 1;
  }
  const std::string server_port = listening.substr(listening.rfind(':') + 1);
  Child relay = spawn({o.relay, "--upstream", server_port, "--delay-ms", o.delay_ms, "--jitter-ms", o.jitter_ms,
                       "--stall-every-s", o.stall_every_s, "--cut-every-s", o.cut_every_s, "--grace-ms", o.grace_ms,
                       "--seconds", "3600", "--seed", std::to_string(o.seed)},
                      "", dir + "/relay.log");
  const std::string relaying = read_line(relay.out);
  if (relaying.rfind("relaying on ", 0) != 0) {
    std::fprintf(stderr, "soak: the relay did not start\n");
    stop_child(server, SIGTERM);
    return 1;
  }
  const auto relay_port = static_cast<std::uint16_t>(std::stoi(relaying.substr(relaying.rfind(':') + 1)));
  std::printf(
      "soak: server on 127.0.0.1:%s, relay on %u (delay %s ms +- %s, a stall every %s s, a cut every %s s "
      "of a connection's life), files in %s\n",
      server_port.c_str(), relay_port, o.delay_ms.c_str(), o.jitter_ms.c_str(), o.stall_every_s.c_str(),
      o.cut_every_s.c_str(), dir.c_str());
  std::fflush(stdout);

  const std::int64_t t0 = now_ms();
  std::atomic<bool> running{true};
  std::vector<std::pair<double, long>> rss;
  std::thread sampler([&] {
    int n = 0;
    while (running) {
      rss.emplace_back(static_cast<double>(now_ms() - t0) / 1000.0, rss_kib(server.pid));
      if (n++ % 15 == 0)
        std::fprintf(stderr, "soak: %.0f s, %ld matches done (%ld lost), server RSS %ld KiB\n", rss.back().first,
                     g_done.load(), g_lost.load(), rss.back().second);
      for (int i = 0; i < 20 && running; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });

  std::vector<PairResult> pairs(static_cast<std::size_t>(std::max(0, o.pairs)));
  std::thread games;
  const bool with_games = o.pairs > 0 && !o.game.empty();
  if (with_games) {
    games = std::thread([&] {
      std::atomic<int> next{0};
      std::vector<std::thread> players;
      for (int k = 0; k < std::min(o.pairs, o.pair_concurrent); ++k)
        players.emplace_back([&] {
          for (int i = next.fetch_add(1); i < o.pairs; i = next.fetch_add(1))
            pairs[static_cast<std::size_t>(i)] = play_pair(o, i, dir, relay_port);
        });
      for (auto& t : players) t.join();
    });
  }

  std::atomic<int> next_match{0};
  std::vector<std::unique_ptr<Worker>> workers;
  std::vector<std::thread> threads;
  for (int k = 0; k < o.threads; ++k) {
    const int share = o.concurrent / o.threads + (k < o.concurrent % o.threads ? 1 : 0);
    workers.push_back(std::make_unique<Worker>(o, relay_port, next_match, std::max(1, share)));
  }
  for (auto& w : workers) threads.emplace_back([&w] { w->run(); });
  for (auto& t : threads) t.join();
  const double protocol_s = static_cast<double>(now_ms() - t0) / 1000.0;
  if (games.joinable()) games.join();
  const double total_s = static_cast<double>(now_ms() - t0) / 1000.0;
  running = false;
  sampler.join();

  kill(relay.pid, SIGTERM);
  const std::string relay_counts = read_line(relay.out);
  stop_child(relay, SIGTERM);
  stop_child(server, SIGTERM);

  Tally t;
  for (auto& w : workers) t.add(w->tally);
  std::printf("\nprotocol clients: %d matches, %d at a time, %.0f s\n", o.matches, o.concurrent, protocol_s);
  std::printf("  finished %ld, lost %ld, copies disagree %ld\n", t.finished, t.lost, t.disagree);
  for (const auto& [why, n] : t.lost_why) std::printf("    lost: %s: %ld\n", why.c_str(), n);
  std::printf("  coins made (+) or lost (-) as the copies pay out: %+ld\n", t.coins_delta);
  std::printf(
      "  rejoins %ld (failed %ld), reconnects refused %ld, joins retried %ld, cuts before joined %ld, calls "
      "re-sent %ld\n",
      t.rejoins, t.rejoin_failed, t.reconnect_failures, t.join_retries, t.entry_cuts, t.resent);
  std::printf("  turns %ld, calls sent %ld, received %ld; duplicates dropped %ld, gaps in seq %ld, rule faults %ld\n",
              t.turns, t.calls_sent, t.calls_received, t.duplicates, t.seq_gaps, t.rule_faults);
  std::printf("  closed by the server %ld, taken out of a room %ld, error messages %ld; mean match %.1f s\n",
              t.server_closes, t.taken_out, t.errors,
              t.finished ? t.match_s_total / static_cast<double>(t.finished) : 0);
  for (const auto& s : t.samples) std::printf("    %s\n", s.c_str());

  int pairs_finished = 0, pairs_agree = 0, pair_rejoins = 0, pairs_apart = 0;
  long pair_coins = 0;
  if (with_games) {
    std::printf("\nreal games: %d pairs, %d at a time\n", o.pairs, std::min(o.pairs, o.pair_concurrent));
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      const PairResult& p = pairs[i];
      pairs_finished += p.finished;
      pairs_agree += p.agree;
      pairs_apart += p.stuck_apart;
      pair_rejoins += p.rejoins;
      // Each game starts with 5000; the stake is 500 each and the winner is paid 1000 for
      // each of the master's two finish reports: together they end with 1000 more.
      const long made = static_cast<long>(p.coins[0]) + p.coins[1] - 2L * kStartCoins - 1000;
      if (p.finished) pair_coins += made;
      std::printf("  pair %2zu: %s, coins %d + %d%s%s\n", i,
                  p.finished ? (p.agree ? "finished, agree" : "DISAGREE") : "not finished", p.coins[0], p.coins[1],
                  p.note.empty() ? "" : "; ", p.note.c_str());
    }
    std::printf(
        "  finished %d of %d, copies disagree %d (finished %d, stuck apart %d), coins made (+) or lost (-) "
        "over the finished %+ld, rejoins %d\n",
        pairs_finished, o.pairs, pairs_finished - pairs_agree + pairs_apart, pairs_finished - pairs_agree, pairs_apart,
        pair_coins, pair_rejoins);
  }
  std::printf("\n%s\n", relay_counts.c_str());
  std::printf("server RSS (KiB) over %.0f s:", total_s);
  const std::size_t every = std::max<std::size_t>(1, rss.size() / 12);
  for (std::size_t i = 0; i < rss.size(); i += every) std::printf(" %.0fs:%ld", rss[i].first, rss[i].second);
  if (!rss.empty()) std::printf(" end:%ld", rss.back().second);
  long peak = 0;
  for (const auto& [s, kib] : rss) peak = std::max(peak, kib);
  std::printf(" (peak %ld)\n", peak);
  const bool pairs_bad = with_games && (pairs_finished != o.pairs || pairs_agree != pairs_finished);
  const bool bad = t.lost > 0 || t.disagree > 0 || t.seq_gaps > 0 || t.rule_faults > 0 || pairs_bad;
  if (!o.keep && !bad) fs::remove_all(dir);
  if (bad) std::printf("the files of the run are kept in %s\n", dir.c_str());
  return bad ? 1 : 0;
}
