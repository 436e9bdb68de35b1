// A match survives a blip: drops in a room, the rejoin, kept calls exactly once,
// and the ways a rejoin ends the match (time-to-live, refusal, server gone).
#include <gtest/gtest.h>

#include <algorithm>

#include "room_world.h"

namespace qv::remote::testing {
namespace {

// Breaks connections between two games in one room and checks what each side hears and keeps.
// World joins the games to a hub in virtual time; a test cuts a link with drop, can hold the
// server out of reach with set_reachable, then runs time and reads the recorded calls and events.
// Numbered calls compared with 1 to n show loss, repeats and wrong order in one step. While a
// rejoin is under way the game still counts as in the room, and only a failed rejoin or a leave
// ends that.
std::vector<std::int32_t> one_to(std::int32_t n) {
  std::vector<std::int32_t> out;
  for (std::int32_t i = 1; i <= n; ++i) out.push_back(i);
  return out;
}

struct Blip : ::testing::TestWithParam<std::int64_t> {};  // the per-frame delay bound in ms

TEST_P(Blip, CallsBothWaysArriveExactlyOnceInOrderAcrossADrop) {
  World world;
  // The seed is fixed, so a run with delays repeats exactly.
  if (GetParam() > 0) world.hub.set_delay(seeded_delay(5, 0, GetParam()));
  Game& ann = world.add("Ann");
  Game& bob = world.add("Bob");
  ASSERT_TRUE(world.pair(ann, bob));
  ann.rooms->set_room_open(false);  // a match is on: the master role waits for Ann
  world.run(0.5);
  // Set-up events are cleared on both sides so that the checks below see only what the drop
  // caused.
  ann.heard.clear();
  bob.heard.clear();

  // The number runs on through three bursts of 10 frames, so each side sends 1 to 30 with the drop
  // after 10.
  std::int32_t next = 1;
  auto both_send = [&](int frames) {
    for (int f = 0; f < frames; ++f, ++next) {
      ann.rooms->send_remote_call("YellowPin", "PinMove", RoomTarget::Others, {next});
      bob.rooms->send_remote_call("RedPin", "PinStatus", RoomTarget::Others, {next});
      world.step();
    }
  };
  both_send(10);
  world.hub.drop("Ann");  // frames in flight both ways are lost
  both_send(10);          // Ann sends while away; Bob's calls are kept for her
  // The drop must not show as a leave: the game stays in the room and just reports that it is
  // reconnecting.
  EXPECT_TRUE(ann.rooms->in_room());
  EXPECT_TRUE(ann.rooms->is_reconnecting());
  ASSERT_TRUE(world.run_until([&] { return !ann.rooms->is_reconnecting(); }));
  both_send(10);
  world.run(2.0);

  EXPECT_EQ(bob.heard.ints_of("PinMove"), one_to(30));
  EXPECT_EQ(ann.heard.ints_of("PinStatus"), one_to(30));
  EXPECT_FALSE(ann.heard.saw("left_room"));
  EXPECT_FALSE(ann.heard.saw("disconnected"));
  // Bob is told of the absence and of the return, and Ann keeps her place in his list between the
  // two.
  EXPECT_TRUE(bob.heard.saw("inactive:Ann"));
  EXPECT_TRUE(bob.heard.saw("entered:Ann"));
  EXPECT_TRUE(ann.rooms->is_master_client());
  ASSERT_EQ(bob.rooms->players().size(), 2u);
  EXPECT_FALSE(bob.rooms->players()[0].is_inactive);
}

INSTANTIATE_TEST_SUITE_P(Delays, Blip, ::testing::Values(0, 300));

// The connection drops while a create or join is on its way: before the server had
// it, or after it seated the player but before `joined` got back.
struct LostEntryCase {
  const char* name;
  bool create;         ///< Bob creates a room of his own, else he joins Ann's
  double cut_after_s;  ///< after the create or join went out (each frame takes 0.2 s each way)
  bool seated;         ///< the server had seated Bob when the connection went
};

class LostEntry : public ::testing::TestWithParam<LostEntryCase> {};

TEST_P(LostEntry, TheClientGetsItsSlotBackOrTriesAgainWithNothingHeldForIt) {
  const LostEntryCase c = GetParam();
  World world;
  Game& ann = world.add("Ann");
  Game& bob = world.add("Bob");
  ASSERT_TRUE(world.connect(ann));
  ASSERT_TRUE(world.connect(bob));
  const RoomOptions options{.max_players = 2, .player_ttl_ms = 10000};
  ann.rooms->create_room("1234567", options);
  ASSERT_TRUE(world.run_until([&] { return ann.rooms->in_room(); }));

  // Twice in a row: the second entry, after Bob left the first for good, goes as the first.
  for (int entry = 0; entry < 2; ++entry) {
    SCOPED_TRACE(entry);
    bob.heard.events.clear();
    world.hub.set_delay([] { return std::int64_t{200}; });
    const std::string room = c.create ? "765432" + std::to_string(entry) : "1234567";
    if (c.create)
      bob.rooms->create_room(room, options);
    else
      bob.rooms->join_room(room);
    world.run(c.cut_after_s);
    world.hub.drop("Bob");
    world.hub.set_delay(nullptr);
    world.run(3);

    if (c.seated) {
      // Back in the slot the server gave him, told once, as after any entry.
      EXPECT_TRUE(bob.rooms->in_room());
      EXPECT_EQ(bob.rooms->room_name(), room);
      EXPECT_EQ(std::count(bob.heard.events.begin(), bob.heard.events.end(), "joined"), 1);
    } else {
      // Nothing was held for him: the failure is said and the next try works at once.
      EXPECT_EQ(bob.rooms->state(), ConnectionState::Connected);
      EXPECT_TRUE(bob.heard.saw(c.create ? "create_failed:-1" : "join_failed:-1"));
      if (c.create)
        bob.rooms->create_room(room, options);
      else
        bob.rooms->join_room(room);
      ASSERT_TRUE(world.run_until([&] { return bob.rooms->in_room(); }));
    }
    EXPECT_FALSE(bob.heard.saw("left_room"));
    if (!c.create) {
      // Ann's room holds Bob once, active: no slot of his keeps a place.
      ASSERT_EQ(ann.rooms->players().size(), 2u);
      EXPECT_FALSE(ann.rooms->players()[1].is_inactive);
    }
    bob.rooms->leave_room(false);
    ASSERT_TRUE(world.run_until([&] { return bob.rooms->state() == ConnectionState::Connected; }));
  }
}

INSTANTIATE_TEST_SUITE_P(Cuts, LostEntry,
                         ::testing::Values(LostEntryCase{"joinSeatedJoinedLost", false, 0.3, true},
                                           LostEntryCase{"joinLostOnTheWay", false, 0.1, false},
                                           LostEntryCase{"createMadeJoinedLost", true, 0.3, true},
                                           LostEntryCase{"createLostOnTheWay", true, 0.1, false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(RemoteMessageQueue, CallsWaitWhileItIsOffAndThoseOfARoomLeftAreDropped) {
  World world;
  Game& ann = world.add("Ann");
  Game& bob = world.add("Bob");
  ASSERT_TRUE(world.pair(ann, bob));
  bob.heard.calls.clear();
  std::int32_t next = 1;
  auto ann_sends = [&](int n) {
    for (int i = 0; i < n; ++i) ann.rooms->send_remote_call("YellowPin", "PinMove", RoomTarget::Others, {next++});
    world.run(0.5);
  };
  // Off and on twice, as two level loads do: the calls wait and come in order.
  for (int load = 0; load < 2; ++load) {
    bob.rooms->set_message_queue_running(false);
    ann_sends(3);
    EXPECT_EQ(bob.heard.ints_of("PinMove").size(), static_cast<std::size_t>(3 * load)) << "nothing while off";
    bob.rooms->set_message_queue_running(true);
    EXPECT_EQ(bob.heard.ints_of("PinMove"), one_to(3 * (load + 1)));
  }
  // Calls held for a room this device has left are not handed to the next one.
  bob.rooms->set_message_queue_running(false);
  ann_sends(2);
  bob.rooms->leave_room(false);
  world.run(0.5);
  bob.rooms->set_message_queue_running(true);
  EXPECT_EQ(bob.heard.ints_of("PinMove"), one_to(6));
}

TEST(RemoteMessageQueue, ABurstPastWhatItHoldsIsHandedOverInOrder) {
  server::CoreConfig config;
  config.limits.max_msgs_per_s = 1e6;  // a burst the server lets through
  config.limits.msg_burst = 1e6;
  World world(config);
  Game& ann = world.add("Ann");
  Game& bob = world.add("Bob");
  ASSERT_TRUE(world.pair(ann, bob));
  bob.heard.calls.clear();
  bob.rooms->set_message_queue_running(false);  // and never on again
  const auto total = static_cast<std::int32_t>(kMostHeldCalls + 10);
  for (std::int32_t next = 1; next <= total; ++next) {
    ann.rooms->send_remote_call("YellowPin", "PinMove", RoomTarget::Others, {next});
    if (next % 100 == 0) world.step();
  }
  world.run(1.0);
  EXPECT_EQ(bob.heard.ints_of("PinMove"), one_to(total)) << "nothing lost, nothing out of order";
  EXPECT_TRUE(bob.log.has_warning("calls held while the message queue is off"));
}

TEST(RemoteReconnect, ReconnectsWithAGrowingWaitWhileTheServerIsAway) {
  World world;
  Game& ann = world.add("Ann");
  Game& bob = world.add("Bob");
  ASSERT_TRUE(world.pair(ann, bob));
  const std::size_t opened_before = world.hub.core().metrics().connections_opened;
  world.hub.set_reachable(false);
  world.hub.drop("Ann");
  const std::size_t attempts_before = world.hub.connect_attempts();
  // The wait doubles: 0.25, 0.5, 1 and 2 s add up to 0.25, 0.75, 1.75 and 3.75 s. Stopping at 3.7
  // s falls just before the fourth attempt.
  world.run(3.7);  // attempts at 0.25, 0.75, 1.75, 3.75 s after the drop: three so far
  EXPECT_EQ(world.hub.connect_attempts(), attempts_before + 3);
  EXPECT_EQ(ann.rooms->state(), ConnectionState::InRoom);
  EXPECT_TRUE(ann.rooms->is_reconnecting());
  world.hub.set_reachable(true);
  ASSERT_TRUE(world.run_until([&] { return !ann.rooms->is_reconnecting(); }, 3.0));
  // The failed attempts never reached the server core, so it counts one new connection.
  EXPECT_EQ(world.hub.core().metrics().connections_opened, opened_before + 1);
  // The room is open, so the role moved to Bob while Ann was away.
  EXPECT_EQ(ann.heard.events, (std::vector<std::string>{"connected", "joined", "entered:Bob", "master:Bob"}));
}

TEST(RemoteReconnect, IdentityAndRoomChangesMadeWhileAwayGoOutAfterTheRejoin) {
  World world;
  Game& ann = world.add("Ann");
  Game& bob = world.add("Bob");
  // Bob has to follow the master's scene, or Ann's load_level would not show up on his side.
  bob.rooms->set_automatically_sync_scene(true);
  ASSERT_TRUE(world.pair(ann, bob));
  // A closed room keeps the master role with Ann during her absence, so she still has it when she
  // changes the room and the level.
  ann.rooms->set_room_open(false);
  world.run(0.5);
  world.hub.drop("Ann");
  world.step();
  // These three calls are made with no connection, so the client must hold them until the rejoin
  // is done.
  ann.rooms->set_local_nickname("Annie");
  ann.rooms->set_room_visible(false);
  ann.rooms->load_level("RealtimeGame");
  ASSERT_TRUE(world.run_until([&] { return bob.heard.saw("level:RealtimeGame"); }));
  world.run(0.3);
  // Ann joined first and is therefore at index 0 in Bob's list.
  EXPECT_EQ(bob.rooms->players()[0].nickname, "Annie");
  ASSERT_NE(world.hub.core().room("1234567"), nullptr);
  EXPECT_FALSE(world.hub.core().room("1234567")->visible);
}

TEST(RemoteReconnect, TheOtherSideSeesThePlayersWhoLeftWhileItWasAway) {
  World world;
  Game& ann = world.add("Ann");
  Game& bob = world.add("Bob");
  ASSERT_TRUE(world.pair(ann, bob));
  world.hub.set_reachable(false);
  world.hub.drop("Bob");
  world.step();
  ann.rooms->leave_room(false);
  world.run(0.5);
  world.hub.set_reachable(true);
  ASSERT_TRUE(world.run_until([&] { return !bob.rooms->is_reconnecting(); }));
  EXPECT_TRUE(bob.rooms->in_room());
  // Bob was away when Ann left, so he can learn of it only from the state he gets at the rejoin;
  // the events must still be raised for him.
  EXPECT_TRUE(bob.heard.saw("gone:Ann"));
  EXPECT_TRUE(bob.heard.saw("master:Bob"));
  EXPECT_EQ(bob.rooms->player_count(), 1);
}

TEST(RemoteReconnect, TheMatchEndsWhenTheRejoinCannotBeMade) {
  struct Case {
    const char* name;
    std::function<void(World&, Game& ann, Game& bob)> blip;
    std::vector<std::string> ann_hears;
    ConnectionState ann_state;
    RoomExit why;  ///< what the game is told of the room's end
  };
  const Case cases[] = {
      {"the slot's time-to-live runs out before the server is back",
       [](World& w, Game&, Game&) {
         w.hub.set_reachable(false);
         w.hub.drop("Ann");
         w.run(10.5);
         w.hub.set_reachable(true);
       },
       {"left_room", "disconnected"},
       ConnectionState::Disconnected,
       RoomExit::ServerGone},
      {"the server is gone for good",
       [](World& w, Game&, Game&) {
         w.hub.set_reachable(false);
         w.hub.drop("Ann");
       },
       {"left_room", "disconnected"},
       ConnectionState::Disconnected,
       RoomExit::ServerGone},
      {"the server no longer has the slot (the room ended meanwhile)",
       [](World& w, Game&, Game& bob) {
         w.hub.set_reachable(false);
         w.hub.drop("Ann");
         w.step();
         bob.rooms->leave_room(false);  // the last active player leaves; Ann's slot is kept
         w.run(1.0);
         w.hub.core().advance(w.hub.now_ms() + 20000);  // the server's TTL runs out first
         w.hub.set_reachable(true);
       },
       {"left_room"},
       ConnectionState::Connected,
       RoomExit::SlotExpired},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    Game& ann = world.add("Ann");
    Game& bob = world.add("Bob");
    ASSERT_TRUE(world.pair(ann, bob));
    ann.heard.clear();
    c.blip(world, ann, bob);
    world.run(12.0);
    EXPECT_EQ(ann.heard.events, c.ann_hears);
    EXPECT_EQ(ann.heard.exits, std::vector<RoomExit>{c.why});
    EXPECT_EQ(ann.rooms->state(), c.ann_state);
    EXPECT_FALSE(ann.rooms->is_reconnecting());
    EXPECT_EQ(ann.rooms->player_count(), 0);
  }
}

TEST(RemoteReconnect, LeavingWhileReconnectingEndsTheRoomAndKeepsTheConnection) {
  World world;
  Game& ann = world.add("Ann");
  Game& bob = world.add("Bob");
  ASSERT_TRUE(world.pair(ann, bob));
  ann.heard.clear();
  world.hub.drop("Ann");
  world.step();
  EXPECT_TRUE(ann.rooms->leave_room(true));
  world.run(1.0);
  EXPECT_EQ(ann.heard.events, (std::vector<std::string>{"left_room", "connected"}));
  EXPECT_EQ(ann.heard.exits, std::vector<RoomExit>{RoomExit::Left});
  EXPECT_EQ(ann.rooms->state(), ConnectionState::Connected);
  ann.rooms->send_remote_call("Dice", "PinClicked", RoomTarget::All);
  EXPECT_TRUE(ann.heard.calls.empty());
}

TEST(RemoteReconnect, TwoBlipsInARowStillDeliverEverythingOnce) {
  World world;
  world.hub.set_delay(seeded_delay(9, 0, 200));
  Game& ann = world.add("Ann");
  Game& bob = world.add("Bob");
  ASSERT_TRUE(world.pair(ann, bob));
  // Each round sends 5 calls, drops one side and sends 5 more, so three rounds give 1 to 30. Ann
  // is dropped in the first and third round, Bob in the second.
  std::int32_t next = 1;
  for (int round = 0; round < 3; ++round) {
    for (int f = 0; f < 5; ++f, ++next) {
      bob.rooms->send_remote_call("Dice", "GetDiceValue", RoomTarget::All, {next});
      world.step();
    }
    world.hub.drop(round % 2 == 0 ? "Ann" : "Bob");
    for (int f = 0; f < 5; ++f, ++next) {
      bob.rooms->send_remote_call("Dice", "GetDiceValue", RoomTarget::All, {next});
      world.step();
    }
  }
  world.run(5.0);
  EXPECT_EQ(ann.heard.ints_of("GetDiceValue"), one_to(30));
  // A copy sent back to Bob, or a repeat after his own reconnect, would make a number appear
  // twice.
  EXPECT_EQ(bob.heard.ints_of("GetDiceValue"), one_to(30));  // run at once on Bob
  EXPECT_FALSE(ann.heard.saw("left_room"));
  EXPECT_FALSE(bob.heard.saw("left_room"));
}

}  // namespace
}  // namespace qv::remote::testing
