// The service against a scripted server: frames a real server would never send,
// and the exact messages the client puts on the wire.
#include <gtest/gtest.h>

#include "room_world.h"

namespace qv::remote::testing {
namespace {

/// A transport whose far end is the test: it hands frames in and reads what was sent.
class ScriptedTransport final : public RoomTransport {
 public:
  explicit ScriptedTransport(MainThreadQueue& queue) : queue_(queue) {}
  void connect(std::string_view, Events events) override {
    events_ = std::move(events);
    ++connects;
    queue_.post([this] { events_.opened(); });
  }
  void send(std::string frame) override { sent.push_back(std::move(frame)); }
  void close() override {}
  void frame(std::string text) {
    queue_.post([this, text] { events_.frame(text); });
  }

  int connects = 0;
  std::vector<std::string> sent;

 private:
  MainThreadQueue& queue_;
  Events events_;
};

struct Scripted : ::testing::Test {
  Scripted() {
    auto t = std::make_unique<ScriptedTransport>(queue);
    transport = t.get();
    RemoteRoomConfig config;
    config.settings.app_version = "1.0.0";
    config.settings.user_id = "me";
    rooms = std::make_unique<RemoteRoomService>(config, std::move(t), log, queue, [this] { return now_s; });
    rooms->add_listener(&heard);
  }
  ~Scripted() override { rooms->remove_listener(&heard); }
  void serve(std::string text) {
    transport->frame(std::move(text));
    queue.run_pending();
  }
  void enter_room() {
    rooms->set_local_nickname("Ann");
    rooms->connect_using_settings();
    queue.run_pending();
    serve(R"({"t":"welcome","user_id":"me","protocol":1,"limits":{"max_nickname_bytes":128}})");
    rooms->create_room("1234567", {});
    serve(R"({"t":"joined","room":"1234567","actor":1,"token":"tk","master":1,"players":[
      {"actor":1,"user_id":"me","nickname":"Ann","props":{},"inactive":false},
      {"actor":2,"user_id":"b","nickname":"Bob","props":{},"inactive":false}],
      "max_players":2,"player_ttl_ms":10000,"open":true,"visible":true,"level":null,
      "rejoin":false,"ack":0,"seq":0})");
  }

  double now_s = 0;
  MainThreadQueue queue;
  RecordingLog log;
  RecordingListener heard;
  ScriptedTransport* transport = nullptr;
  std::unique_ptr<RemoteRoomService> rooms;
};

TEST_F(Scripted, HelloCarriesTheIdentityAndCallsAreAcknowledgedOnceAfterTheAckDelay) {
  rooms->set_local_property("PicNo", std::int32_t{2});
  enter_room();
  ASSERT_GE(transport->sent.size(), 2u);
  EXPECT_EQ(transport->sent[0],
            R"({"t":"hello","app_version":"1.0.0","user_id":"me","nickname":"Ann","props":{"PicNo":2},"protocol":1})");
  EXPECT_EQ(
      transport->sent[1],
      R"({"t":"create","room":"1234567","options":{"max_players":0,"player_ttl_ms":0,"open":true,"visible":true}})");
  transport->sent.clear();
  serve(R"([{"t":"call","seq":1,"from":2,"obj":"Dice","m":"A","args":[]},
            {"t":"call","seq":2,"from":2,"obj":"Dice","m":"B","args":[]}])");
  serve(R"({"t":"call","seq":2,"from":2,"obj":"Dice","m":"B","args":[]})");  // a duplicate
  serve(R"({"t":"master","actor":2})");
  ASSERT_EQ(heard.calls.size(), 2u);
  EXPECT_EQ(heard.calls[1].method, "B");
  EXPECT_EQ(heard.calls[1].sender->nickname, "Bob");
  // Nothing goes out for the calls until the delay has passed since the first came.
  now_s = 0.2;
  queue.run_pending();
  EXPECT_TRUE(transport->sent.empty()) << transport->sent.front();
  now_s = 0.25;
  queue.run_pending();
  EXPECT_EQ(transport->sent, (std::vector<std::string>{R"({"t":"ack","seq":2})"}));
  // Settled: later frames wait for no ack.
  now_s = 1;
  queue.run_pending();
  queue.run_pending();
  EXPECT_EQ(transport->sent.size(), 1u);
}

