// The room client follows a redirect to the room's node: the join (with its seat)
// or the rejoin goes again on a connection there, the game hears only the answer,
// a redirect loop ends the join, and a redirect to no ws:// or wss:// address is
// ignored; a quick-match pairing's redirect whose join fails queues again.
#include <gtest/gtest.h>

#include "room_world.h"

namespace qv::remote::testing {
namespace {

/// The far end is the test; it records where each connection went.
class NodesTransport final : public RoomTransport {
 public:
  explicit NodesTransport(MainThreadQueue& queue) : queue_(queue) {}
  // Each call starts a new row in both lists and replaces the events of the connection before. The
  // opened event is posted, not called directly, so the service hears of it only when the queue
  // runs.
  void connect(std::string_view address, Events events) override {
    events_ = std::move(events);
    addresses.emplace_back(address);
    sent.emplace_back();
    queue_.post([this] { events_.opened(); });
  }
  // Files the frame under the newest connection, so a connect must have come first: back() on an
  // empty list is undefined.
  void send(std::string frame) override { sent.back().push_back(std::move(frame)); }
  void close() override {}
  void frame(std::string text) {
    // The lambda reads events_ when it runs, not when it is posted, so the text goes to whichever
    // connection is current by then.
    queue_.post([this, text] { events_.frame(text); });
  }
  void drop() {
    queue_.post([this] { events_.closed("dropped"); });
  }
  std::vector<std::string> addresses;
  // sent[i] belongs to addresses[i], since connect grows both together.
  std::vector<std::vector<std::string>> sent;  ///< per connection

 private:
  MainThreadQueue& queue_;
  Events events_;
};

constexpr const char* kWelcome = R"({"t":"welcome","user_id":"me","protocol":1,"limits":{}})";
// The player "me" is actor 2 and not the master. The token "tk" is what a later rejoin must show,
// and the 10000 ms time-to-live outlasts the one-second drops below.
constexpr const char* kJoined = R"({"t":"joined","room":"4711","actor":2,"token":"tk","master":1,"players":[
  {"actor":1,"user_id":"a","nickname":"Ann","props":{},"inactive":false},
  {"actor":2,"user_id":"me","nickname":"Bob","props":{},"inactive":false}],
  "max_players":2,"player_ttl_ms":10000,"open":true,"visible":true,"level":null,"rejoin":false,"ack":0,"seq":0})";

struct Redirects : ::testing::Test {
  Redirects() {
    auto t = std::make_unique<NodesTransport>(queue);
    // The raw pointer is taken before the move hands ownership to the service; it stays usable as
    // long as rooms lives.
    transport = t.get();
    RemoteRoomConfig config;
    config.settings.server_address = "ws://node1:7641";
    config.settings.app_version = "1.0.0";
    config.settings.user_id = "me";
    rooms = std::make_unique<RemoteRoomService>(config, std::move(t), log, queue, [this] { return now_s; });
    rooms->add_listener(&heard);
    rooms->set_local_nickname("Bob");
    rooms->connect_using_settings();
    // Every test therefore starts with connection 0 to node1 welcomed and "connected" already in
    // heard.events.
    serve(kWelcome);
  }
  ~Redirects() override { rooms->remove_listener(&heard); }
  void serve(std::string text) {
    // Runs what is already posted first, such as the opened event of a connection that the last
    // frame caused, so the hello is out before this frame comes in.
    queue.run_pending();
    transport->frame(std::move(text));
    queue.run_pending();
  }
  MainThreadQueue queue;
  RecordingLog log;
  RecordingListener heard;
  NodesTransport* transport = nullptr;
  // Declared after the queue, log and listener, so it is destroyed before them.
  std::unique_ptr<RemoteRoomService> rooms;
  double now_s = 0;
};

