// Quick match through the room client, on virtual time through the in-process hub
// and the real ServerCore: two games meet, the one who waited as master; leaving
// the queue, a create or join while queued, and a connection lost while waiting.
#include <gtest/gtest.h>

#include "room_world.h"

namespace qv::remote::testing {
namespace {

// Checks quick match as the room client shows it: entering the queue, waiting, and the room that
// two waiting players end up in. Each test builds its own world and connects its games, because
// queueing needs a connection. It then runs virtual time until something is heard, or for a fixed
// stretch when the point is that nothing more happens. The ordered event list shows what the game
// was told, and the client's state shows where it stands.
const RoomOptions kQueueOptions{.max_players = 2, .player_ttl_ms = 10000};

TEST(QuickMatch, TwoGamesMeetTheOneWhoWaitedAsMasterAloneThenEntered) {
  World world;
  Game& ann = world.add("Ann");
  Game& bob = world.add("Bob");
  ASSERT_TRUE(world.connect(ann) && world.connect(bob));
  ASSERT_TRUE(ann.rooms->join_queue(kQueueOptions));
  ASSERT_TRUE(world.run_until([&] { return ann.heard.saw("queued"); }));
  EXPECT_EQ(ann.rooms->state(), ConnectionState::Queued);
  EXPECT_FALSE(ann.rooms->is_connected() && ann.rooms->in_room());
  // Ann waits two seconds alone, so there is no doubt who came first and should be master.
  world.run(2.0);
  ASSERT_TRUE(bob.rooms->join_queue(kQueueOptions));
  // Both sides are awaited, since each learns of the room from its own message.
  ASSERT_TRUE(world.run_until([&] { return ann.rooms->player_count() == 2 && bob.rooms->in_room(); }));
  EXPECT_EQ(ann.heard.events, (std::vector<std::string>{"connected", "queued", "joined", "entered:Bob"}));
  // Bob hears no "queued": someone was already waiting, so he goes straight into the room.
  EXPECT_EQ(bob.heard.events, (std::vector<std::string>{"connected", "joined"}));
  EXPECT_TRUE(ann.rooms->is_master_client());
  EXPECT_EQ(bob.rooms->room_name(), ann.rooms->room_name());
  // A room as any other: a call crosses, and the slot is kept for the time-to-live.
  bob.rooms->send_remote_call("Dice", "DiceRollMethod", RoomTarget::Others, {RpcValue{std::int32_t{5}}});
  ASSERT_TRUE(world.run_until([&] { return !ann.heard.ints_of("DiceRollMethod").empty(); }));
  EXPECT_EQ(ann.heard.ints_of("DiceRollMethod"), std::vector<std::int32_t>{5});
  world.hub.drop("Bob");
  // The count is asked for as well, because is_reconnecting() is also false before the client has
  // noticed the drop.
  ASSERT_TRUE(world.run_until([&] { return bob.rooms->reconnects() == 1 && !bob.rooms->is_reconnecting(); }));
  EXPECT_TRUE(bob.rooms->in_room()) << "rejoined the quick-match room";
}

TEST(QuickMatch, LeavingTheQueueTakesThePlayerOutAndNothingFollows) {
  World world;
  Game& ann = world.add("Ann");
  Game& bob = world.add("Bob");
  ASSERT_TRUE(world.connect(ann) && world.connect(bob));
  ann.rooms->join_queue(kQueueOptions);
  ASSERT_TRUE(world.run_until([&] { return ann.heard.saw("queued"); }));
  EXPECT_TRUE(ann.rooms->leave_queue());
  // The client is back to Connected at once, before any virtual time has passed.
  EXPECT_EQ(ann.rooms->state(), ConnectionState::Connected);
  EXPECT_FALSE(ann.rooms->leave_queue()) << "not queued any more";
  // Gives the leave time to reach the server; otherwise Bob could still be paired with Ann.
  world.run(0.5);
  bob.rooms->join_queue(kQueueOptions);
  // A fixed stretch, since there is no event to wait for when no one is met.
  world.run(1.0);
  EXPECT_EQ(bob.heard.events, (std::vector<std::string>{"connected", "queued"})) << "no one to meet";
  EXPECT_EQ(ann.heard.events, (std::vector<std::string>{"connected", "queued"}));
  EXPECT_TRUE(ann.log.warnings.empty()) << ann.log.warnings.front();
  // Ann may queue again, and now meets Bob.
  ann.rooms->join_queue(kQueueOptions);
  ASSERT_TRUE(world.run_until([&] { return ann.rooms->in_room() && bob.rooms->player_count() == 2; }));
  EXPECT_TRUE(bob.rooms->is_master_client()) << "Bob waited first";
}

TEST(QuickMatch, WhileQueuedCreateAndJoinAreBusyAndAQueueNeedsAConnection) {
  World world;
  Game& ann = world.add("Ann");
  EXPECT_FALSE(ann.rooms->join_queue(kQueueOptions)) << "not connected";
  ASSERT_TRUE(world.connect(ann));
  ASSERT_TRUE(ann.rooms->join_queue(kQueueOptions));
  // Refused by the return value at once, even before the server has confirmed the first request.
  EXPECT_FALSE(ann.rooms->join_queue(kQueueOptions)) << "queued already";
  ASSERT_TRUE(world.run_until([&] { return ann.heard.saw("queued"); }));
  ann.rooms->create_room("1234567", {});
  ann.rooms->join_room("7654321");
  world.run(0.5);
  // Create and join report their refusal as events, unlike the second join_queue() above, and
  // neither costs Ann her place.
  EXPECT_EQ(ann.heard.events, (std::vector<std::string>{"connected", "queued", "create_failed:12", "join_failed:12"}));
  EXPECT_EQ(ann.rooms->state(), ConnectionState::Queued) << "still waiting";
}

TEST(QuickMatch, AConnectionLostWhileWaitingIsAFailedQueueAndTheServerForgetsThePlayer) {
  World world;
  Game& ann = world.add("Ann");
  Game& bob = world.add("Bob");
  ASSERT_TRUE(world.connect(ann) && world.connect(bob));
  ann.rooms->join_queue(kQueueOptions);
  ASSERT_TRUE(world.run_until([&] { return ann.heard.saw("queued"); }));
  world.hub.drop("Ann");
  ASSERT_TRUE(world.run_until([&] { return ann.heard.saw("disconnected"); }));
  EXPECT_TRUE(ann.heard.saw("queue_failed:-1"));
  // A drop inside a room leads to a rejoin, but a drop in the queue ends in Disconnected, with no
  // place to return to.
  EXPECT_EQ(ann.rooms->state(), ConnectionState::Disconnected);
  bob.rooms->join_queue(kQueueOptions);
  world.run(1.0);
  // Had the server kept Ann's place, Bob would have heard "joined" and sat in a room with an
  // absent player.
  EXPECT_EQ(bob.heard.events, (std::vector<std::string>{"connected", "queued"}));
}

}  // namespace
}  // namespace qv::remote::testing
