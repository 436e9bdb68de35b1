// The room directory in Redis over a scripted link (each command answered by the
// test), and the room core's answers when the directory says "elsewhere" or
// "unavailable": redirects with seats, refusals, and rooms that go on; the
// quick-match queue in Redis over the same link, and a seated join into a
// waiting player's hidden room.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core_harness.h"
#include "server/rooms/redis_directory.h"
#include "server/rooms/redis_match_queue.h"

namespace qv::server::testing {
namespace {

/// Records every command; the test answers them in order.
class ScriptedLink final : public RedisLink {
 public:
  // Cleared by a test to take the link down. It changes only what connected() says; command()
  // records whatever it is given.
  bool up = true;
  struct Sent {
    std::vector<std::string> argv;
    // Held until answer() runs it, so the test decides when Redis replies and can look at the
    // state in between.
    std::function<void(const RedisReply&)> done;
  };
  std::deque<Sent> sent;

  bool connected() const override { return up; }
  void command(std::vector<std::string> argv, std::function<void(const RedisReply&)> done) override {
    sent.push_back({std::move(argv), std::move(done)});
  }
  /// Answers the oldest command; returns its argv.
  std::vector<std::string> answer(RedisReply reply) {
    // Taken off the queue before its callback runs, so a callback that sends another command finds
    // only unanswered ones there. A command must be waiting, since front() on an empty deque is
    // undefined.
    Sent s = std::move(sent.front());
    sent.pop_front();
    s.done(reply);
    return s.argv;
  }
};

RedisReply str(std::string text) { return {RedisReply::Kind::String, std::move(text), 0}; }
RedisReply integer(long long n) { return {RedisReply::Kind::Integer, {}, n}; }
// Nil is an answer from Redis: no such key, or a SET stopped by NX. The tests use a default
// RedisReply{} for a link that dropped before answering.
RedisReply nil() { return {RedisReply::Kind::Nil, {}, 0}; }
RedisReply error(std::string text) { return {RedisReply::Kind::Error, std::move(text), 0}; }

class RedisDirectoryTest : public ::testing::Test {
 protected:
  // 3000 is the lease and 10000 the life of a seat, both in milliseconds, as the PX arguments in
  // the tests show; "qv:" begins the keys.
  RedisDirectoryTest()
      : dir(link, {"ws://10.0.0.1:7641", 3000, 10000, "qv:"}, [this](const std::string& l) { log.push_back(l); }) {
    dir.advance(0);  // the timer has seen the link up: claims are taken
  }
  /// The answer when it came at once; a later one lands in `last_claim`.
  std::optional<RoomDirectory::Claim> claim(const std::string& name) {
    // Cleared first, so an answer to an earlier claim is not taken for this one's.
    last_claim.reset();
    dir.claim(name, [this](RoomDirectory::Claim c) { last_claim = c; });
    return last_claim;
  }
  std::optional<RoomDirectory::Claim> last_claim;
  ScriptedLink link;
  std::vector<std::string> log;
  // Declared last: it uses the link and its callback writes to the log, so both must be built
  // before it and destroyed after it.
  RedisDirectory dir;
};

TEST_F(RedisDirectoryTest, AClaimIsOneAtomicSetWithALeaseAndItsAnswerDecides) {
  auto c = [&](RedisReply reply) {
    std::optional<RoomDirectory::Claim> got;
    // Capturing the local by reference works because link.answer() runs the callback before this
    // lambda returns.
    dir.claim("4711", [&got](RoomDirectory::Claim x) { got = x; });
    EXPECT_FALSE(got) << "answered before Redis did";
    const auto argv = link.answer(reply);
    // NX lets only the first node set the key, and PX in the same command means that no code is
    // ever stored without an expiry.
    EXPECT_EQ(argv, (std::vector<std::string>{"SET", "qv:room:4711", dir.owner(), "NX", "PX", "3000"}));
    return got;
  };
  // SET with NX answers nil when the key is already there, which is how a taken code shows.
  EXPECT_EQ(c(nil()), RoomDirectory::Claim::Exists);
  EXPECT_EQ(c(error("READONLY")), RoomDirectory::Claim::Unavailable);
  EXPECT_EQ(c(RedisReply{}), RoomDirectory::Claim::Unavailable);  // the link dropped
  // None of the three failed claims may leave a code behind to be renewed; only OK adds one.
  EXPECT_EQ(dir.owned(), 0u);
  EXPECT_EQ(c(str("OK")), RoomDirectory::Claim::Claimed);
  EXPECT_EQ(dir.owned(), 1u);
  EXPECT_EQ(dir.owner().rfind("ws://10.0.0.1:7641 ", 0), 0u) << "the address, then the run id";
}

TEST_F(RedisDirectoryTest, LocateTellsHereElsewhereMissingAndUnavailable) {
  struct Case {
    RedisReply reply;
    RoomDirectory::Lookup where;
    std::string address;
  };
  // The stored value is an address, a space and a run id, and the whole of it must match for Here.
  // The third case has this node's address with another run id, as after a restart: that run's
  // rooms are not in this process, so it is Elsewhere. The address handed out is the part before
  // the space.
  const Case cases[] = {
      {str(dir.owner()), RoomDirectory::Lookup::Here, ""},
      {str("wss://10.0.0.2:7641 0123abcd"), RoomDirectory::Lookup::Elsewhere, "wss://10.0.0.2:7641"},
      {str("ws://10.0.0.1:7641 another-run"), RoomDirectory::Lookup::Elsewhere, "ws://10.0.0.1:7641"},
      {nil(), RoomDirectory::Lookup::Missing, ""},
      {error("ERR"), RoomDirectory::Lookup::Unavailable, ""},
      {RedisReply{}, RoomDirectory::Lookup::Unavailable, ""},
  };
  for (const Case& k : cases) {
    std::optional<RoomDirectory::Location> got;
    dir.locate("4711", [&got](RoomDirectory::Location at) { got = at; });
    EXPECT_EQ(link.answer(k.reply), (std::vector<std::string>{"GET", "qv:room:4711"}));
    // Stops here if no answer came, since the next lines read through the optional.
    ASSERT_TRUE(got);
    EXPECT_EQ(got->where, k.where) << k.reply.text;
    EXPECT_EQ(got->address, k.address);
  }
}

TEST_F(RedisDirectoryTest, WithTheLinkDownNothingIsSentAndEverythingIsUnavailable) {
  link.up = false;
  EXPECT_EQ(claim("4711"), RoomDirectory::Claim::Unavailable);
  std::optional<RoomDirectory::Location> at;
  dir.locate("4711", [&at](RoomDirectory::Location l) { at = l; });
  EXPECT_EQ(at->where, RoomDirectory::Lookup::Unavailable);
  bool answered = false;
  // Starts with a value, so that finding it empty later proves the callback delivered nullopt.
  std::optional<std::string> seat = "unset";
  dir.reserve_seat("4711", "bob", [&](std::optional<std::string> s) {
    answered = true;
    seat = s;
  });
  EXPECT_TRUE(answered);
  EXPECT_FALSE(seat);
  EXPECT_TRUE(link.sent.empty());
}

TEST_F(RedisDirectoryTest, LeasesAreRenewedEveryThirdAndTakenAgainWhenRedisReturns) {
  // nullopt means that the command went out and no answer has come yet.
  ASSERT_EQ(claim("4711"), std::nullopt);
  link.answer(str("OK"));
  dir.advance(500);
  EXPECT_TRUE(link.sent.empty()) << "not due yet";
  // A third of the 3000 ms lease is 1000 ms, so a renewal is due now and was not at 500.
  dir.advance(1000);
  ASSERT_EQ(link.sent.size(), 1u);
  const auto renew = link.answer(integer(1));
  // The arguments after EVAL are the script, the number of keys, the key, the owner and the lease.
  // The script gets the owner so that it can tell this node's code from another's.
  EXPECT_EQ(renew[0], "EVAL");
  EXPECT_EQ(renew[3], "qv:room:4711");
  EXPECT_EQ(renew[4], dir.owner());
  EXPECT_EQ(renew[5], "3000");
  EXPECT_EQ(dir.metrics().lease_renewals, 1u);

  // Redis goes away: nothing is sent; it returns (empty): the lease is renewed at once,
  // taken again, and no new code is claimed for one lease.
  link.up = false;
  // A renewal falls due at 2000, but with the link down it is held back rather than sent or
  // dropped.
  dir.advance(2000);
  dir.advance(2500);
  EXPECT_TRUE(link.sent.empty());
  link.up = true;
  dir.advance(2600);
  ASSERT_EQ(link.sent.size(), 1u);
  // The script's answer tells three cases apart: 1 for a lease extended, 2 for a key that had
  // vanished and was set again, 0 for a code that another node holds.
  link.answer(integer(2));
  EXPECT_EQ(dir.metrics().lease_reclaims, 1u);
  // Redis may have come back without its data, so a code that looks free may belong to a node that
  // has not yet renewed it. Waiting one full lease gives every node time to do so.
  EXPECT_EQ(claim("4712"), RoomDirectory::Claim::Unavailable);
  // The gauge stays 0 through this wait, although the link is up again.
  EXPECT_NE(dir.render_metrics().find("qv_directory_up 0"), std::string::npos);
  // The link was seen to return at 2600, so the wait ends at 5600.
  dir.advance(2600 + 3000);
  // Drops what that advance sent, so the single command counted below is the claim.
  link.sent.clear();
  EXPECT_EQ(claim("4712"), std::nullopt) << "sent to Redis after the settling lease";
  EXPECT_EQ(link.sent.size(), 1u);
}

TEST_F(RedisDirectoryTest, ACodeAnotherNodeTookIsReportedLostOnce) {
  claim("4711");
  link.answer(str("OK"));
  // Each round answers a waiting command, so the code is still asked about after it was lost. Only
  // the first 0 may raise the counter and write the log line.
  for (std::int64_t t : {1000, 2000, 3000}) {
    dir.advance(t);
    link.answer(integer(0));
  }
  EXPECT_EQ(dir.metrics().leases_lost, 1u);
  int lines = 0;
  // The comparison adds 1 for a line that has the phrase and 0 for one that has not.
  for (const auto& l : log) lines += l.find("registered by another node") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST_F(RedisDirectoryTest, ReleaseDeletesOnlyOurOwnCodeAndStopsItsRenewal) {
  claim("4711");
  link.answer(str("OK"));
  dir.release("4711");
  const auto del = link.answer(integer(1));
  EXPECT_EQ(del[0], "EVAL");
  // A script is needed because the comparison and the delete must be one step. A lease could
  // otherwise run out between them, and the delete would remove a code that another node had just
  // claimed.
  EXPECT_NE(del[1].find("DEL"), std::string::npos);
  EXPECT_EQ(del[3], "qv:room:4711");
  EXPECT_EQ(del[4], dir.owner()) << "compared before the delete";
  dir.release("4711");  // twice: nothing more
  // Several renewals would have been due by 5000, so an empty queue also shows that the second
  // release sent nothing.
  dir.advance(5000);
  EXPECT_TRUE(link.sent.empty()) << "a released code is not renewed";
}

TEST_F(RedisDirectoryTest, ASeatIsForOneUserInOneRoomAndTakenOnce) {
  std::optional<std::string> seat;
  dir.reserve_seat("4711", "bob", [&seat](std::optional<std::string> s) { seat = s; });
  const auto set = link.answer(str("OK"));
  ASSERT_TRUE(seat);
  EXPECT_EQ(seat->size(), 32u);
  // The seat id is the key, and the value ties it to one room and one user, split by a newline.
  EXPECT_EQ(set, (std::vector<std::string>{"SET", "qv:seat:" + *seat, "4711\nbob", "PX", "10000"}));
  struct Case {
    RedisReply stored;
    std::string user;
    RoomDirectory::Seat want;
  };
  // The first case matches in both parts; the next two differ in the user alone and in the room
  // alone, and either is enough to refuse.
  const Case cases[] = {
      {str("4711\nbob"), "bob", RoomDirectory::Seat::Valid},
      {str("4711\nbob"), "eve", RoomDirectory::Seat::Invalid},
      {str("4712\nbob"), "bob", RoomDirectory::Seat::Invalid},
      {nil(), "bob", RoomDirectory::Seat::Invalid},  // used or expired
      {RedisReply{}, "bob", RoomDirectory::Seat::Unavailable},
  };
  for (const Case& k : cases) {
    std::optional<RoomDirectory::Seat> got;
    dir.take_seat(*seat, "4711", k.user, [&got](RoomDirectory::Seat s) { got = s; });
    // GETDEL reads and deletes in one step, so two joins with the same seat cannot both see the
    // value. The comparison comes after it, on the reply.
    EXPECT_EQ(link.answer(k.stored), (std::vector<std::string>{"GETDEL", "qv:seat:" + *seat}));
    EXPECT_EQ(got, k.want) << k.user << " " << k.stored.text;
  }
}

// --- the core's answers ---------------------------------------------------------

/// A directory whose answers the test sets: every code is elsewhere, or nothing answers.
class FixedDirectory final : public RoomDirectory {
 public:
  // Decides lookup, locate and reserve_seat together; claims and seats are set apart from it, so a
  // create can succeed while every lookup says elsewhere.
  Lookup where = Lookup::Elsewhere;
  Claim claims = Claim::Claimed;
  Seat seats = Seat::Valid;
  std::vector<std::string> seats_for;  ///< "room user" of each reserved seat
  void claim(std::string_view, std::function<void(Claim)> done) override { done(claims); }
  void lookup(std::string_view, std::function<void(Lookup)> done) override { done(where); }
  void locate(std::string_view, std::function<void(Location)> done) override {
    // An address goes out only with Elsewhere; the other answers leave it empty.
    done(Location{where, where == Lookup::Elsewhere ? "wss://node2:7641" : ""});
  }
  void release(std::string_view) override {}
  void reserve_seat(std::string_view room, std::string_view user,
                    std::function<void(std::optional<std::string>)> done) override {
    // Recorded before the answer, so a refused reservation is listed as well.
    seats_for.push_back(std::string(room) + " " + std::string(user));
    done(where == Lookup::Unavailable ? std::nullopt : std::optional<std::string>("seat-1"));
  }
  void take_seat(std::string_view, std::string_view, std::string_view, std::function<void(Seat)> done) override {
    done(seats);
  }
};

TEST(DirectoryAnswers, AJoinOrRejoinOfARoomElsewhereIsRedirected) {
  FixedDirectory dir;
  CoreHarness h(Limits{}, &dir);
  const ConnId bob = h.connect("bob");
  h.send(bob, json{{"t", "join"}, {"room", "4711"}});
  const json r = h.only(bob, "redirect");
  // Comparing whole objects also fails on a field too many, not just on a wrong one.
  EXPECT_EQ(
      r,
      (json{{"t", "redirect"}, {"room", "4711"}, {"op", "join"}, {"address", "wss://node2:7641"}, {"seat", "seat-1"}}));
  EXPECT_EQ(dir.seats_for, std::vector<std::string>{"4711 bob"});
  // A rejoin brings its slot's token, and its redirect carries no seat: the comparison below has
  // no such field.
  h.send(bob, json{{"t", "rejoin"}, {"room", "4711"}, {"token", "t"}});
  EXPECT_EQ(h.only(bob, "redirect"),
            (json{{"t", "redirect"}, {"room", "4711"}, {"op", "rejoin"}, {"address", "wss://node2:7641"}}));
  // The connection is free for the next operation, and the redirects are counted.
  EXPECT_EQ(h.create(bob, "4712")["actor"], 1);
  // One redirected join and one redirected rejoin make 2; the create in between adds nothing.
  EXPECT_NE(h.core().render_metrics().find("qv_redirects_total 2"), std::string::npos);
}

TEST(DirectoryAnswers, WithTheDirectoryAwayCreatesAndJoinsAreRefusedAndRoomsGoOn) {
  FixedDirectory dir;
  dir.where = RoomDirectory::Lookup::Here;
  CoreHarness h(Limits{}, &dir);
  const ConnId ann = h.connect("ann"), bob = h.connect("bob"), cid = h.connect("cid");
  // The player TTL keeps a dropped player's slot for 10 seconds, which the rejoin at the end of
  // this test relies on.
  h.create(ann, "4711", json{{"player_ttl_ms", 10000}});
  const json joined = h.join(bob, "4711");
  h.take(ann);
  dir.where = RoomDirectory::Lookup::Unavailable;
  dir.claims = RoomDirectory::Claim::Unavailable;
  h.send(cid, json{{"t", "create"}, {"room", "4712"}});
  EXPECT_EQ(h.only(cid, "create_failed")["name"], "directory_unavailable");
  // Refused although this node holds room 4711: a join asks the directory first. The rejoin
  // further down does not need it for a room that is here.
  h.send(cid, json{{"t", "join"}, {"room", "4711"}});
  EXPECT_EQ(h.only(cid, "join_failed")["name"], "directory_unavailable");
  h.send(cid, json{{"t", "rejoin"}, {"room", "9999"}, {"token", "t"}});
  EXPECT_EQ(h.only(cid, "rejoin_failed")["name"], "directory_unavailable");
  // The running room relays, and a dropped player gets back in: its node holds the room.
  h.call(ann, 1, "others", "DiceRollMethod", json::array({4}));
  EXPECT_EQ(methods(h.take(bob)), std::vector<std::string>{"DiceRollMethod"});
  h.core().close(bob, CloseReason::Dropped, h.now_ms);
  const ConnId bob2 = h.connect("bob");
  // The token from bob's first join takes his slot back, and the ack says which event he has
  // already seen.
  h.send(bob2, json{{"t", "rejoin"}, {"room", "4711"}, {"token", joined["token"]}, {"ack", 1}});
  EXPECT_TRUE(h.only(bob2, "joined")["rejoin"]);
}

TEST(DirectoryAnswers, ARedirectedJoinNeedsItsSeat) {
  FixedDirectory dir;
  dir.where = RoomDirectory::Lookup::Here;
  CoreHarness h(Limits{}, &dir);
  const ConnId ann = h.connect("ann"), bob = h.connect("bob"), eve = h.connect("eve");
  h.create(ann, "4711");
  // The seat's check alone decides from here on: Invalid gives bad_seat, Unavailable gives
  // directory_unavailable so that the client can tell an outage from a refusal, and Valid lets the
  // join through.
  dir.seats = RoomDirectory::Seat::Invalid;
  h.send(eve, json{{"t", "join"}, {"room", "4711"}, {"seat", "forged"}});
  EXPECT_EQ(h.only(eve, "join_failed")["name"], "bad_seat");
  dir.seats = RoomDirectory::Seat::Unavailable;
  h.send(eve, json{{"t", "join"}, {"room", "4711"}, {"seat", "forged"}});
  EXPECT_EQ(h.only(eve, "join_failed")["name"], "directory_unavailable");
  dir.seats = RoomDirectory::Seat::Valid;
  h.send(bob, json{{"t", "join"}, {"room", "4711"}, {"seat", "seat-1"}});
  // Actor 2, right after ann: eve's two refused joins used up no number.
  EXPECT_EQ(h.only(bob, "joined")["actor"], 2);
}

/// A queue in which everyone waits; it remembers the entries and the withdrawals.
class WaitingQueue final : public MatchQueue {
 public:
  std::vector<Entry> entries;
  std::vector<std::string> withdrawn;
  void pair_or_wait(const Entry& mine, std::function<void(Outcome, Partner)> done) override {
    entries.push_back(mine);
    // Answers inside the call, so the core gets the outcome before pair_or_wait returns.
    done(Outcome::Waiting, {});
  }
  // Only notes the room; the entry stays in the list above.
  void withdraw(std::string_view room) override { withdrawn.emplace_back(room); }
  void give_back(const Partner&) override {}
};

TEST(DirectoryAnswers, ASeatedJoinIntoAHiddenQueueRoomSeatsTheWaitingPlayerFirst) {
  FixedDirectory dir;
  dir.where = RoomDirectory::Lookup::Here;
  WaitingQueue q;
  CoreHarness h(Limits{}, &dir, nullptr, nullptr, &q);
  const ConnId ann = h.connect("ann"), bob = h.connect("bob"), cid = h.connect("cid"), dan = h.connect("dan");
  h.send(ann, json{{"t", "queue"}, {"options", {{"player_ttl_ms", 10000}}}});
  EXPECT_FALSE(h.only(ann, "queued").is_null());
  ASSERT_EQ(q.entries.size(), 1u);
  // The room's name comes from the entry the core handed to the queue.
  const std::string hidden = q.entries[0].room;
  // Bob comes from another node with the seat the pairing reserved.
  h.send(bob, json{{"t", "join"}, {"room", hidden}, {"seat", "seat-1"}});
  const json bob_joined = h.only(bob, "joined");
  ASSERT_FALSE(bob_joined.is_null());
  // Two players in bob's own joined message mean that ann was seated before him.
  EXPECT_EQ(bob_joined["players"].size(), 2u);
  const auto to_ann = h.take(ann);
  // Ann sees the same order from her side: first her own joined with one player, then bob
  // entering. Reversed, she would hear of a player in a room she was not in yet.
  ASSERT_EQ(to_ann.size(), 2u);
  EXPECT_EQ(to_ann[0]["t"], "joined");
  EXPECT_EQ(to_ann[0]["players"].size(), 1u);
  EXPECT_EQ(to_ann[1]["t"], "entered");
  // Seating her has to withdraw the entry, or another newcomer could still be paired with her.
  EXPECT_EQ(q.withdrawn, std::vector<std::string>{hidden});
  EXPECT_EQ(h.core().metrics().pairings, 1u);
  // The pair's room takes no third player, seat or not.
  h.send(cid, json{{"t", "join"}, {"room", hidden}, {"seat", "seat-2"}});
  EXPECT_EQ(h.only(cid, "join_failed")["name"], "room_closed");

  // A hidden room whose player left the queue is no room, even with a valid seat.
  h.send(dan, json{{"t", "queue"}});
  // The newest entry is dan's; ann's is still the first one in the list.
  const std::string gone = q.entries.back().room;
  h.send(dan, json{{"t", "unqueue"}});
  h.send(cid, json{{"t", "join"}, {"room", gone}, {"seat", "seat-3"}});
  EXPECT_EQ(h.only(cid, "join_failed")["name"], "no_such_room");
}

class RedisMatchQueueTest : public ::testing::Test {
 protected:
  RedisMatchQueueTest() : q(link, {"ws://10.0.0.1:7641", 3000, 10000, "qv:"}, nullptr) {}
  struct Answer {
    // Starts as Unavailable, but got stays empty until a real answer fills it, so this default is
    // never taken for one.
    MatchQueue::Outcome outcome = MatchQueue::Outcome::Unavailable;
    MatchQueue::Partner partner;
  };
  std::optional<Answer> ask(const std::string& room, const std::string& user) {
    // Cleared so that an empty return means the link has not answered this request yet.
    got.reset();
    q.pair_or_wait({room, user, "1.0"}, [this](MatchQueue::Outcome o, MatchQueue::Partner p) {
      got = Answer{o, std::move(p)};
    });
    return got;
  }
  static RedisReply array(std::vector<RedisReply> elements) {
    RedisReply r{RedisReply::Kind::Array, {}, 0};
    r.elements = std::move(elements);
    return r;
  }
  std::optional<Answer> got;
  ScriptedLink link;
  // After the link for the same reason as in the directory's fixture: the queue uses it for its
  // whole life.
  RedisMatchQueue q;
};

TEST_F(RedisMatchQueueTest, TakeOrAddIsOneScriptAndItsAnswerDecides) {
  EXPECT_FALSE(ask("qa", "ann")) << "answered before Redis did";
  ASSERT_EQ(link.sent.size(), 1u);
  // The script answers 0 when it found nobody and added this player, or an array describing the
  // entry it took.
  const auto argv = link.answer(integer(0));
  ASSERT_GE(argv.size(), 12u);
  EXPECT_EQ(argv[0], "EVAL");
  EXPECT_EQ(argv[2], "1");
  EXPECT_EQ(argv[3], "qv:queue:1.0") << "one list per app version";
  EXPECT_EQ(argv[5], "qa");
  // The owner's address and the user, split by a newline, so whoever takes the entry learns where
  // the player waits and for whom a seat is needed.
  EXPECT_EQ(argv[6], "ws://10.0.0.1:7641\nann");
  EXPECT_EQ(argv[7], "3000") << "the entry's lease";
  EXPECT_EQ(argv[8], "ann");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->outcome, MatchQueue::Outcome::Waiting);
  EXPECT_EQ(q.entries(), 1u);

  // Taken from another node: a redirect there, with the seat the script reserved.
  ask("qb", "bob");
  // The seat id is chosen before the script runs and travels with it. It is read here because
  // answer() takes the command off the queue.
  const std::string seat = link.sent.front().argv[9];
  // The three elements are the room, the address of its node, and the entry's address and user
  // together.
  link.answer(array({str("qz"), str("ws://10.0.0.2:7641"), str("ws://10.0.0.2:7641\nzoe")}));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->outcome, MatchQueue::Outcome::Paired);
  EXPECT_EQ(got->partner.room, "qz");
  EXPECT_EQ(got->partner.address, "ws://10.0.0.2:7641");
  EXPECT_EQ(got->partner.seat, seat);
  // Taken from this node: no address, no seat; the core seats the pair here.
  ask("qc", "cid");
  link.answer(array({str("qa"), str("ws://10.0.0.1:7641"), str("ws://10.0.0.1:7641\nann")}));
  EXPECT_EQ(got->partner.address, "");
  EXPECT_EQ(got->partner.seat, "");
  // Errors and a link that is down are Unavailable, the latter at once.
  ask("qd", "dan");
  link.answer(error("NOSCRIPT"));
  EXPECT_EQ(got->outcome, MatchQueue::Outcome::Unavailable);
  // Nothing may be queued for later: the request is answered inside the call and the link sees no
  // command.
  link.up = false;
  ASSERT_TRUE(ask("qe", "eve"));
  EXPECT_EQ(got->outcome, MatchQueue::Outcome::Unavailable);
  EXPECT_TRUE(link.sent.empty());
}

TEST_F(RedisMatchQueueTest, ATakenEntryWhoseNewcomerNeverCameGoesBackToTheFront) {
  ask("qa", "ann");
  link.answer(integer(0));
  // The first tick renews at once, without waiting a third of the lease.
  q.advance(0);
  auto renew = link.answer(integer(1));
  EXPECT_EQ(renew, (std::vector<std::string>{"PEXPIRE", "qv:qentry:qa", "3000"}));
  q.advance(1000);
  // PEXPIRE answers 0 when the key does not exist. For a waiting entry that means it was taken,
  // not that the player has left.
  link.answer(integer(0));  // gone: a newcomer took it
  // It has a seat's lifetime (10 s) and a renewal to come; until then nothing is put back.
  for (std::int64_t t = 2000; t <= 11000; t += 1000) q.advance(t);
  EXPECT_TRUE(link.sent.empty());
  // Noticed at 1000, plus 10000 for the seat and 1000 for one renewal, makes 12000. Putting it
  // back sooner could offer the player to a second newcomer while the first may still arrive with
  // a seat.
  q.advance(12000);
  ASSERT_EQ(link.sent.size(), 1u);
  const auto back = link.answer(integer(1));
  ASSERT_EQ(back.size(), 8u);
  EXPECT_EQ(back[0], "EVAL");
  EXPECT_EQ(back[3], "qv:qentry:qa");
  EXPECT_EQ(back[4], "qv:queue:1.0");
  // Restored with the same address and user as before, so the next newcomer is sent to the same
  // place.
  EXPECT_EQ(back[5], "ws://10.0.0.1:7641\nann");
  EXPECT_EQ(q.metrics().given_back, 1u);
  // Renewed again from then on; once seated (withdrawn) the entry is deleted and not renewed.
  q.advance(13000);
  EXPECT_EQ(link.answer(integer(1))[0], "PEXPIRE");
  q.withdraw("qa");
  EXPECT_EQ(link.answer(integer(1)), (std::vector<std::string>{"DEL", "qv:qentry:qa"}));
  // Many renewals later nothing is sent, so the withdrawn entry is forgotten here as well as
  // deleted in Redis.
  q.advance(20000);
  EXPECT_TRUE(link.sent.empty());
}

TEST_F(RedisMatchQueueTest, APartnerTakenForAPlayerWhoLeftIsGivenBack) {
  ask("qb", "bob");
  link.answer(array({str("qz"), str("ws://10.0.0.2:7641"), str("ws://10.0.0.2:7641\nzoe")}));
  ASSERT_TRUE(got);
  // The partner object alone must be enough to rebuild the entry, because it belongs to another
  // node and this queue holds no record of zoe.
  q.give_back(got->partner);
  const auto back = link.answer(integer(1));
  ASSERT_EQ(back.size(), 8u);
  EXPECT_EQ(back[3], "qv:qentry:qz");
  EXPECT_EQ(back[4], "qv:queue:1.0");
  // The entry goes back under zoe's own node and name, not under those of the node returning it.
  EXPECT_EQ(back[5], "ws://10.0.0.2:7641\nzoe");
  EXPECT_EQ(back[7], "qz");
}

}  // namespace
}  // namespace qv::server::testing
