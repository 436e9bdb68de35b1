// What one client sends must not cost another: kept calls against floods, the
// server-wide budget of kept calls, the message rate, and room creations rationed
// per connection and per address. ServerCore on virtual time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core_harness.h"

namespace qv::server::testing {
namespace {

const json kTwoPlayers = {{"max_players", 2}, {"player_ttl_ms", 10000}};

/// One frame of `n` calls to the others, seq first..first+n-1.
std::string call_batch(std::uint64_t first, int n, const std::string& arg = "") {
  std::string out = "[";
  for (int i = 0; i < n; ++i) {
    if (i) out += ',';
    out += R"({"t":"call","to":"others","obj":"Dice","m":"M","seq":)" + std::to_string(first + i) + R"(,"args":[")" +
           arg + R"("]})";
  }
  return out + "]";
}

/// The highest call seq among `msgs`, 0 if none.
std::uint64_t last_call_seq(const std::vector<json>& msgs) {
  std::uint64_t seq = 0;
  for (const json& m : msgs)
    if (m.value("t", "") == "call") seq = m["seq"];
  return seq;
}

/// Alice and Bob in room "r"; the messages so far taken.
struct Pair {
  explicit Pair(Limits lim = {}) : h(lim) {
    a = h.connect("alice");
    b = h.connect("bob");
    h.create(a, "r", kTwoPlayers);
    token_b = h.join(b, "r")["token"];
    h.take(a);
  }
  CoreHarness h;
  ConnId a = 0, b = 0;
  std::string token_b;
};

// --- a burst against an honest recipient -------------------------------------

TEST(KeptCalls, ABurstAgainstARecipientThatAcksEachFrameClosesTheSenderNotTheRecipient) {
  Pair p;
  // 1,100 calls in 5 frames, within the frame and message limits; Bob's acks, one per
  // frame he got, reach the server only after the burst (they cross it on the wire).
  std::vector<std::uint64_t> acks;
  std::vector<json> seen;
  for (int f = 0; f < 5 && !p.h.client(p.a).close_code; ++f) {
    p.h.send_text(p.a, call_batch(1 + 220 * f, 220));
    const std::vector<json> got = p.h.take(p.b);
    if (last_call_seq(got)) acks.push_back(last_call_seq(got));
    seen.insert(seen.end(), got.begin(), got.end());
  }
  for (std::uint64_t seq : acks) p.h.send(p.b, json{{"t", "ack"}, {"seq", seq}});
  EXPECT_EQ(p.h.client(p.a).close_reason, "call_flood");
  EXPECT_EQ(p.h.client(p.a).close_code, 1008);
  EXPECT_FALSE(p.h.client(p.b).close_code.has_value());
  ASSERT_FALSE(acks.empty());
  EXPECT_EQ(acks.back(), 1024u) << "every call accepted before the refusal arrives, and no more";
  // Bob keeps his seat; Alice's is kept for her TTL and she may rejoin.
  const Room* room = p.h.core().room("r");
  ASSERT_NE(room, nullptr);
  ASSERT_NE(room->find(2), nullptr);
  EXPECT_TRUE(room->find(2)->active());
  const auto left = std::find_if(seen.begin(), seen.end(), [](const json& m) { return m["t"] == "left"; });
  ASSERT_NE(left, seen.end());
  EXPECT_EQ((*left)["reason"], "disconnect");
  EXPECT_EQ(room->master, 2) << "the flooder does not keep the room";
  EXPECT_EQ(p.h.core().metrics().calls_refused, 1u);
  EXPECT_NE(p.h.core().render_metrics().find("qv_closes_total{reason=\"call_flood\"} 1"), std::string::npos);
}

TEST(KeptCalls, CallsForAnInactivePlayerRefuseTheSenderAndTheSlotKeepsThemAll) {
  Limits lim;
  lim.max_kept_calls = 4;
  Pair p(lim);
  p.h.core().close(p.b, CloseReason::Dropped, p.h.now_ms);
  p.h.take(p.a);
  for (int i = 1; i <= 4; ++i) p.h.call(p.a, i, "others", "m" + std::to_string(i));
  EXPECT_FALSE(p.h.client(p.a).close_code.has_value());
  p.h.call(p.a, 5, "others", "m5");
  EXPECT_EQ(p.h.client(p.a).close_reason, "call_flood");
  // Bob comes back within the TTL and finds the four calls, in order.
  const ConnId b2 = p.h.connect("bob");
  p.h.send(b2, json{{"t", "rejoin"}, {"room", "r"}, {"token", p.token_b}});
  const std::vector<json> got = p.h.take(b2);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0]["t"], "joined");
  EXPECT_EQ(methods(got), (std::vector<std::string>{"m1", "m2", "m3", "m4"}));
}