TEST_F(Redirects, AJoinGoesAgainWithItsSeatOnTheRoomsNodeAndTheGameHearsOnlyTheAnswer) {
  rooms->join_room("4711");
  serve(R"({"t":"redirect","op":"join","room":"4711","address":"wss://node2:7641","seat":"s3cr3t"})");
  ASSERT_EQ(transport->addresses, (std::vector<std::string>{"ws://node1:7641", "wss://node2:7641"}));
  EXPECT_EQ(rooms->state(), ConnectionState::JoiningRoom);
  serve(kWelcome);
  ASSERT_EQ(transport->sent[1].size(), 2u);
  EXPECT_NE(transport->sent[1][0].find(R"("t":"hello")"), std::string::npos);
  EXPECT_NE(transport->sent[1][0].find(R"("user_id":"me")"), std::string::npos) << "the same user for the seat";
  // The game's join carried no seat; this one is copied from the redirect.
  EXPECT_EQ(transport->sent[1][1], R"({"t":"join","room":"4711","seat":"s3cr3t"})");
  serve(kJoined);
  // The second node's welcome adds no second "connected".
  EXPECT_EQ(heard.events, (std::vector<std::string>{"connected", "joined"}));
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(log.warnings.empty()) << log.warnings.front();

  // A drop in that room reconnects to the room's node, not the configured one.
  transport->drop();
  queue.run_pending();
  // The virtual clock moves past the wait before a reconnect. Several passes follow because
  // connecting posts a further event.
  now_s = 1;
  for (int i = 0; i < 3; ++i) queue.run_pending();
  ASSERT_EQ(transport->addresses.size(), 3u);
  EXPECT_EQ(transport->addresses[2], "wss://node2:7641");
  EXPECT_NE(transport->sent[2].back().find(R"("t":"rejoin")"), std::string::npos);
}

TEST_F(Redirects, ARejoinSentToAnotherNodeGoesToTheRoomsNodeWithTheSameToken) {
  rooms->join_room("4711");
  serve(kJoined);
  transport->drop();
  queue.run_pending();
  now_s = 1;
  for (int i = 0; i < 3; ++i) queue.run_pending();
  ASSERT_EQ(transport->addresses.size(), 2u);
  // A rejoin's redirect has no seat; the token from the joined frame identifies the player
  // instead.
  serve(R"({"t":"redirect","op":"rejoin","room":"4711","address":"ws://node3:7641"})");
  ASSERT_EQ(transport->addresses.size(), 3u);
  EXPECT_EQ(transport->addresses[2], "ws://node3:7641");
  queue.run_pending();
  // The ack is 0 because no call has arrived since joining. The rejoin goes out without waiting
  // for this node's welcome.
  EXPECT_EQ(transport->sent[2].back(), R"({"t":"rejoin","room":"4711","token":"tk","ack":0})");
  // The room still counts as entered while the rejoin is unanswered.
  EXPECT_TRUE(rooms->in_room());
}

TEST_F(Redirects, ALoopOfRedirectsEndsTheJoinAndABadAddressIsIgnored) {
  rooms->join_room("4711");
  serve(R"({"t":"redirect","op":"join","room":"4711","address":"http://node2:7641","seat":"s"})");
  EXPECT_EQ(transport->addresses.size(), 1u) << "not a ws:// or wss:// address: not followed";
  EXPECT_TRUE(log.has_warning("redirect"));
  // The ignored redirect does not count towards the limit. Rounds 0 to 2 open connections 1 to 3,
  // and round 3 ends the join, leaving 1 + 3 = 4 addresses.
  for (int i = 0; i < 4; ++i) {
    serve(R"({"t":"redirect","op":"join","room":"4711","address":"ws://node2:7641","seat":"s"})");
    serve(kWelcome);
  }
  // No join_failed frame was served, so the code -1 comes from the client itself.
  EXPECT_TRUE(heard.saw("join_failed:-1"));
  EXPECT_TRUE(log.has_warning("redirected 3 times"));
  EXPECT_EQ(transport->addresses.size(), 4u) << "three redirects followed, the fourth not";
}

TEST_F(Redirects, APairingOnAnotherNodeWhoseJoinFailsQueuesAgainWithoutTellingTheGame) {
  ASSERT_TRUE(rooms->join_queue({.max_players = 2, .player_ttl_ms = 10000}));
  EXPECT_EQ(transport->sent[0].back(), R"({"t":"queue","options":{"max_players":2,"player_ttl_ms":10000}})");
  serve(R"({"t":"queued"})");
  serve(R"({"t":"redirect","op":"join","room":"q1","address":"ws://node2:7641","seat":"s1"})");
  ASSERT_EQ(transport->addresses.size(), 2u);
  EXPECT_EQ(transport->addresses[1], "ws://node2:7641");
  serve(kWelcome);
  EXPECT_EQ(transport->sent[1].back(), R"({"t":"join","room":"q1","seat":"s1"})");
  // The partner's node lost the room: back to the configured server's queue.
  serve(R"({"t":"join_failed","room":"q1","code":17,"name":"no_such_room","message":"no room of this name"})");
  ASSERT_EQ(transport->addresses.size(), 3u);
  EXPECT_EQ(transport->addresses[2], "ws://node1:7641");
  queue.run_pending();
  // Both hello and queue are sent on opening, before any welcome on this connection.
  ASSERT_EQ(transport->sent[2].size(), 2u);
  EXPECT_NE(transport->sent[2][0].find(R"("t":"hello")"), std::string::npos);
  EXPECT_NE(transport->sent[2][1].find(R"("t":"queue")"), std::string::npos);
  serve(kWelcome);
  serve(R"({"t":"queued"})");
  EXPECT_EQ(rooms->state(), ConnectionState::Queued);
  EXPECT_EQ(heard.events, (std::vector<std::string>{"connected", "queued"})) << "one wait, as the game sees it";
  // The answer can come straight to a queued client, with no join sent on this connection.
  serve(kJoined);
  EXPECT_EQ(heard.events.back(), "joined");
  EXPECT_TRUE(rooms->in_room());
}

TEST_F(Redirects, APairingsNodeThatCannotBeReachedIsAFailedJoinToo) {
  rooms->join_queue({.max_players = 2, .player_ttl_ms = 10000});
  serve(R"({"t":"queued"})");
  serve(R"({"t":"redirect","op":"join","room":"q1","address":"ws://node2:7641","seat":"s1"})");
  ASSERT_EQ(transport->addresses.size(), 2u);
  // The connection ends before any welcome, so no join_failed frame ever arrives; the close alone
  // must send the client back to the queue.
  transport->drop();  // node2 is gone
  queue.run_pending();
  ASSERT_EQ(transport->addresses.size(), 3u);
  EXPECT_EQ(transport->addresses[2], "ws://node1:7641");
  queue.run_pending();
  EXPECT_NE(transport->sent[2].back().find(R"("t":"queue")"), std::string::npos);
  // The state is Queued again before the server has confirmed it with a new "queued" frame.
  EXPECT_EQ(rooms->state(), ConnectionState::Queued);
  EXPECT_EQ(heard.events, (std::vector<std::string>{"connected", "queued"}));
  // Leaving now, while the queue's connection is back: a fresh connection, nothing more said.
  serve(kWelcome);
  EXPECT_TRUE(rooms->leave_queue());
  queue.run_pending();
  EXPECT_EQ(transport->sent[2].back(), R"({"t":"unqueue"})");
  // Leaving needs no answer: the state changes though no frame followed the unqueue.
  EXPECT_EQ(rooms->state(), ConnectionState::Connected);
}

}  // namespace
}  // namespace qv::remote::testing
