// The room directory in Redis over a scripted link (each command answered by the
// test), and the room core's answers when the directory says "elsewhere" or
// "unavailable": redirects with seats, refusals, and rooms that go on.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core_harness.h"
#include "server/rooms/redis_directory.h"

namespace qv::server::testing {
namespace {

/// Records every command; the test answers them in order.
class ScriptedLink final : public RedisLink {
 public:
  bool up = true;
  struct Sent {
    std::vector<std::string> argv;
    std::function<void(const RedisReply&)> done;
  };
  std::deque<Sent> sent;

  bool connected() const override { return up; }
  void command(std::vector<std::string> argv, std::function<void(const RedisReply&)> done) override {
    sent.push_back({std::move(argv), std::move(done)});
  }
  /// Answers the oldest command; returns its argv.
  std::vector<std::string> answer(RedisReply reply) {
    Sent s = std::move(sent.front());
    sent.pop_front();
    s.done(reply);
    return s.argv;
  }
};

RedisReply str(std::string text) { return {RedisReply::Kind::String, std::move(text), 0}; }
RedisReply integer(long long n) { return {RedisReply::Kind::Integer, {}, n}; }
RedisReply nil() { return {RedisReply::Kind::Nil, {}, 0}; }
RedisReply error(std::string text) { return {RedisReply::Kind::Error, std::move(text), 0}; }

class RedisDirectoryTest : public ::testing::Test {
 protected:
  RedisDirectoryTest()
      : dir(link, {"ws://10.0.0.1:7641", 3000, 10000, "qv:"}, [this](const std::string& l) { log.push_back(l); }) {
    dir.advance(0);  // the timer has seen the link up: claims are taken
  }
  /// The answer when it came at once; a later one lands in `last_claim`.
  std::optional<RoomDirectory::Claim> claim(const std::string& name) {
    last_claim.reset();
    dir.claim(name, [this](RoomDirectory::Claim c) { last_claim = c; });
    return last_claim;
  }
  std::optional<RoomDirectory::Claim> last_claim;
  ScriptedLink link;
  std::vector<std::string> log;
  RedisDirectory dir;
};

TEST_F(RedisDirectoryTest, AClaimIsOneAtomicSetWithALeaseAndItsAnswerDecides) {
  auto c = [&](RedisReply reply) {
    std::optional<RoomDirectory::Claim> got;
    dir.claim("4711", [&got](RoomDirectory::Claim x) { got = x; });
    EXPECT_FALSE(got) << "answered before Redis did";
    const auto argv = link.answer(reply);
    EXPECT_EQ(argv, (std::vector<std::string>{"SET", "qv:room:4711", dir.owner(), "NX", "PX", "3000"}));
    return got;
  };
  EXPECT_EQ(c(nil()), RoomDirectory::Claim::Exists);
  EXPECT_EQ(c(error("READONLY")), RoomDirectory::Claim::Unavailable);
  EXPECT_EQ(c(RedisReply{}), RoomDirectory::Claim::Unavailable);  // the link dropped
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
  ASSERT_EQ(claim("4711"), std::nullopt);
  link.answer(str("OK"));
  dir.advance(500);
  EXPECT_TRUE(link.sent.empty()) << "not due yet";
  dir.advance(1000);
  ASSERT_EQ(link.sent.size(), 1u);
  const auto renew = link.answer(integer(1));
  EXPECT_EQ(renew[0], "EVAL");
  EXPECT_EQ(renew[3], "qv:room:4711");
  EXPECT_EQ(renew[4], dir.owner());
  EXPECT_EQ(renew[5], "3000");
  EXPECT_EQ(dir.metrics().lease_renewals, 1u);

  // Redis goes away: nothing is sent; it returns (empty): the lease is renewed at once,
  // taken again, and no new code is claimed for one lease.
  link.up = false;
  dir.advance(2000);
  dir.advance(2500);
  EXPECT_TRUE(link.sent.empty());
  link.up = true;
  dir.advance(2600);
  ASSERT_EQ(link.sent.size(), 1u);
  link.answer(integer(2));
  EXPECT_EQ(dir.metrics().lease_reclaims, 1u);
  EXPECT_EQ(claim("4712"), RoomDirectory::Claim::Unavailable);
  EXPECT_NE(dir.render_metrics().find("qv_directory_up 0"), std::string::npos);
  dir.advance(2600 + 3000);
  link.sent.clear();
  EXPECT_EQ(claim("4712"), std::nullopt) << "sent to Redis after the settling lease";
  EXPECT_EQ(link.sent.size(), 1u);
}

TEST_F(RedisDirectoryTest, ACodeAnotherNodeTookIsReportedLostOnce) {
  claim("4711");
  link.answer(str("OK"));
  for (std::int64_t t : {1000, 2000, 3000}) {
    dir.advance(t);
    link.answer(integer(0));
  }
  EXPECT_EQ(dir.metrics().leases_lost, 1u);
  int lines = 0;
  for (const auto& l : log) lines += l.find("registered by another node") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST_F(RedisDirectoryTest, ReleaseDeletesOnlyOurOwnCodeAndStopsItsRenewal) {
  claim("4711");
  link.answer(str("OK"));
  dir.release("4711");
  const auto del = link.answer(integer(1));
  EXPECT_EQ(del[0], "EVAL");
  EXPECT_NE(del[1].find("DEL"), std::string::npos);
  EXPECT_EQ(del[3], "qv:room:4711");
  EXPECT_EQ(del[4], dir.owner()) << "compared before the delete";
  dir.release("4711");  // twice: nothing more
  dir.advance(5000);
  EXPECT_TRUE(link.sent.empty()) << "a released code is not renewed";
}

TEST_F(RedisDirectoryTest, ASeatIsForOneUserInOneRoomAndTakenOnce) {
  std::optional<std::string> seat;
  dir.reserve_seat("4711", "bob", [&seat](std::optional<std::string> s) { seat = s; });
  const auto set = link.answer(str("OK"));
  ASSERT_TRUE(seat);
  EXPECT_EQ(seat->size(), 32u);
  EXPECT_EQ(set, (std::vector<std::string>{"SET", "qv:seat:" + *seat, "4711\nbob", "PX", "10000"}));
  struct Case {
    RedisReply stored;
    std::string user;
    RoomDirectory::Seat want;
  };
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
    EXPECT_EQ(link.answer(k.stored), (std::vector<std::string>{"GETDEL", "qv:seat:" + *seat}));
    EXPECT_EQ(got, k.want) << k.user << " " << k.stored.text;
  }
}

// --- the core's answers ---------------------------------------------------------

/// A directory whose answers the test sets: every code is elsewhere, or nothing answers.
class FixedDirectory final : public RoomDirectory {
 public:
  Lookup where = Lookup::Elsewhere;
  Claim claims = Claim::Claimed;
  Seat seats = Seat::Valid;
  std::vector<std::string> seats_for;  ///< "room user" of each reserved seat
  void claim(std::string_view, std::function<void(Claim)> done) override { done(claims); }
  void lookup(std::string_view, std::function<void(Lookup)> done) override { done(where); }
  void locate(std::string_view, std::function<void(Location)> done) override {
    done(Location{where, where == Lookup::Elsewhere ? "wss://node2:7641" : ""});
  }
  void release(std::string_view) override {}
  void reserve_seat(std::string_view room, std::string_view user,
                    std::function<void(std::optional<std::string>)> done) override {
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
  EXPECT_EQ(
      r,
      (json{{"t", "redirect"}, {"room", "4711"}, {"op", "join"}, {"address", "wss://node2:7641"}, {"seat", "seat-1"}}));
  EXPECT_EQ(dir.seats_for, std::vector<std::string>{"4711 bob"});
  h.send(bob, json{{"t", "rejoin"}, {"room", "4711"}, {"token", "t"}});
  EXPECT_EQ(h.only(bob, "redirect"),
            (json{{"t", "redirect"}, {"room", "4711"}, {"op", "rejoin"}, {"address", "wss://node2:7641"}}));
  // The connection is free for the next operation, and the redirects are counted.
  EXPECT_EQ(h.create(bob, "4712")["actor"], 1);
  EXPECT_NE(h.core().render_metrics().find("qv_redirects_total 2"), std::string::npos);
}

TEST(DirectoryAnswers, WithTheDirectoryAwayCreatesAndJoinsAreRefusedAndRoomsGoOn) {
  FixedDirectory dir;
  dir.where = RoomDirectory::Lookup::Here;
  CoreHarness h(Limits{}, &dir);
  const ConnId ann = h.connect("ann"), bob = h.connect("bob"), cid = h.connect("cid");
  h.create(ann, "4711", json{{"player_ttl_ms", 10000}});
  const json joined = h.join(bob, "4711");
  h.take(ann);
  dir.where = RoomDirectory::Lookup::Unavailable;
  dir.claims = RoomDirectory::Claim::Unavailable;
  h.send(cid, json{{"t", "create"}, {"room", "4712"}});
  EXPECT_EQ(h.only(cid, "create_failed")["name"], "directory_unavailable");
  h.send(cid, json{{"t", "join"}, {"room", "4711"}});
  EXPECT_EQ(h.only(cid, "join_failed")["name"], "directory_unavailable");
  h.send(cid, json{{"t", "rejoin"}, {"room", "9999"}, {"token", "t"}});
  EXPECT_EQ(h.only(cid, "rejoin_failed")["name"], "directory_unavailable");
  // The running room relays, and a dropped player gets back in: its node holds the room.
  h.call(ann, 1, "others", "DiceRollMethod", json::array({4}));
  EXPECT_EQ(methods(h.take(bob)), std::vector<std::string>{"DiceRollMethod"});
  h.core().close(bob, CloseReason::Dropped, h.now_ms);
  const ConnId bob2 = h.connect("bob");
  h.send(bob2, json{{"t", "rejoin"}, {"room", "4711"}, {"token", joined["token"]}, {"ack", 1}});
  EXPECT_TRUE(h.only(bob2, "joined")["rejoin"]);
}

TEST(DirectoryAnswers, ARedirectedJoinNeedsItsSeat) {
  FixedDirectory dir;
  dir.where = RoomDirectory::Lookup::Here;
  CoreHarness h(Limits{}, &dir);
  const ConnId ann = h.connect("ann"), bob = h.connect("bob"), eve = h.connect("eve");
  h.create(ann, "4711");
  dir.seats = RoomDirectory::Seat::Invalid;
  h.send(eve, json{{"t", "join"}, {"room", "4711"}, {"seat", "forged"}});
  EXPECT_EQ(h.only(eve, "join_failed")["name"], "bad_seat");
  dir.seats = RoomDirectory::Seat::Unavailable;
  h.send(eve, json{{"t", "join"}, {"room", "4711"}, {"seat", "forged"}});
  EXPECT_EQ(h.only(eve, "join_failed")["name"], "directory_unavailable");
  dir.seats = RoomDirectory::Seat::Valid;
  h.send(bob, json{{"t", "join"}, {"room", "4711"}, {"seat", "seat-1"}});
  EXPECT_EQ(h.only(bob, "joined")["actor"], 2);
}

}  // namespace
}  // namespace qv::server::testing
