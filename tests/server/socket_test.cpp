// The protocol over a real loopback socket against an embedded server on port 0.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <deque>
#include <map>
#include <thread>

#include "server/embedded.h"
#include "server/testing/ws_client.h"

namespace qv::server::testing {
namespace {

using nlohmann::json;

// Port 0 lets the system pick a free port, so tests can run side by side; callers read the real
// one from `port()`. The check is an EXPECT because gtest's ASSERT macros need a function
// returning void, and this one returns the server.
std::unique_ptr<EmbeddedServer> start(const Limits& limits = {}) {
  auto s = start_embedded_server("127.0.0.1", 0, nullptr, limits);
  EXPECT_NE(s, nullptr);
  return s;
}

/// A client with the messages it has received but not yet looked at (batches flattened).
struct Peer {
  // `c->` reaches the socket and `c.` the buffered side. Reading with `c->read()` bypasses `box`,
  // so messages that an earlier `await` left there are not seen that way.
  std::unique_ptr<WsClient> ws;
  std::deque<json> box;

  WsClient* operator->() { return ws.get(); }
  WsClient& operator*() { return *ws; }

  /// Reads until a message of type `t` arrives (those before it are dropped); null on timeout or close.
  json await(const std::string& t) {
    // Messages that do not match are thrown away, so tests must await types in the order they
    // arrive: awaiting a later one first loses the earlier. The loop takes in at most 200 frames,
    // so a peer that keeps sending other types cannot hold the test forever.
    for (int i = 0; i < 200; ++i) {
      while (!box.empty()) {
        json m = std::move(box.front());
        box.pop_front();
        if (m["t"] == t) return m;
      }
      auto frame = ws->read(2000);
      if (!frame) return json();
      json j = json::parse(*frame);
      // A lone message is wrapped as an array of one, so single messages and batches take the same
      // path into `box`. What follows a match in a batch stays there for the next `await`.
      if (!j.is_array()) j = json::array({j});
      for (json& m : j) box.push_back(std::move(m));
    }
    return json();
  }
};

Peer dial(const EmbeddedServer& s, int rcvbuf = 0) {
  std::string error;
  auto c = WsClient::connect("127.0.0.1", s.port(), error, rcvbuf);
  EXPECT_NE(c, nullptr) << error;
  return Peer{std::move(c), {}};
}

// Must come before any room request, which is otherwise answered with `no_hello`. The nickname is
// the user id too. A failed ASSERT here leaves only this helper; the calling test runs on.
void hello(Peer& c, const std::string& user) {
  c->send_text(json{{"t", "hello"}, {"app_version", "1.0"}, {"user_id", user}, {"nickname", user}}.dump());
  ASSERT_EQ(c.await("welcome")["user_id"], user);
}

/// Waits until the connection is closed and returns the close reason.
std::string closed_reason(Peer& c) {
  // Frames read here are discarded, not put in `box`, so call this only when nothing but the close
  // still matters. The count bounds the wait if the close never comes.
  for (int i = 0; i < 2000 && !c->closed(); ++i) c->read(2000);
  return c->close_reason();
}

std::string http_get(std::uint16_t port, const std::string& path) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return "";
  // `Connection: close` makes the end of the stream the end of the response, so the loop below can
  // read until `recv` returns 0 without parsing a content length.
  const std::string req = "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return out;
}

TEST(Socket, TwoPlayersMeetCallDropAndRejoinWithKeptCalls) {
  auto server = start();
  auto a = dial(*server), b = dial(*server);
  hello(a, "alice");
  hello(b, "bob");
  a->send_text(R"({"t":"create","room":"1234567","options":{"max_players":2,"player_ttl_ms":10000}})");
  ASSERT_EQ(a.await("joined")["actor"], 1);
  b->send_text(R"({"t":"join","room":"1234567"})");
  const json joined = b.await("joined");
  ASSERT_EQ(joined["players"].size(), 2u);
  // The token from this first join is what lets bob claim his old place from a new connection
  // further down.
  const std::string token = joined["token"];
  ASSERT_FALSE(a.await("entered").is_null());
  a->send_text(R"([{"t":"set_room","open":false,"visible":false},{"t":"load_level","level":"RealtimeGame"},)"
               R"({"t":"call","seq":1,"to":"all","obj":"Dice","m":"DiceRollMethod","args":[4]}])");
  // The awaits follow the order within alice's batch, level before call; the other way round, the
  // search for the call would drop the level message.
  EXPECT_EQ(b.await("level")["level"], "RealtimeGame");
  const json call = b.await("call");
  EXPECT_EQ(call["from"], 1);
  EXPECT_EQ(call["args"], json({4}));
  b->send_text(R"({"t":"ack","seq":1})");

  b.ws.reset();  // bob's connection drops
  // Waiting for `left` makes sure the next two calls are sent while bob is away. `inactive` is
  // true because `player_ttl_ms` still holds his place.
  ASSERT_EQ(a.await("left")["inactive"], true);
  a->send_text(R"([{"t":"call","seq":2,"to":"others","obj":"Dice","m":"GetDiceValue","args":[4]},)"
               R"({"t":"call","seq":3,"to":"others","obj":"Dice","m":"PinBlinkerOn"}])");
  // The first ack found after `left` must already name 3, so one ack covers both calls of the
  // batch. It also shows the server has taken them before bob comes back.
  ASSERT_EQ(a.await("ack")["seq"], 3);

  auto b2 = dial(*server);
  hello(b2, "bob");
  // With `ack` 1 bob says he already has the first call, so the replay must begin with
  // GetDiceValue and not repeat DiceRollMethod. He gets actor 2 again, and the level set before
  // the drop comes in the `joined` answer.
  b2->send_text(json{{"t", "rejoin"}, {"room", "1234567"}, {"token", token}, {"ack", 1}}.dump());
  const json rejoined = b2.await("joined");
  EXPECT_EQ(rejoined["actor"], 2);
  EXPECT_EQ(rejoined["level"], "RealtimeGame");
  EXPECT_EQ(b2.await("call")["m"], "GetDiceValue");
  EXPECT_EQ(b2.await("call")["m"], "PinBlinkerOn");
  EXPECT_EQ(a.await("returned")["player"]["actor"], 2);
}

/// A client text frame (masked, with a key of zeros: the payload as it is).
std::string masked_text_frame(const std::string& payload) {
  // 0x81 marks a final text frame. The second byte carries the mask bit 0x80 and the length; from
  // 126 bytes on it holds 126 and two more bytes give the size, high byte first. A payload of 300
  // gives 0xFE, 0x01, 0x2C. Two bytes reach 65535, the longest payload this builder can describe.
  std::string f(1, '\x81');
  if (payload.size() < 126) {
    f += static_cast<char>(0x80 | payload.size());
  } else {
    f += static_cast<char>(0x80 | 126);
    f += static_cast<char>(payload.size() >> 8);
    f += static_cast<char>(payload.size() & 0xFF);
  }
  return f + std::string(4, '\0') + payload;
}

// Calls sent one a frame and read in one go leave together (the writes they start
// wait for the last of them): every call arrives once, in order, in fewer frames
// than were sent; a call after the run is not held back.
TEST(Socket, ARunOfOneCallFramesReachesTheOtherInOrderAndInFewerFrames) {
  auto server = start();
  auto a = dial(*server), b = dial(*server);
  hello(a, "alice");
  hello(b, "bob");
  a->send_text(R"({"t":"create","room":"1234567","options":{"max_players":2}})");
  ASSERT_FALSE(a.await("joined").is_null());
  b->send_text(R"({"t":"join","room":"1234567"})");
  ASSERT_FALSE(b.await("joined").is_null());
  ASSERT_FALSE(a.await("entered").is_null());
  constexpr int kCalls = 60;
  std::string run;
  for (int seq = 1; seq <= kCalls; ++seq)
    run += masked_text_frame(json{
        {"t", "call"}, {"seq", seq}, {"to", "others"}, {"obj", "Dice"}, {"m", "Roll"}, {"args", json::array({seq})}}
                                 .dump());
  ASSERT_TRUE(a->send_raw(run));  // one write: the server finds them all at once
  int frames = 0;
  std::vector<int> seen;
  while (static_cast<int>(seen.size()) < kCalls) {
    // Read straight from the socket, not through `await`, because the number of frames is what the
    // test measures.
    auto frame = b->read(2000);
    ASSERT_TRUE(frame.has_value()) << "only " << seen.size() << " calls came";
    ++frames;
    json j = json::parse(*frame);
    if (!j.is_array()) j = json::array({j});
    for (const json& m : j)
      if (m["t"] == "call") seen.push_back(m["args"][0]);
  }
  std::vector<int> expected(kCalls);
  for (int i = 0; i < kCalls; ++i) expected[static_cast<std::size_t>(i)] = i + 1;
  EXPECT_EQ(seen, expected);
  // 60 / 4 is 15, so at most 14 frames may carry the whole run. Frames holding no call count as
  // well.
  EXPECT_LT(frames, kCalls / 4);
  a->send_text(R"({"t":"call","seq":61,"to":"others","obj":"Dice","m":"Last"})");
  EXPECT_EQ(b.await("call")["m"], "Last");
}

TEST(Socket, BadInputGetsErrorsAndTheConnectionGoesOn) {
  auto server = start();
  auto c = dial(*server);
  // An empty `error` marks the one row that must succeed and be answered with `welcome`.
  struct Case {
    std::string frame;
    const char* error;
  };
  // The rows share one connection, so their order matters. A join before the hello row gets
  // `no_hello`; after it, requests are judged on their own content. Each row must draw exactly one
  // reply, or the next row would read the wrong one.
  const std::vector<Case> cases = {
      {"not json", "bad_json"},
      {R"({"t":"hello"})", "bad_message"},
      {R"({"t":"join","room":"r"})", "no_hello"},
      {R"({"t":"hello","app_version":"1"})", ""},
      {R"({"t":"teleport"})", "unknown_type"},
      {R"({"t":"join"})", "bad_message"},
      {R"({"t":"join","room":42})", "bad_message"},
      {R"({"t":"call","seq":1,"to":"all","obj":"D","m":"M"})", "not_in_room"},
  };
  for (const Case& tc : cases) {
    c->send_text(tc.frame);
    const json reply = json::parse(c->read(2000).value_or("null"));
    if (*tc.error == '\0') {
      EXPECT_EQ(reply["t"], "welcome") << tc.frame;
    } else {
      EXPECT_EQ(reply["t"], "error") << tc.frame;
      EXPECT_EQ(reply["name"], tc.error) << tc.frame;
      EXPECT_FALSE(reply["message"].get<std::string>().empty());
    }
  }
  c->send_text(R"({"t":"create","room":"still-fine"})");
  EXPECT_EQ(c.await("joined")["room"], "still-fine");
}

/// One masked binary frame (mask 0: the payload as it is), for a payload under 126 bytes.
std::string binary_frame(std::string_view payload) {
  std::string f;
  f += static_cast<char>(0x82);
  // The length must stay under 126, since 126 and 127 in this field announce an extended length
  // that is not written here.
  f += static_cast<char>(0x80 | payload.size());
  f.append(4, '\0');
  f.append(payload);
  return f;
}

TEST(Socket, ABinaryFrameIsAnsweredBadJsonAndTheConnectionGoesOn) {
  auto server = start();
  auto c = dial(*server);
  // The payload is a hello that would be accepted as text, so the error can only come from the
  // frame being binary.
  c->send_raw(binary_frame(R"({"t":"hello","app_version":"1"})"));
  const json reply = json::parse(c->read(2000).value_or("null"));
  EXPECT_EQ(reply["name"], "bad_json") << reply;
  hello(c, "after-binary");
}

TEST(Socket, ATextFrameThatIsNotUtf8IsAnsweredBadJsonAndTheConnectionGoesOn) {
  auto server = start();
  auto c = dial(*server);
  hello(c, "bytes");
  // The byte 0xFF occurs in no valid UTF-8 text, while the JSON around it is well formed.
  c->send_text("{\"t\":\"create\",\"room\":\"a\xff\"}");
  const json reply = json::parse(c->read(2000).value_or("null"));
  EXPECT_EQ(reply["name"], "bad_json") << reply;
  EXPECT_FALSE(c->closed());
  // A long frame (extended length) after it still reads right.
  c->send_text(R"({"t":"create","room":"after-bytes","options":{"visible":true}})" + std::string(300, ' '));
  // The 300 trailing spaces are legal JSON whitespace; they only push the frame past the 125 bytes
  // that a short length can express.
  EXPECT_EQ(c.await("joined")["room"], "after-bytes");
}

TEST(Socket, AClientThatOnlyAnswersPingsOutlivesTheIdleTimeout) {
  Limits limits;
  limits.idle_timeout_ms = 2000;
  auto server = start(limits);
  auto quiet = dial(*server);
  auto mute = dial(*server);
  hello(quiet, "quiet");
  hello(mute, "mute");
  // `quiet` reads (and so answers pings) for 4 timeouts and sends nothing; `mute` does not read.
  // 8 s is past the timeout and its 5 s margin too: no timer of the edge cuts a client that answers.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(8000);
  while (std::chrono::steady_clock::now() < until && !quiet->closed()) quiet->read(100);
  EXPECT_FALSE(quiet->closed()) << quiet->close_reason();
  quiet->send_text(R"({"t":"create","room":"still-here"})");
  EXPECT_EQ(quiet.await("joined")["room"], "still-here");
  // Only now does `mute` read, and it finds the close that was sent while it was silent. Code 4001
  // lies in the range WebSocket leaves to applications.
  EXPECT_EQ(closed_reason(mute), "idle_timeout");
  EXPECT_EQ(mute->close_code(), 4001);
}

TEST(Socket, LimitsCloseWithTheirReasons) {
  Limits limits;
  limits.msg_burst = 1000;
  limits.max_msgs_per_s = 1000;
  auto server = start(limits);

  auto big = dial(*server);
  big->send_text(std::string(70000, ' '));
  auto flood = dial(*server);
  hello(flood, "flood");
  std::string batch = "[";
  // Messages are counted, not frames: 5 batches of 400 acks make 2000 messages against a burst of
  // 1000. They have to arrive quickly, because the allowance of 1000 a second would otherwise
  // cover the rest.
  for (int i = 0; i < 400; ++i) batch += std::string(i ? "," : "") + R"({"t":"ack","seq":0})";
  batch += "]";
  for (int i = 0; i < 5; ++i) flood->send_text(batch);

  EXPECT_EQ(closed_reason(big), "frame_too_large");
  EXPECT_EQ(big->close_code(), 1009);
  EXPECT_EQ(closed_reason(flood), "rate_limit");
  EXPECT_EQ(flood->close_code(), 1008);
}

TEST(Socket, AReaderThatNeverReadsIsClosed) {
  Limits limits;
  // The send queue is made small and the limits on kept calls very large, so that the full queue
  // is what ends the connection and not a kept-call limit.
  limits.max_send_queue_bytes = 64 * 1024;
  limits.max_kept_calls = 1000000;
  limits.max_kept_bytes = std::size_t{1} << 30;
  auto server = start(limits);
  auto writer = dial(*server);
  auto reader = dial(*server, 4096);
  hello(writer, "w");
  hello(reader, "r");
  writer->send_text(R"({"t":"create","room":"slow"})");
  writer.await("joined");
  reader->send_text(R"({"t":"join","room":"slow"})");
  reader.await("joined");
  const std::string arg(8000, 'x');
  std::uint64_t seq = 0;
  std::string metrics;
  // Each round sends 6 calls of 8000 bytes, about 48 KB, so 400 rounds offer some 19 MB to a
  // reader that takes nothing. The metrics are fetched only every 20th round, and the loop ends
  // once the close is counted.
  for (int round = 0; round < 400; ++round) {
    std::string frame = "[";
    for (int i = 0; i < 6; ++i)
      frame += std::string(i ? "," : "") + R"({"t":"call","to":"others","obj":"O","m":"M","seq":)" +
               std::to_string(++seq) + R"(,"args":[")" + arg + R"("]})";
    writer->send_text(frame + "]");
    if (round % 20 == 19) {
      metrics = http_get(server->port(), "/metrics");
      if (metrics.find("qv_closes_total{reason=\"send_queue_full\"} 1") != std::string::npos) break;
    }
  }
  EXPECT_NE(metrics.find("qv_closes_total{reason=\"send_queue_full\"} 1"), std::string::npos);
  // Reading at last, the reader finds its connection closed (with the reason, if the close got through).
  const std::string reason = closed_reason(reader);
  EXPECT_TRUE(reason == "send_queue_full" || reason.empty()) << reason;
  EXPECT_TRUE(reader->closed());
  // The writer goes on: the room told it the reader left.
  EXPECT_EQ(writer.await("left")["actor"], 2);
}

TEST(Socket, HealthAndMetricsOnTheSamePort) {
  auto server = start();
  auto c = dial(*server);
  hello(c, "m");
  EXPECT_NE(http_get(server->port(), "/healthz").find("200 OK"), std::string::npos);
  const std::string metrics = http_get(server->port(), "/metrics");
  // The line breaks on both sides match the whole sample line, so a value such as 10 would not
  // pass. It also shows that the HTTP request itself is not counted as a connection.
  EXPECT_NE(metrics.find("\nqv_connections 1\n"), std::string::npos) << metrics;
  EXPECT_NE(metrics.find("# TYPE qv_calls_relayed_total counter"), std::string::npos);
  EXPECT_NE(http_get(server->port(), "/nope").find("404"), std::string::npos);
}

TEST(Socket, StoppingClosesEveryConnectionWithShutdownAndABusyPortIsRefused) {
  auto server = start();
  auto c = dial(*server);
  hello(c, "s");
  EXPECT_EQ(start_embedded_server("127.0.0.1", server->port(), nullptr), nullptr);
  // The server is stopped on another thread so that this one can read the close while the shutdown
  // runs. The join below must come before `server` goes out of scope, as the thread holds a
  // reference to it.
  std::thread stopper([&server] { server.reset(); });
  EXPECT_EQ(closed_reason(c), "shutdown");
  EXPECT_EQ(c->close_code(), 1001);
  stopper.join();
}

}  // namespace
}  // namespace qv::server::testing
