// Whole room flows between games on virtual time, through the in-process hub and
// the real ServerCore: entering, the player list, calls, scene sync, identity.
#include <gtest/gtest.h>

#include "room_world.h"

namespace qv::remote::testing {
namespace {

// Keeps the order of players(), so comparing the result checks the order of the list as well as
// its members.
std::vector<std::string> nicknames(const RoomService& rooms) {
  std::vector<std::string> out;
  for (const RoomPlayer& p : rooms.players()) out.push_back(p.nickname);
  return out;
}

TEST(RemoteRooms, CreateThenJoinGivesBothTheSameListAndOneMaster) {
  World world;
  Game& ann = world.add("Ann");
  Game& bob = world.add("Bob");
  // Set before the game connects, so the property travels with Ann's identity and Bob finds it in
  // the list he joins, with no "changed" event.
  ann.rooms->set_local_property("PicNo", std::int32_t{3});
  ASSERT_TRUE(world.pair(ann, bob));

  EXPECT_EQ(nicknames(*ann.rooms), (std::vector<std::string>{"Ann", "Bob"}));
  EXPECT_EQ(nicknames(*bob.rooms), (std::vector<std::string>{"Ann", "Bob"}));
  EXPECT_TRUE(ann.rooms->is_master_client());
  EXPECT_FALSE(bob.rooms->is_master_client());
  EXPECT_TRUE(bob.rooms->players()[0].is_master_client);
  EXPECT_TRUE(bob.rooms->players()[1].is_local);
  EXPECT_EQ(bob.rooms->players()[0].properties.at("PicNo"), RpcValue{std::int32_t{3}});
  EXPECT_EQ(bob.rooms->room_name(), "1234567");
  // Only Ann hears "entered": she was in the room when Bob came, while Bob gets her as part of the
  // list that comes with his own join.
  EXPECT_EQ(ann.heard.events, (std::vector<std::string>{"connected", "joined", "entered:Bob"}));
  EXPECT_EQ(bob.heard.events, (std::vector<std::string>{"connected", "joined"}));
}

TEST(RemoteRooms, RefusedJoinsAndCreatesCarryDistinctCodes) {
  World world;
  Game& ann = world.add("Ann");
  Game& bob = world.add("Bob");
  Game& cat = world.add("Cat");
  // pair() makes a room for two, so it is full as long as both Ann and Bob are in it.
  ASSERT_TRUE(world.pair(ann, bob));
  ASSERT_TRUE(world.connect(cat));

  struct Case {
    std::function<void()> act;
    std::string expected;
  };
  const Case cases[] = {
      {[&] { cat.rooms->join_room("7654321"); }, "join_failed:17"},  // no such room
      {[&] { cat.rooms->join_room("1234567"); }, "join_failed:20"},  // full
      {[&] { cat.rooms->join_room("bad name!"); }, "join_failed:13"},
      {[&] { cat.rooms->create_room("1234567", {}); }, "create_failed:15"},  // exists
      {[&] {
         // Bob leaves for good to free a place, so that a full room cannot be the reason for the
         // refusal. The run lets both changes reach the server before Cat asks. This case has to
         // stay last, because it changes the room the earlier ones rely on.
         ann.rooms->set_room_open(false);
         bob.rooms->leave_room(false);
         world.run(0.5);
         cat.rooms->join_room("1234567");
       },
       "join_failed:19"},  // closed
  };
  for (const Case& c : cases) {
    // Drops "connected" and the events of the case before, since the check below compares the
    // whole list.
    cat.heard.clear();
    c.act();
    world.run(0.5);
    EXPECT_EQ(cat.heard.events, std::vector<std::string>{c.expected});
    // A refusal puts the client back to Connected, which is also the state the next case has to
    // start from.
    EXPECT_EQ(cat.rooms->state(), ConnectionState::Connected);
  }
}

TEST(RemoteRooms, RoomOperationsOutsideTheirStateAreRefusedAtOnce) {
  World world;
  Game& ann = world.add("Ann");
  // Not connected yet: each call reports the refusal through its return value, without the world
  // taking a step.
  EXPECT_FALSE(ann.rooms->create_room("1234567", {}));
  EXPECT_FALSE(ann.rooms->join_room("1234567"));
  EXPECT_FALSE(ann.rooms->leave_room(true));
  ASSERT_TRUE(world.connect(ann));
  // True means only that the request was accepted. The room is entered when the answer comes, so
  // the join on the next line still finds the client busy.
  ASSERT_TRUE(ann.rooms->create_room("1234567", {}));
  EXPECT_FALSE(ann.rooms->join_room("1111111"));  // busy entering
  world.run(0.2);
  EXPECT_FALSE(ann.rooms->create_room("2222222", {}));  // in a room
  EXPECT_TRUE(ann.log.has_warning("leave first"));
}

TEST(RemoteRooms, CallsToAllAndToTheMasterRunOnTheSenderAtOnce) {
  World world;
  Game& ann = world.add("Ann");  // master
  Game& bob = world.add("Bob");
  ASSERT_TRUE(world.pair(ann, bob));
  ann.heard.clear();
  bob.heard.clear();

  struct Case {
    Game* sender;
    RoomTarget target;
    bool runs_on_sender_at_once;
    bool ann_gets;
    bool bob_gets;
  };
  const Case cases[] = {
      {&ann, RoomTarget::All, true, true, true},           {&ann, RoomTarget::Others, false, false, true},
      {&ann, RoomTarget::MasterClient, true, true, false}, {&bob, RoomTarget::All, true, true, true},
      {&bob, RoomTarget::Others, false, true, false},      {&bob, RoomTarget::MasterClient, false, true, false},
  };
  for (const Case& c : cases) {
    ann.heard.clear();
    bob.heard.clear();
    // Each row sends one call. The first count is taken before the world steps, so it sees only
    // what ran locally. The later counts are totals: a sender of a call to All must still have 1,
    // which shows that no second copy comes back from the server.
    c.sender->rooms->send_remote_call("Dice", "DiceRollMethod", c.target, {std::int32_t{4}});
    EXPECT_EQ(c.sender->heard.calls.size(), c.runs_on_sender_at_once ? 1u : 0u);
    world.run(0.3);
    EXPECT_EQ(ann.heard.calls.size(), c.ann_gets ? 1u : 0u);
    EXPECT_EQ(bob.heard.calls.size(), c.bob_gets ? 1u : 0u);
  }
}

TEST(RemoteRooms, ReceivedCallsCarryTheirSenderAndArriveInOrderUnderJitter) {
  World world;
  // Set before either game connects, so connecting and joining run under these delays too.
  world.hub.set_delay(seeded_delay(11, 0, 300));
  Game& ann = world.add("Ann", "user-ann");
  Game& bob = world.add("Bob", "user-bob");
  ASSERT_TRUE(world.pair(ann, bob));
  for (std::int32_t i = 1; i <= 40; ++i) {
    ann.rooms->send_remote_call("YellowPin", "PinMove", RoomTarget::Others, {i});
    bob.rooms->send_remote_call("TextChat", "Chat", RoomTarget::All, {std::string("m") + std::to_string(i)});
    // One frame of 20 ms per round spreads the 40 calls each way over 0.8 s, so calls sent in
    // different frames can overtake one another unless order is restored.
    world.step();
  }
  world.run(2.0);
  std::vector<std::int32_t> expected;
  for (std::int32_t i = 1; i <= 40; ++i) expected.push_back(i);
  EXPECT_EQ(bob.heard.ints_of("PinMove"), expected);
  // Exactly 40, all of them Bob's: Ann sends to Others, so her own calls do not run on her side.
  ASSERT_EQ(ann.heard.calls.size(), 40u);
  for (std::size_t i = 0; i < 40; ++i) {
    const RemoteCall& c = ann.heard.calls[i];
    EXPECT_EQ(rpc_string(c.args, 0).value_or(""), "m" + std::to_string(i + 1));
    // Stops the test before the optional is read if a call came without its sender.
    ASSERT_TRUE(c.sender.has_value());
    EXPECT_EQ(c.sender->nickname, "Bob");
    EXPECT_EQ(c.sender->user_id, "user-bob");
    // Ann created the room and is actor 1; Bob joined second.
    EXPECT_EQ(c.sender->actor_number, 2);
  }
  // Bob's own copies of his calls to all name him as well.
  for (const RemoteCall& c : bob.heard.calls)
    EXPECT_EQ(c.sender->user_id, c.method == "Chat" ? "user-bob" : "user-ann") << c.method;
}

TEST(RemoteRooms, CallsOfAPlayerWhoLeftArriveWithoutASender) {
  World world;
  // A fixed 50 ms is more than two frames, so messages are still under way when the next step
  // runs.
  world.hub.set_delay([] { return std::int64_t{50}; });
  Game& ann = world.add("Ann");
  Game& bob = world.add("Bob");
  ASSERT_TRUE(world.pair(ann, bob));
  // Ann is away while Bob talks and then leaves for good: his calls are kept for her.
  world.hub.drop("Ann");
  world.step();
  bob.rooms->send_remote_call("TextChat", "Chat", RoomTarget::Others, {std::string("bye")});
  bob.rooms->leave_room(false);
  // Long enough for Ann to come back, yet well inside the 10 s player time-to-live set by pair(),
  // so her place is still held.
  world.run(3.0);
  ASSERT_TRUE(ann.rooms->in_room());
  ASSERT_EQ(ann.heard.calls.size(), 1u);
  // Bob is out of the player list by the time the call is delivered, so there is no player to
  // name, but the call itself is not lost.
  EXPECT_FALSE(ann.heard.calls[0].sender.has_value());
  EXPECT_TRUE(ann.heard.saw("gone:Bob"));
}

TEST(RemoteRooms, SceneSyncReachesMasterAtOnceOthersOnArrivalAndLateJoiners) {
  World world;
  Game& ann = world.add("Ann");
  Game& bob = world.add("Bob");
  Game& cat = world.add("Cat");
  Game& dan = world.add("Dan");
  // Dan is left out on purpose: he shares the room and shows that the level is not loaded where
  // sync is off.
  for (Game* g : {&ann, &bob, &cat}) g->rooms->set_automatically_sync_scene(true);
  ASSERT_TRUE(world.connect(ann));
  RoomOptions options;  // room for four
  ann.rooms->create_room("3000000", options);
  ASSERT_TRUE(world.run_until([&] { return ann.rooms->in_room(); }));
  for (Game* g : {&bob, &dan}) {
    ASSERT_TRUE(world.connect(*g));
    g->rooms->join_room("3000000");
  }
  // Waits on Ann's view of the room, so Bob and Dan are both in before the level changes.
  ASSERT_TRUE(world.run_until([&] { return ann.rooms->player_count() == 3; }));

  bob.rooms->load_level("NotMine");  // not the master: ignored
  ann.rooms->load_level("RealtimeGame");
  // Runs Ann's queue alone: the clock and the hub stand still, so nothing can have reached the
  // server or Bob yet.
  ann.queue.run_pending();  // the master's own load needs no server round trip
  EXPECT_TRUE(ann.heard.saw("level:RealtimeGame"));
  EXPECT_FALSE(bob.heard.saw("level:RealtimeGame"));
  world.run(0.3);
  EXPECT_TRUE(bob.heard.saw("level:RealtimeGame"));
  EXPECT_FALSE(dan.heard.saw("level:RealtimeGame"));  // sync is off on Dan's device
  EXPECT_TRUE(bob.log.has_warning("only the master"));

  ASSERT_TRUE(world.connect(cat));
  cat.rooms->join_room("3000000");
  ASSERT_TRUE(world.run_until([&] { return cat.rooms->in_room(); }));
  // One more frame gives a load queued behind the join a pass to run in, just as Ann's own load
  // needed one.
  world.step();
  // The level comes after "joined" and only once, and Bob's ignored "NotMine" has left no trace in
  // the room.
  EXPECT_EQ(cat.heard.events, (std::vector<std::string>{"connected", "joined", "level:RealtimeGame"}));
}

TEST(RemoteRooms, NicknameAndPropertyChangesReachTheOtherAndLongNicknamesAreCut) {
  server::CoreConfig config;
  // "Ann" and "Bob" take 3 bytes each and still fit, so only the later rename is cut.
  config.limits.max_nickname_bytes = 5;
  World world(config);
  Game& ann = world.add("Ann");
  Game& bob = world.add("Bob");
  ASSERT_TRUE(world.pair(ann, bob));
  bob.heard.clear();

  ann.rooms->set_local_nickname("Zo\xC3\xABZo\xC3\xAB");  // 8 bytes; the cut may not split ë
  ann.rooms->set_local_property("PicNo", std::int32_t{9});
  world.run(0.3);
  // Z, o, the two bytes of ë and Z make exactly 5 bytes. Ann's own copy is cut as well, so both
  // games show the same name.
  EXPECT_EQ(ann.rooms->local_player().nickname,
            "Zo\xC3\xAB"
            "Z");
  EXPECT_EQ(bob.rooms->players()[0].nickname,
            "Zo\xC3\xAB"
            "Z");
  EXPECT_EQ(bob.rooms->players()[0].properties.at("PicNo"), RpcValue{std::int32_t{9}});
  EXPECT_EQ(ann.rooms->players()[0].properties.at("PicNo"), RpcValue{std::int32_t{9}});
  // One event for the nickname and one for the property. Both carry the new name because the
  // nickname was sent first.
  EXPECT_EQ(bob.heard.events, (std::vector<std::string>{"changed:Zo\xC3\xAB"
                                                        "Z",
                                                        "changed:Zo\xC3\xAB"
                                                        "Z"}));
  EXPECT_TRUE(ann.log.warnings.empty()) << ann.log.warnings.front();
}

TEST(RemoteRooms, MasterLeavingHandsTheRoleOverAndLeaverMayEnterAnotherRoomAtOnce) {
  World world;
  Game& ann = world.add("Ann");
  Game& bob = world.add("Bob");
  ASSERT_TRUE(world.pair(ann, bob));
  // With true the place is kept: Bob hears "inactive" rather than "gone", and Ann stays first in
  // his list of two.
  ASSERT_TRUE(ann.rooms->leave_room(true));
  ASSERT_TRUE(ann.rooms->create_room("5555555", {}));  // before the leave is answered
  world.run(0.5);
  // "left_room" still comes before the second "joined", although the create was asked for before
  // the leave was answered.
  EXPECT_EQ(ann.heard.events, (std::vector<std::string>{"connected", "joined", "entered:Bob", "left_room", "joined"}));
  EXPECT_EQ(ann.rooms->room_name(), "5555555");
  EXPECT_TRUE(bob.heard.saw("inactive:Ann"));
  EXPECT_TRUE(bob.heard.saw("master:Bob"));
  EXPECT_TRUE(bob.rooms->is_master_client());
  ASSERT_EQ(bob.rooms->players().size(), 2u);
  EXPECT_TRUE(bob.rooms->players()[0].is_inactive);
}

TEST(RemoteRooms, ADroppedConnectionOutsideARoomIsDisconnected) {
  World world;
  Game& ann = world.add("Ann");
  ASSERT_TRUE(world.connect(ann));
  world.hub.drop("Ann");
  // Three seconds pass without a second "connected": outside a room the client does not reconnect
  // by itself.
  world.run(3.0);
  EXPECT_EQ(ann.heard.events, (std::vector<std::string>{"connected", "disconnected"}));
  EXPECT_EQ(ann.rooms->state(), ConnectionState::Disconnected);
  // With the hub out of reach, a new attempt has to end in "disconnected" too, rather than leave
  // the game waiting for an answer.
  world.hub.set_reachable(false);
  ann.heard.clear();
  ann.rooms->connect_using_settings();
  world.run(0.5);
  EXPECT_EQ(ann.heard.events, std::vector<std::string>{"disconnected"});
}

}  // namespace
}  // namespace qv::remote::testing