TEST(KeptCalls, ARecipientBehindOnItsAcksIsClosedAndTheSenderGoesOn) {
  Limits lim;
  lim.max_kept_calls = 4;
  Pair p(lim);
  for (int i = 1; i <= 4; ++i) p.h.call(p.a, i, "others", "m");
  p.h.send(p.b, json{{"t", "ack"}, {"seq", 2}});
  p.h.advance(lim.ack_grace_ms - 1);
  for (int i = 5; i <= 7; ++i) p.h.call(p.a, i, "others", "m");
  EXPECT_FALSE(p.h.client(p.b).close_code.has_value()) << "within the grace it is the sender's fault";
  EXPECT_EQ(p.h.client(p.a).close_reason, "call_flood");

  Pair q(lim);
  for (int i = 1; i <= 4; ++i) q.h.call(q.a, i, "others", "m");
  q.h.advance(lim.ack_grace_ms);
  q.h.call(q.a, 5, "others", "m");
  EXPECT_EQ(q.h.client(q.b).close_reason, "ack_overflow");
  EXPECT_EQ(q.h.only(q.a, "left")["reason"], "kept_calls");
  EXPECT_FALSE(q.h.client(q.a).close_code.has_value());
  EXPECT_EQ(q.h.core().room("r")->slots.size(), 1u);
}

TEST(KeptCalls, ARejoiningRecipientHasItsGraceFromTheResend) {
  Limits lim;
  lim.max_kept_calls = 4;
  Pair p(lim);
  for (int i = 1; i <= 3; ++i) p.h.call(p.a, i, "others", "m");
  p.h.core().close(p.b, CloseReason::Dropped, p.h.now_ms);
  p.h.advance(lim.ack_grace_ms + 1000);  // within the TTL
  const ConnId b2 = p.h.connect("bob");
  p.h.send(b2, json{{"t", "rejoin"}, {"room", "r"}, {"token", p.token_b}});
  p.h.take(b2);
  p.h.call(p.a, 4, "others", "m");
  p.h.call(p.a, 5, "others", "m");
  EXPECT_FALSE(p.h.client(b2).close_code.has_value());
  EXPECT_EQ(p.h.client(p.a).close_reason, "call_flood");
}

// --- the server-wide budget of kept calls -------------------------------------

TEST(KeptCalls, OverTheServerWideBudgetTheOldestAbandonedSlotsGoFirst) {
  Limits lim;
  const std::string arg(900, 'x');  // about 1 KB a kept call
  lim.max_total_kept_bytes = 10 * 1024;
  CoreHarness h(lim);
  // Rooms r0..r2: their second player dropped at 1 s intervals, each holding 3 kept calls.
  std::vector<ConnId> hosts;
  for (int r = 0; r < 3; ++r) {
    const std::string name = "r" + std::to_string(r);
    const ConnId host = h.connect("host" + std::to_string(r));
    const ConnId guest = h.connect("guest" + std::to_string(r));
    h.create(host, name, kTwoPlayers);
    h.join(guest, name);
    h.core().close(guest, CloseReason::Dropped, h.now_ms);
    h.send_text(host, call_batch(1, 3, arg));
    h.take(host);
    hosts.push_back(host);
    h.advance(1000);
  }
  EXPECT_EQ(h.core().metrics().kept_calls, 9u);
  // Three more calls elsewhere pass the budget: r0's abandoned slot is freed, then r1's only if needed.
  h.send_text(hosts[2], call_batch(4, 2, arg));
  EXPECT_EQ(h.only(hosts[0], "left")["reason"], "kept_calls");
  EXPECT_TRUE(h.take_type(hosts[1], "left").empty());
  EXPECT_EQ(h.core().room("r1")->slots.size(), 2u);
  EXPECT_EQ(h.core().metrics().slots_shed, 1u);
  EXPECT_LE(h.core().metrics().kept_bytes, lim.max_total_kept_bytes);
  EXPECT_FALSE(h.client(hosts[2]).close_code.has_value());

  // With nothing abandoned left to free, the sender is refused and nothing is kept.
  Limits tight;
  tight.max_total_kept_bytes = 2 * 1024;
  Pair p(tight);
  p.h.send_text(p.a, call_batch(1, 3, arg));
  EXPECT_EQ(p.h.client(p.a).close_reason, "server_full");
  EXPECT_LE(p.h.core().metrics().kept_bytes, tight.max_total_kept_bytes);
  EXPECT_FALSE(p.h.client(p.b).close_code.has_value());
  EXPECT_NE(p.h.core().render_metrics().find("\nqv_kept_bytes "), std::string::npos);
}

