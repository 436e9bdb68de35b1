// The room table and routing without sockets: ServerCore on virtual time.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "core_harness.h"

namespace qv::server::testing {
namespace {

// Feeds JSON messages into a server core through a harness and checks what each connection is
// sent, what the room table holds and which close reasons and counters result. A test connects
// users, puts them in a room, drains the messages of that setup and then provokes one behaviour,
// so the order of the take calls matters as much as the sends. Time moves when a test advances it,
// which lets TTL, ack and idle deadlines be hit to the millisecond. Entry refusals and identity
// limits run as parameter tables, the rejoin tests share a fixture with a two-player room, and the
// last test swaps in a directory that holds back its answers.
const json kTwoPlayers = {{"max_players", 2}, {"player_ttl_ms", 10000}};

// --- create and join refusals, as a table ---------------------------------

struct EntryCase {
  // Becomes the generated test's name, so it must be unique in the table and hold letters, digits
  // and underscores only.
  const char* name;
  /// Prepares the room "r" (creator `a` is in it) and returns the connection that tries.
  std::function<ConnId(CoreHarness&, ConnId a)> setup;
  const char* op;  ///< "create", "join" or "rejoin" (with a token no slot has)
  const char* room;
  const char* expect;  ///< "joined" or the error name
};

class Entry : public ::testing::TestWithParam<EntryCase> {};

// Builds room "r" with alice in it, lets the case prepare its situation, then sends one entry
// request and judges the last message that comes back.
TEST_P(Entry, AnswersWithTheRightOutcome) {
  const EntryCase& tc = GetParam();
  CoreHarness h;
  const ConnId a = h.connect("alice");
  ASSERT_FALSE(h.create(a, "r", kTwoPlayers).is_null());
  const ConnId who = tc.setup(h, a);
  // Empties the queue of the trying connection, so a welcome or "left_room" from the setup cannot
  // be mistaken for the answer.
  h.take(who);
  json ask{{"t", tc.op}, {"room", tc.room}};
  // Well formed but issued to no slot, so a rejoin that gets as far as the token check ends in
  // "bad_token".
  if (std::string(tc.op) == "rejoin") ask["token"] = "0123456789abcdef0123456789abcdef";
  h.send(who, ask);
  const auto msgs = h.take(who);
  ASSERT_FALSE(msgs.empty());
  const json& m = msgs.back();
  if (std::string(tc.expect) == "joined") {
    EXPECT_EQ(m["t"], "joined") << m;
  } else {
    // A refusal is typed after the request: "join" is answered by "join_failed", "rejoin" by
    // "rejoin_failed". The room name is echoed back even when it is not a valid one.
    EXPECT_EQ(m["t"], std::string(tc.op) + "_failed") << m;
    EXPECT_EQ(m["name"], tc.expect) << m;
    EXPECT_EQ(m["room"], tc.room);
  }
}

// Setup for cases that need just a connected user outside any room; the creator's id is taken only
// to fit the signature of setup.
ConnId fresh(CoreHarness& h, ConnId) { return h.connect("bob"); }

INSTANTIATE_TEST_SUITE_P(
    Rooms, Entry,
    ::testing::Values(
        EntryCase{"join", fresh, "join", "r", "joined"}, EntryCase{"create_new", fresh, "create", "other", "joined"},
        EntryCase{"create_duplicate", fresh, "create", "r", "room_exists"},
        EntryCase{"join_missing", fresh, "join", "nothere", "no_such_room"},
        EntryCase{"bad_name", fresh, "join", "no spaces", "bad_room_name"},
        EntryCase{"name_too_long", fresh, "create", "abcdefghijabcdefghijabcdefghij123", "bad_room_name"},
        EntryCase{"full",
                  [](CoreHarness& h, ConnId) {
                    // Alice and bob fill both places of kTwoPlayers, so carol is the third.
                    h.join(h.connect("bob"), "r");
                    return h.connect("carol");
                  },
                  "join", "r", "room_full"},
        EntryCase{"full_counts_inactive",
                  [](CoreHarness& h, ConnId) {
                    const ConnId b = h.connect("bob");
                    h.join(b, "r");
                    // The room has a player TTL, so this leave keeps bob's slot: one active and
                    // one inactive still make two, and carol is refused.
                    h.send(b, json{{"t", "leave"}, {"inactive", true}});
                    return h.connect("carol");
                  },
                  "join", "r", "room_full"},
        EntryCase{"closed",
                  [](CoreHarness& h, ConnId a) {
                    // Alice may close the room because, as its creator, she is the master.
                    h.send(a, json{{"t", "set_room"}, {"open", false}});
                    return h.connect("bob");
                  },
                  "join", "r", "room_closed"},
        EntryCase{"other_app_version", [](CoreHarness& h, ConnId) { return h.connect("bob", "2.0"); }, "join", "r",
                  "version_mismatch"},
        EntryCase{"no_active_player",
                  [](CoreHarness& h, ConnId a) {
                    // Her slot stays, so the room exists with one of two places taken; the join
                    // fails for want of an active player, not of space.
                    h.send(a, json{{"t", "leave"}, {"inactive", true}});
                    return h.connect("bob");
                  },
                  "join", "r", "no_active_player"},
        EntryCase{"same_user", [](CoreHarness& h, ConnId) { return h.connect("alice"); }, "join", "r", "user_in_room"},
        EntryCase{"already_in_a_room", [](CoreHarness&, ConnId a) { return a; }, "create", "second", "in_room"},
        EntryCase{"inactive_leaver_may_create_at_once",
                  [](CoreHarness& h, ConnId a) {
                    // The slot in "r" stays reserved, yet the connection itself is free again and
                    // must not be answered with "in_room".
                    h.send(a, json{{"t", "leave"}, {"inactive", true}});
                    return a;
                  },
                  "create", "second", "joined"},
        EntryCase{"inactive_leaver_may_join_at_once",
                  [](CoreHarness& h, ConnId a) {
                    // The room to be joined has to exist first, and bob stays active in it so that
                    // the join is not refused for lack of an active player.
                    h.create(h.connect("bob"), "second");
                    h.send(a, json{{"t", "leave"}, {"inactive", true}});
                    return a;
                  },
                  "join", "second", "joined"},
        // A rejoin is refused by the same first checks as a join, before its token is looked at.
        EntryCase{"rejoin_in_a_room", [](CoreHarness&, ConnId a) { return a; }, "rejoin", "r", "in_room"},
        EntryCase{"rejoin_bad_name", fresh, "rejoin", "no spaces", "bad_room_name"},
        EntryCase{"rejoin_missing", fresh, "rejoin", "nothere", "no_such_room"},
        EntryCase{"rejoin_other_app_version", [](CoreHarness& h, ConnId) { return h.connect("bob", "2.0"); }, "rejoin",
                  "r", "version_mismatch"},
        EntryCase{"rejoin_unknown_token", fresh, "rejoin", "r", "bad_token"}),
    [](const ::testing::TestParamInfo<EntryCase>& p) { return std::string(p.param.name); });

// --- players, actor numbers, master ----------------------------------------

TEST(Room, ActorNumbersRiseAndTheListIsInEntryOrderWithTheCreatorMaster) {
  CoreHarness h;
  const ConnId a = h.connect("alice");
  const ConnId b = h.connect("bob");
  const ConnId c = h.connect("carol");
  const json ja = h.create(a, "r");
  EXPECT_EQ(ja["actor"], 1);
  EXPECT_EQ(ja["master"], 1);
  h.join(b, "r");
  const json jc = h.join(c, "r");
  EXPECT_EQ(jc["actor"], 3);
  EXPECT_EQ(jc["master"], 1);
  // The list in "joined" includes the newcomer itself, hence three entries for carol.
  ASSERT_EQ(jc["players"].size(), 3u);
  EXPECT_EQ(jc["players"][0]["nickname"], "alice");
  EXPECT_EQ(jc["players"][1]["nickname"], "bob");
  EXPECT_EQ(jc["players"][2]["actor"], 3);
  // The first two were told of the newcomer.
  EXPECT_EQ(h.take_type(a, "entered").size(), 2u);
  // Bob came in after alice, so carol's is the one entry he hears of, while alice hears of both.
  EXPECT_EQ(h.only(b, "entered")["player"]["user_id"], "carol");
  // The rejoin token is a secret: nobody else sees it.
  EXPECT_EQ(ja["token"].get<std::string>().size(), 32u);
  EXPECT_NE(ja["token"], jc["token"]);
  // A player's own token stands at the top level of its "joined" message; the shared player
  // entries must stay free of it.
  for (const json& p : jc["players"]) EXPECT_FALSE(p.contains("token"));
}

TEST(Room, MasterPassesToTheNextActivePlayerWhenTheMasterLeavesOrGoesInactive) {
  CoreHarness h;
  const ConnId a = h.connect("alice"), b = h.connect("bob"), c = h.connect("carol");
  // With a TTL, alice's drop leaves an inactive slot at the head of the list, which the choice of
  // a new master has to pass over.
  h.create(a, "r", json{{"player_ttl_ms", 10000}});
  h.join(b, "r");
  h.join(c, "r");
  h.take(b);
  h.take(c);
  // The master drops out of an open room: bob (next in entry order) takes over, everyone told.
  h.core().close(a, CloseReason::Dropped, h.now_ms);
  // Also drains alice's "left" from carol's queue, which the exact count of two messages below
  // depends on.
  EXPECT_EQ(h.only(c, "master")["actor"], 2);
  // Bob leaves for good: the next active after him is carol.
  h.send(b, json{{"t", "leave"}});
  const auto msgs = h.take(c);
  ASSERT_EQ(msgs.size(), 2u);
  // The departure is announced before the new master, so a client handles the two in that order.
  EXPECT_EQ(msgs[0]["t"], "left");
  EXPECT_EQ(msgs[0]["inactive"], false);
  EXPECT_EQ(msgs[1]["t"], "master");
  EXPECT_EQ(msgs[1]["actor"], 3);
}

TEST(Room, ALeaverIsToldOnceWhetherItLeavesForGoodOrInactive) {
  for (bool inactive : {false, true}) {
    SCOPED_TRACE(inactive ? "inactive" : "for good");
    CoreHarness h;
    const ConnId a = h.connect("alice"), b = h.connect("bob");
    h.create(a, "r", json{{"player_ttl_ms", 10000}});
    h.join(b, "r");
    h.take(b);
    h.send(b, json{{"t", "leave"}, {"inactive", inactive}});
    int left_room = 0;
    // Counts the messages instead of looking for one, so that a second notice would show up as 2.
    for (const json& m : h.take(b)) left_room += m["t"] == "left_room" ? 1 : 0;
    EXPECT_EQ(left_room, 1);
  }
}

TEST(Room, InAClosedRoomTheMasterKeepsTheRoleWhileItsSlotIsKept) {
  CoreHarness h;
  const ConnId a = h.connect("alice"), b = h.connect("bob");
  h.create(a, "r", kTwoPlayers);
  h.join(b, "r");
  // Closing the room is what changes the rule: in an open room the same drop would hand the role
  // to bob at once.
  h.send(a, json{{"t", "set_room"}, {"open", false}, {"visible", false}});
  h.take(b);
  h.core().close(a, CloseReason::Dropped, h.now_ms);
  EXPECT_TRUE(h.take_type(b, "master").empty());
  // The missing message alone would not prove that the role stayed, so the room's own state is
  // read as well.
  EXPECT_EQ(h.core().room("r")->master, 1);
  // Back within the TTL: still master, nobody told of a change.
  const ConnId a2 = h.connect("alice-again");
  // 9000 ms is inside the 10000 ms TTL, so the slot is still there to return to.
  h.advance(9000);
  // Slot 0 is alice's, since slots are in entry order. The token alone identifies it: this
  // connection has another user id.
  h.send(a2, json{{"t", "rejoin"}, {"room", "r"}, {"token", h.core().room("r")->slots[0].token}});
  EXPECT_EQ(h.only(a2, "joined")["master"], 1);
  EXPECT_TRUE(h.take_type(b, "master").empty());
  // Dropping again and letting the TTL run out frees the slot: then the role moves.
  h.core().close(a2, CloseReason::Dropped, h.now_ms);
  // The TTL starts anew at the second drop; the 9000 ms spent away earlier do not count towards
  // it.
  h.advance(10000);
  const auto msgs = h.take(b);
  // The first message is the notice of the second drop; the expiry and the change of master follow
  // it.
  ASSERT_GE(msgs.size(), 3u);
  EXPECT_EQ(msgs[1]["t"], "left");
  EXPECT_EQ(msgs[1]["reason"], "ttl");
  EXPECT_EQ(msgs[2]["t"], "master");
  EXPECT_EQ(msgs[2]["actor"], 2);
}

TEST(Room, OnlyTheMasterSetsFlagsOrLoadsALevel) {
  CoreHarness h;
  const ConnId a = h.connect("alice"), b = h.connect("bob");
  h.create(a, "r");
  h.join(b, "r");
  h.send(b, json{{"t", "set_room"}, {"open", false}});
  h.send(b, json{{"t", "load_level"}, {"level", "X"}});
  // Each refused request gives its own error, in the order sent; "ref" names the type of the
  // message that was refused.
  const auto errs = h.take_type(b, "error");
  ASSERT_EQ(errs.size(), 2u);
  EXPECT_EQ(errs[0]["name"], "not_master");
  EXPECT_EQ(errs[1]["ref"], "load_level");
  // An error reply must go with an unchanged room, so the flag is checked in the core too.
  EXPECT_TRUE(h.core().room("r")->open);
}

TEST(Room, TheMastersLevelReachesTheOthersAndALateJoiner) {
  CoreHarness h;
  const ConnId a = h.connect("alice"), b = h.connect("bob");
  h.create(a, "r");
  h.join(b, "r");
  h.take(a);
  h.send(a, json{{"t", "load_level"}, {"level", "RealtimeGame"}});
  EXPECT_TRUE(h.take_type(a, "level").empty());  // the master loads it itself
  EXPECT_EQ(h.only(b, "level")["level"], "RealtimeGame");
  // The level is kept with the room and handed over in "joined", so carol gets it although she
  // missed the broadcast.
  const json late = h.join(h.connect("carol"), "r");
  EXPECT_EQ(late["level"], "RealtimeGame");
}

TEST(Room, NicknameAndPropertiesSetBeforeAndInsideReachTheRoom) {
  CoreHarness h;
  const ConnId a = h.connect("alice"), b = h.connect("bob");
  // Sent before any room exists: the values stay with the connection and are carried into the slot
  // when the room is created.
  h.send(a, json{{"t", "player"}, {"nickname", "Ann"}, {"props", {{"PicNo", 3}}}});
  h.create(a, "r");
  const json joined = h.join(b, "r");
  EXPECT_EQ(joined["players"][0]["nickname"], "Ann");
  EXPECT_EQ(joined["players"][0]["props"]["PicNo"], 3);
  // Properties are merged key by key and null deletes: {PicNo: 3} loses PicNo and gains Speed,
  // leaving Speed alone.
  h.send(a, json{{"t", "player"}, {"props", {{"PicNo", nullptr}, {"Speed", {{"f", 1.5}}}}}});
  const json changed = h.only(b, "player");
  EXPECT_EQ(changed["player"]["actor"], 1);
  EXPECT_EQ(changed["player"]["props"], json({{"Speed", {{"f", 1.5}}}}));
  // The player who made the change gets no echo of it.
  EXPECT_TRUE(h.take_type(a, "player").empty());
}

// One player message that breaks a limit, and the error name it must be answered with.
struct LimitCase {
  const char* name;
  json msg;
  const char* error;
};

class IdentityLimits : public ::testing::TestWithParam<LimitCase> {};

// Creates a room after the refusal, because the player list in "joined" shows what the server
// really stored.
TEST_P(IdentityLimits, RefuseWithAnErrorAndChangeNothing) {
  CoreHarness h;
  const ConnId a = h.connect("alice");
  h.send(a, GetParam().msg);
  const json err = h.only(a, "error");
  EXPECT_EQ(err["name"], GetParam().error) << err;
  const json joined = h.create(a, "r");
  // In the "too_large" case the nickname "n" is valid by itself; seeing "alice" here shows that a
  // message is applied whole or not at all.
  EXPECT_EQ(joined["players"][0]["nickname"], "alice");
  EXPECT_TRUE(joined["players"][0]["props"].empty());
}

// Builds n distinct small properties, so that 33 of them break the limit on their number and not
// the one on size.
json many_props(int n) {
  json p = json::object();
  for (int i = 0; i < n; ++i) p["k" + std::to_string(i)] = i;
  return p;
}

INSTANTIATE_TEST_SUITE_P(
    Player, IdentityLimits,
    ::testing::Values(
        LimitCase{"long_nickname", {{"t", "player"}, {"nickname", std::string(129, 'x')}}, "bad_nickname"},
        LimitCase{"too_many", {{"t", "player"}, {"props", many_props(33)}}, "too_many_properties"},
        LimitCase{"too_large",
                  {{"t", "player"}, {"nickname", "n"}, {"props", {{"big", std::string(1100, 'x')}}}},
                  "property_too_large"}),
    [](const ::testing::TestParamInfo<LimitCase>& p) { return std::string(p.param.name); });

// Counterpart to the "long_nickname" case: 129 bytes are refused there, while these 60 bytes must
// come through unaltered.
TEST(Room, ANicknameOfTwentyMultiByteCharactersFits) {
  CoreHarness h;
  const ConnId a = h.connect("alice");
  std::string name;
  for (int i = 0; i < 20; ++i) name += "\xe6\x97\xa5";  // 60 bytes
  h.send(a, json{{"t", "player"}, {"nickname", name}});
  EXPECT_EQ(h.create(a, "r")["players"][0]["nickname"], name);
}

// --- routing ----------------------------------------------------------------

TEST(Routing, TargetsReachTheRightPlayersStampedWithTheSender) {
  CoreHarness h;
  const ConnId a = h.connect("alice"), b = h.connect("bob"), c = h.connect("carol");
  h.create(a, "r");
  h.join(b, "r");
  h.join(c, "r");
  for (ConnId id : {a, b, c}) h.take(id);
  struct Case {
    ConnId from;
    const char* to;
    // The connections that must get the call; the others must get nothing.
    std::vector<ConnId> reached;
  };
  // The sender is left out even of "all", as its own client is not sent the call back. For the
  // same reason a call from the master to "master" reaches nobody.
  const std::vector<Case> cases = {
      {b, "all", {a, c}}, {b, "others", {a, c}}, {b, "master", {a}}, {a, "master", {}}, {a, "all", {b, c}}};
  // Last sequence number used by each sender, indexed directly by connection id, so the ids must
  // stay below 4. Numbers have to rise per sender or the call would be dropped as a duplicate.
  std::uint64_t seq[4] = {0, 0, 0, 0};
  for (const Case& tc : cases) {
    // The "from" of 99 is a false claim by the client; the server must overwrite it with the
    // sender's actor number.
    h.send(tc.from, json{{"t", "call"},
                         {"seq", ++seq[tc.from]},
                         {"to", tc.to},
                         {"obj", "Dice"},
                         {"m", "M"},
                         {"from", 99},
                         {"args", {1, "x"}}});
    for (ConnId id : {a, b, c}) {
      const auto calls = h.take_type(id, "call");
      const bool expected = std::find(tc.reached.begin(), tc.reached.end(), id) != tc.reached.end();
      ASSERT_EQ(calls.size(), expected ? 1u : 0u) << "from " << tc.from << " to " << tc.to << " at " << id;
      if (expected) {
        // Only alice and bob send in these cases, and their entry order gives them actors 1 and 2.
        EXPECT_EQ(calls[0]["from"], tc.from == a ? 1 : 2);
        EXPECT_EQ(calls[0]["args"], json({1, "x"}));
        EXPECT_EQ(calls[0]["obj"], "Dice");
      }
    }
  }
}

TEST(Routing, OneIncomingBatchBecomesOneOutgoingFramePerRecipient) {
  CoreHarness h;
  const ConnId a = h.connect("alice"), b = h.connect("bob");
  h.create(a, "r");
  h.join(b, "r");
  h.take(b);
  // Frames are counted apart from messages, because the batch must show as one more frame and not
  // as five.
  const std::size_t before = h.client(b).frames.size();
  json batch = json::array();
  for (int i = 1; i <= 5; ++i)
    batch.push_back({{"t", "call"}, {"seq", i}, {"to", "others"}, {"obj", "P"}, {"m", "m" + std::to_string(i)}});
  h.send(a, batch);
  EXPECT_EQ(h.client(b).frames.size(), before + 1);
  EXPECT_EQ(methods(h.take(b)), (std::vector<std::string>{"m1", "m2", "m3", "m4", "m5"}));
  // Five calls with nothing to ride on are acknowledged at the first tick 250 ms
  // after they came; 64 at once.
  EXPECT_TRUE(h.take_type(a, "ack").empty());
  // The ticks fall 100, 200 and 300 ms after the calls, so the third is the first one past 250 ms.
  h.advance(100);
  h.advance(100);
  EXPECT_TRUE(h.take_type(a, "ack").empty());
  h.advance(100);
  // One ack covers the batch: it carries the highest number received, not one reply per call.
  EXPECT_EQ(h.only(a, "ack")["seq"], 5);
  // Numbers 6 to 69 are 64 calls sent without moving the clock, so the count and not the delay
  // triggers this ack.
  for (int i = 6; i <= 69; ++i) h.call(a, i, "others", "m");
  EXPECT_EQ(h.only(a, "ack")["seq"], 69);
}

TEST(Routing, ErrorsLeaveTheConnectionAndTheRoomGoingOn) {
  CoreHarness h;
  const ConnId a = h.connect("alice"), b = h.connect("bob");
  h.create(a, "r");
  h.join(b, "r");
  h.take(a);
  h.take(b);
  h.send_text(a, "not json at all");
  // The unknown type comes first in the batch to show that the valid call after it is still
  // carried out.
  h.send_text(a, R"([{"t":"warp"},{"t":"call","seq":1,"to":"others","obj":"D","m":"after"}])");
  const auto msgs = h.take(a);
  ASSERT_GE(msgs.size(), 2u);
  EXPECT_EQ(msgs[0]["name"], "bad_json");
  EXPECT_EQ(msgs[1]["name"], "unknown_type");
  EXPECT_EQ(methods(h.take(b)), std::vector<std::string>{"after"});
  EXPECT_FALSE(h.client(a).close_code.has_value());
}

TEST(Routing, NothingButHelloBeforeHelloAndNoCallsOutsideARoom) {
  CoreHarness h;
  // Opened without the hello that connect performs, so the server does not know the user yet.
  const ConnId a = h.open();
  h.send(a, json{{"t", "join"}, {"room", "r"}});
  EXPECT_EQ(h.only(a, "error")["name"], "no_hello");
  h.send(a, json{{"t", "hello"}, {"app_version", "1"}});
  // The hello names no user, so the server makes up an id; only its first letter is fixed here.
  EXPECT_EQ(h.only(a, "welcome")["user_id"].get<std::string>().front(), 'u');
  h.call(a, 1, "all", "M");
  EXPECT_EQ(h.only(a, "error")["name"], "not_in_room");
}

// --- inactivity, rejoin, TTL and kept calls ---------------------------------

class Rejoin : public ::testing::Test {
 protected:
  // Leaves alice as master and bob as the second and last player the room can hold, keeps bob's
  // token and clears alice's queue, so that each test sees only what it causes itself.
  void SetUp() override {
    a = h.connect("alice");
    b = h.connect("bob");
    ASSERT_FALSE(h.create(a, "r", kTwoPlayers).is_null());
    token_b = h.join(b, "r")["token"];
    h.take(a);
  }
  CoreHarness h;
  ConnId a = 0, b = 0;
  // Bob's rejoin token, saved from his own "joined" because no other message to a client shows it.
  std::string token_b;
};

TEST_F(Rejoin, WithTheRightTokenGivesBackTheSameSlot) {
  h.send(b, json{{"t", "player"}, {"props", {{"PicNo", 4}}}});
  h.core().close(b, CloseReason::Dropped, h.now_ms);
  const json left = h.only(a, "left");
  EXPECT_EQ(left["inactive"], true);
  EXPECT_EQ(h.core().room("r")->slots.size(), 2u);  // count includes the inactive
  // A different user id on purpose: the token decides, and the slot keeps "bob" as its user.
  const ConnId b2 = h.connect("bob-device");
  h.send(b2, json{{"t", "rejoin"}, {"room", "r"}, {"token", token_b}});
  const json j = h.only(b2, "joined");
  EXPECT_EQ(j["actor"], 2);
  EXPECT_EQ(j["rejoin"], true);
  EXPECT_EQ(j["players"][1]["props"]["PicNo"], 4);
  EXPECT_EQ(j["players"][1]["user_id"], "bob");
  EXPECT_EQ(h.only(a, "returned")["player"]["actor"], 2);
}

TEST_F(Rejoin, WithAWrongTokenOrOnlyTheUserIdIsRefused) {
  h.core().close(b, CloseReason::Dropped, h.now_ms);
  const ConnId b2 = h.connect("bob");
  h.send(b2, json{{"t", "rejoin"}, {"room", "r"}, {"token", "0123456789abcdef0123456789abcdef"}});
  EXPECT_EQ(h.only(b2, "rejoin_failed")["name"], "bad_token");
  h.send(b2, json{{"t", "join"}, {"room", "r"}});
  // The user id gives no claim to the kept slot. Alice and the inactive bob fill both places, so
  // this is an ordinary join into a full room.
  EXPECT_EQ(h.only(b2, "join_failed")["name"], "room_full");
}

TEST_F(Rejoin, AfterTheTtlTheSlotIsFreedAndTheRoomTold) {
  h.core().close(b, CloseReason::Dropped, h.now_ms);
  h.take(a);
  // One millisecond short of the TTL nothing may happen; the next step lands on exactly 10000 ms,
  // when the slot goes.
  h.advance(9999);
  EXPECT_TRUE(h.take_type(a, "left").empty());
  h.advance(1);
  const json left = h.only(a, "left");
  EXPECT_EQ(left["reason"], "ttl");
  // Here false means gone for good, unlike the notice at the drop, which says true.
  EXPECT_EQ(left["inactive"], false);
  const ConnId b2 = h.connect("bob2");
  h.send(b2, json{{"t", "rejoin"}, {"room", "r"}, {"token", token_b}});
  EXPECT_EQ(h.only(b2, "rejoin_failed")["name"], "bad_token");
}

TEST_F(Rejoin, AnEmptyRoomIsRemovedAndItsNameFree) {
  h.core().close(b, CloseReason::Dropped, h.now_ms);
  h.core().close(a, CloseReason::Dropped, h.now_ms);
  // Two inactive slots are enough to keep the room alive; it goes once both have expired.
  EXPECT_NE(h.core().room("r"), nullptr);
  h.advance(10000);
  EXPECT_EQ(h.core().room("r"), nullptr);
  // Creating under the same name succeeds only if the removal also released the name in the
  // directory.
  EXPECT_FALSE(h.create(h.connect("dave"), "r").is_null());
}

TEST_F(Rejoin, CallsKeptForAnInactivePlayerArriveInOrderOnRejoin) {
  h.core().close(b, CloseReason::Dropped, h.now_ms);
  // The second call is addressed to the master, to show that targets are resolved before calls are
  // kept for an absent player.
  for (int i = 1; i <= 3; ++i) h.call(a, i, i == 2 ? "master" : "all", "k" + std::to_string(i));
  h.call(a, 4, "others", "k4");
  const ConnId b2 = h.connect("bob-device");
  h.send(b2, json{{"t", "rejoin"}, {"room", "r"}, {"token", token_b}});
  const auto msgs = h.take(b2);
  ASSERT_FALSE(msgs.empty());
  EXPECT_EQ(msgs[0]["t"], "joined");
  // k2 went to the master (alice herself), so bob never had it.
  EXPECT_EQ(methods(msgs), (std::vector<std::string>{"k1", "k3", "k4"}));
  // Numbers in this direction are bob's own: alice's calls 1, 3 and 4 reach him as 1, 2 and 3,
  // without a gap for the one he was not sent.
  EXPECT_EQ(msgs[1]["seq"], 1);
  EXPECT_EQ(msgs.back()["seq"], 3);
}

TEST_F(Rejoin, ExactlyOnceBothWaysAcrossADrop) {
  // Bob gets calls 1..3 and acknowledges 2 of them before dropping.
  for (int i = 1; i <= 3; ++i) h.call(a, i, "others", "s" + std::to_string(i));
  h.take(b);
  // Leaves call 3 delivered but unconfirmed, which is the case the server has to send again.
  h.send(b, json{{"t", "ack"}, {"seq", 2}});
  // Bob sends 1..2; the server has them (its ack comes back in the same frame).
  h.call(b, 1, "others", "b1");
  h.call(b, 2, "others", "b2");
  h.advance(300);  // nothing to ride on: the ack goes alone at the first tick past 250 ms
  EXPECT_EQ(h.take_type(b, "ack").back()["seq"], 2);
  h.core().close(b, CloseReason::Dropped, h.now_ms);
  h.call(a, 4, "others", "s4");
  // Back: the server re-sends 3 (never acknowledged) and 4 (kept), and says it has bob's 2.
  const ConnId b2 = h.connect("bob-device");
  // The ack in the rejoin tells the server where to resume: everything after 2, thus s3 and s4.
  h.send(b2, json{{"t", "rejoin"}, {"room", "r"}, {"token", token_b}, {"ack", 2}});
  const auto msgs = h.take(b2);
  EXPECT_EQ(msgs.at(0)["ack"], 2);
  EXPECT_EQ(methods(msgs), (std::vector<std::string>{"s3", "s4"}));
  // Bob re-sends what he is unsure of; duplicates are dropped, the new one goes through.
  h.take(a);
  // Call 2 was already taken over the old connection. It is recognised on the new one because the
  // count belongs to the slot, not to the connection.
  h.send(b2, json::array({{{"t", "call"}, {"seq", 2}, {"to", "others"}, {"obj", "D"}, {"m", "b2"}},
                          {{"t", "call"}, {"seq", 3}, {"to", "others"}, {"obj", "D"}, {"m", "b3"}}}));
  EXPECT_EQ(methods(h.take(a)), std::vector<std::string>{"b3"});
  EXPECT_EQ(h.core().metrics().calls_duplicate, 1u);
}

TEST_F(Rejoin, ARejoinWhileTheOldConnectionLivesReplacesIt) {
  // The first connection is left open, so the server itself has to end it when the token turns up
  // again.
  const ConnId b2 = h.connect("bob-device");
  h.send(b2, json{{"t", "rejoin"}, {"room", "r"}, {"token", token_b}});
  EXPECT_EQ(h.only(b2, "joined")["actor"], 2);
  EXPECT_EQ(h.client(b).close_reason, "replaced");
  EXPECT_EQ(h.client(b).close_code, 4000);
  // For the others bob was present throughout, so no departure is announced.
  EXPECT_TRUE(h.take_type(a, "left").empty());
  h.call(a, 1, "others", "x");
  EXPECT_EQ(methods(h.take(b2)), std::vector<std::string>{"x"});
}

// --- limits on connections ---------------------------------------------------

TEST(Limits, EachLimitClosesWithItsReason) {
  struct Case {
    const char* reason;
    std::function<void(CoreHarness&, ConnId)> provoke;
  };
  // Each case drives a fresh harness up to one limit; the order of the cases does not matter.
  const std::vector<Case> cases = {
      {"frame_too_large", [](CoreHarness& h, ConnId id) { h.send_text(id, std::string(70000, ' ')); }},
      {"rate_limit",
       [](CoreHarness& h, ConnId id) {
         // The clock stands still, so no allowance is regained. 40 frames would stay under the
         // burst of 100, but three messages each make 120, so the limit must count messages and
         // not frames.
         for (int i = 0; i < 40 && !h.client(id).close_code; ++i)
           h.send_text(id, R"([{"t":"ack","seq":1},{"t":"ack","seq":1},{"t":"ack","seq":1}])");
       }},
      {"idle_timeout", [](CoreHarness& h, ConnId) { h.advance(60000); }},
      {"send_queue_full",
       [](CoreHarness& h, ConnId id) {
         // The client stops taking output, and the invalid nickname then forces an error reply
         // that cannot be delivered.
         h.client(id).accept = false;
         h.send(id, json{{"t", "player"}, {"nickname", 1}});
       }},
  };
  for (const Case& tc : cases) {
    Limits lim;
    lim.max_msgs_per_s = 10;
    lim.msg_burst = 100;
    CoreHarness h(lim);
    const ConnId id = h.connect("alice");
    tc.provoke(h, id);
    EXPECT_EQ(h.client(id).close_reason, tc.reason);
    EXPECT_EQ(h.core().metrics().closes.at(tc.reason), 1u) << tc.reason;
    // A closed connection must also leave the count of open ones, not just be marked as closed.
    EXPECT_EQ(h.core().metrics().connections, 0u) << tc.reason;
  }
}

TEST(Limits, IdleIsReckonedFromTheLastSignOfLife) {
  CoreHarness h;
  const ConnId id = h.connect("alice");
  h.advance(50000);
  // Restarts the idle period at 50000 ms: at 100000 ms only 50000 have passed, and at 110000 ms
  // the full 60000 are reached.
  h.core().alive(id, h.now_ms);
  h.advance(50000);
  EXPECT_FALSE(h.client(id).close_code.has_value());
  h.advance(10000);
  EXPECT_EQ(h.client(id).close_reason, "idle_timeout");
}

TEST(Limits, ConnectionsAndRoomsAreBounded) {
  Limits lim;
  lim.max_connections = 2;
  lim.max_rooms = 1;
  CoreHarness h(lim);
  const ConnId a = h.connect("a"), b = h.connect("b");
  // The third connection is turned away on opening, before any hello.
  const ConnId c = h.open();
  EXPECT_EQ(h.client(c).close_reason, "server_full");
  h.create(a, "one");
  h.send(b, json{{"t", "create"}, {"room", "two"}});
  EXPECT_EQ(h.only(b, "create_failed")["name"], "too_many_rooms");
}

TEST(Limits, ShutdownClosesEveryConnectionWithItsReason) {
  CoreHarness h;
  const ConnId a = h.connect("a"), b = h.connect("b");
  h.create(a, "r");
  h.join(b, "r");
  h.core().close_all(CloseReason::Shutdown, h.now_ms);
  EXPECT_EQ(h.client(a).close_code, 1001);
  EXPECT_EQ(h.client(b).close_reason, "shutdown");
  // The rendered text must count both connections under the one reason.
  EXPECT_NE(h.core().render_metrics().find("qv_closes_total{reason=\"shutdown\"} 2"), std::string::npos);
}

// --- the directory may answer later -------------------------------------------

class LaterDirectory final : public RoomDirectory {
 public:
  // Queues the answer instead of calling done. The name is copied because the view may not outlive
  // the call, and whether it is taken is decided when answered, so of two waiting claims the first
  // wins.
  void claim(std::string_view name, std::function<void(Claim)> done) override {
    pending.push_back(
        [this, n = std::string(name), done] { done(names.insert(n).second ? Claim::Claimed : Claim::Exists); });
  }
  // Looks the name up when answered, not when asked, so a claim answered earlier in the same round
  // is already visible.
  void lookup(std::string_view name, std::function<void(Lookup)> done) override {
    pending.push_back([this, n = std::string(name), done] { done(names.count(n) ? Lookup::Here : Lookup::Missing); });
  }
  // Takes effect at once, without waiting for answer_all.
  void release(std::string_view name) override { names.erase(std::string(name)); }
  // Runs the waiting answers in the order asked. The list is moved out first because an answer may
  // queue a new request, which would upset the loop; such a request waits for the next call.
  void answer_all() {
    auto p = std::move(pending);
    pending.clear();
    for (auto& f : p) f();
  }
  std::set<std::string> names;
  // Each entry captures this object, so the directory must stay alive and in place while answers
  // wait.
  std::vector<std::function<void()>> pending;
};

TEST(Directory, AnswersThatComeLaterAreHandledAndOneOperationAtATime) {
  // Declared before the harness, so it is destroyed after the core that holds a pointer to it.
  LaterDirectory dir;
  CoreHarness h(Limits{}, &dir);
  const ConnId a = h.connect("a"), b = h.connect("b");
  h.send(a, json{{"t", "create"}, {"room", "r"}});
  // Sent while the create still waits, so it is refused straight away without the directory having
  // answered.
  h.send(a, json{{"t", "join"}, {"room", "r"}});
  EXPECT_EQ(h.only(a, "join_failed")["name"], "busy");
  dir.answer_all();
  EXPECT_EQ(h.only(a, "joined")["actor"], 1);
  // A create whose connection goes before the answer gives its name back.
  h.send(b, json{{"t", "create"}, {"room", "gone"}});
  // The claim is still open here. Its answer below enters the name as taken, so the core has to
  // release it for a connection that no longer exists.
  h.core().close(b, CloseReason::Dropped, h.now_ms);
  dir.answer_all();
  EXPECT_EQ(dir.names.count("gone"), 0u);
  EXPECT_EQ(h.core().room("gone"), nullptr);
}

}  // namespace
}  // namespace qv::server::testing