// An ack owed goes out in the frame of the game's own next message; a long run of
// calls the game does not answer is acknowledged at once every 128.
TEST_F(Scripted, AnOwedAckRidesOnTheNextFrameAndManyCallsAreAcknowledgedAtOnce) {
  enter_room();
  transport->sent.clear();
  serve(R"({"t":"call","seq":1,"from":2,"obj":"Dice","m":"A","args":[]})");
  rooms->send_remote_call("Dice", "Roll", RoomTarget::Others, {});
  ASSERT_EQ(transport->sent.size(), 1u);
  EXPECT_EQ(transport->sent[0],
            R"([{"t":"ack","seq":1},{"t":"call","seq":1,"to":"others","obj":"Dice","m":"Roll","args":[]}])");
  now_s = 1;
  queue.run_pending();
  rooms->send_remote_call("Dice", "Roll", RoomTarget::Others, {});  // nothing owed: the call alone
  ASSERT_EQ(transport->sent.size(), 2u);
  EXPECT_EQ(transport->sent[1].front(), '{');

  transport->sent.clear();
  std::string batch = "[";
  for (int seq = 2; seq <= 129; ++seq)
    batch += std::string(seq > 2 ? "," : "") + R"({"t":"call","seq":)" + std::to_string(seq) +
             R"(,"from":2,"obj":"Dice","m":"A","args":[]})";
  serve(batch + "]");
  EXPECT_EQ(transport->sent, (std::vector<std::string>{R"({"t":"ack","seq":129})"}));
}

// The menu sets the nickname and "PicNo" while the socket may still be opening:
// nothing may go out before hello (the server refuses it), and the hello
// carries what was set; a change after the hello follows it.
TEST_F(Scripted, NothingGoesAheadOfHelloWhileTheSocketOpens) {
  rooms->connect_using_settings();
  rooms->set_local_nickname("Ann");
  rooms->set_local_property("PicNo", std::int32_t{4});
  EXPECT_TRUE(transport->sent.empty()) << transport->sent.front();
  queue.run_pending();  // the socket opens
  ASSERT_EQ(transport->sent.size(), 1u);
  EXPECT_EQ(transport->sent[0],
            R"({"t":"hello","app_version":"1.0.0","user_id":"me","nickname":"Ann","props":{"PicNo":4},"protocol":1})");
  rooms->set_local_nickname("Anna");  // after hello, before welcome
  ASSERT_EQ(transport->sent.size(), 2u);
  EXPECT_NE(transport->sent[1].find(R"("nickname":"Anna")"), std::string::npos) << transport->sent[1];
}

// Frames a server should never send: each gives a log line naming the problem,
// changes nothing, and the room goes on.
TEST_F(Scripted, MalformedOrUnexpectedFramesAreLoggedAndIgnored) {
  enter_room();
  struct Case {
    std::string frame;
    std::string logged;
  };
  const Case cases[] = {
      {"not json", "not JSON"},
      {R"({"t":"call","seq":"1"})", "field 'seq'"},
      {R"({"t":"warp"})", "unknown message type 'warp'"},
      {R"({"t":"welcome","user_id":"x","protocol":1})", "unexpected welcome"},
      {R"({"t":"join_failed","room":"1","code":17,"name":"no_such_room","message":"m"})", "unexpected join_failed"},
      {R"({"t":"left","actor":9,"inactive":false,"reason":"leave"})", "unknown player 9"},
      {R"({"t":"player","player":{"actor":7,"user_id":"u","nickname":"n","props":{},"inactive":false}})",
       "unknown player 7"},
      {R"({"t":"joined","room":"9","actor":1,"token":"t","master":1,"players":[],"max_players":2,
          "player_ttl_ms":0,"open":true,"visible":true,"level":null,"rejoin":false,"ack":0,"seq":0})",
       "unexpected joined"},
      {R"({"t":"error","code":2,"name":"bad_message","message":"field 'x' missing","ref":"call"})", "bad_message"},
  };
  for (const Case& c : cases) {
    log.warnings.clear();
    heard.clear();
    serve(c.frame);
    ASSERT_EQ(log.warnings.size(), 1u) << c.frame;
    EXPECT_NE(log.warnings[0].find(c.logged), std::string::npos) << log.warnings[0];
    EXPECT_TRUE(heard.events.empty()) << c.frame;
    EXPECT_TRUE(rooms->in_room());
    EXPECT_EQ(rooms->player_count(), 2);
  }
  serve(R"({"t":"call","seq":1,"from":2,"obj":"Dice","m":"PinMove","args":[]})");
  EXPECT_EQ(heard.events, std::vector<std::string>{"call:Dice.PinMove"});
}

}  // namespace
}  // namespace qv::remote::testing