TEST(KeptCalls, AcksAndFreedSlotsGiveTheirBytesBackToTheBudget) {
  Pair p;
  p.h.send_text(p.a, call_batch(1, 10));
  EXPECT_EQ(p.h.core().metrics().kept_calls, 10u);
  p.h.send(p.b, json{{"t", "ack"}, {"seq", 4}});
  EXPECT_EQ(p.h.core().metrics().kept_calls, 6u);
  p.h.send(p.b, json{{"t", "leave"}});
  EXPECT_EQ(p.h.core().metrics().kept_calls, 0u);
  EXPECT_EQ(p.h.core().metrics().kept_bytes, 0u);
}

// --- the message rate ----------------------------------------------------------

TEST(MessageRate, TheDefaultTakesARejoinsResendButNotASustainedFlood) {
  Pair p;
  // A rejoin re-sends everything above joined.ack in one go: 1,500 calls in a few frames.
  for (int f = 0; f < 5; ++f) {
    p.h.send_text(p.a, call_batch(1 + 300 * f, 300));
    p.h.send(p.b, json{{"t", "ack"}, {"seq", last_call_seq(p.h.take(p.b))}});
  }
  EXPECT_FALSE(p.h.client(p.a).close_code.has_value());
  // A game sends about 20 calls a roll; a client sending 1,000 a second for ten seconds is not a game.
  std::uint64_t seq = 1500;
  for (int tick = 0; tick < 100 && !p.h.client(p.a).close_code; ++tick) {
    p.h.advance(100);
    p.h.send_text(p.a, call_batch(seq + 1, 100));
    seq += 100;
    p.h.send(p.b, json{{"t", "ack"}, {"seq", last_call_seq(p.h.take(p.b))}});
  }
  EXPECT_EQ(p.h.client(p.a).close_reason, "rate_limit");
  EXPECT_FALSE(p.h.client(p.b).close_code.has_value());
}

// --- room creations ------------------------------------------------------------

/// Creates room `name` and leaves it inactive (the slot and the room stay for the TTL).
std::string create_and_abandon(CoreHarness& h, ConnId id, const std::string& name) {
  h.send(id, json{{"t", "create"}, {"room", name}, {"options", {{"player_ttl_ms", 300000}}}});
  std::string outcome = "none";
  for (const json& m : h.take(id)) {
    if (m["t"] == "joined") outcome = "joined";
    if (m["t"] == "create_failed") outcome = m["name"];
  }
  if (outcome == "joined") h.send(id, json{{"t", "leave"}, {"inactive", true}});
  h.take(id);
  return outcome;
}

TEST(RoomCreation, OneConnectionCannotFillTheRoomTable) {
  Limits lim;
  CoreHarness h(lim);
  const ConnId c = h.connect("c");
  const int allowed = static_cast<int>(lim.creates_per_min_per_conn);
  for (int i = 0; i < allowed; ++i) EXPECT_EQ(create_and_abandon(h, c, "c" + std::to_string(i)), "joined") << i;
  EXPECT_EQ(create_and_abandon(h, c, "over"), "too_many_requests");
  h.advance(60000 / allowed);
  EXPECT_EQ(create_and_abandon(h, c, "later"), "joined");
  EXPECT_EQ(h.core().metrics().creates_refused, 1u);
}

TEST(RoomCreation, OneAddressCannotFillTheRoomTableThroughManyConnections) {
  Limits lim;
  CoreHarness h(lim);
  const int allowed = static_cast<int>(lim.creates_per_min_per_address);
  int made = 0;
  std::string refused;
  for (int i = 0; i < allowed + 5 && refused.empty(); ++i) {
    const ConnId c = h.connect("x" + std::to_string(i), "1.0", "198.51.100.7");
    const std::string outcome = create_and_abandon(h, c, "x" + std::to_string(i));
    if (outcome == "joined")
      ++made;
    else
      refused = outcome;
    h.core().close(c, CloseReason::Dropped, h.now_ms);
  }
  EXPECT_EQ(made, allowed);
  EXPECT_EQ(refused, "too_many_requests");
  // Another address, and the honest creates of the same one a while later, are served.
  const ConnId other = h.connect("honest", "1.0", "203.0.113.9");
  EXPECT_EQ(create_and_abandon(h, other, "honest"), "joined");
  h.advance(10000);
  const ConnId again = h.connect("again", "1.0", "198.51.100.7");
  EXPECT_EQ(create_and_abandon(h, again, "again"), "joined");
}

}  // namespace
}  // namespace qv::server::testing
