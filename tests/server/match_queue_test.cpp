// The quick-match queue in the room core, on virtual time: pairing in arrival
// order, the seated room, refusals, leaving and dropping while waiting, the
// metrics, and a queue that answers later (as a shared one does).
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core_harness.h"

namespace qv::server::testing {
namespace {

// Sends queue, unqueue, create and join messages through the room core and checks what each player
// receives. With the core's own queue a player waits in a hidden room until a second one of the
// same version arrives, and both are then seated there. LaterQueue replaces that queue in the last
// tests: it records each question and answers when told, which covers partners on another node,
// players who leave before the answer and an unreachable queue. Waiting times are exact because
// the clock moves by advance().
json queue_msg(std::int64_t ttl_ms = 10000) {
  return json{{"t", "queue"}, {"options", {{"max_players", 2}, {"player_ttl_ms", ttl_ms}}}};
}

// Keeps the types in order, so a comparison also catches extra, missing or swapped messages.
std::vector<std::string> types(const std::vector<json>& msgs) {
  std::vector<std::string> out;
  for (const json& m : msgs) out.push_back(m.value("t", ""));
  return out;
}

TEST(MatchQueue, TheFirstWaitsThenBothAreSeatedTheFirstAsMasterAloneThenEntered) {
  CoreHarness h;
  const ConnId ann = h.connect("ann");
  const ConnId bob = h.connect("bob");
  h.send(ann, queue_msg(7000));
  EXPECT_EQ(types(h.take(ann)), (std::vector<std::string>{"queued"}));
  h.advance(1500);
  h.send(bob, queue_msg());
  const auto to_ann = h.take(ann);
  const auto to_bob = h.take(bob);
  // Ann's joined lists her alone and Bob follows as entered, so her client sees the same sequence
  // as in a room she had created. Bob's joined already lists both.
  ASSERT_EQ(types(to_ann), (std::vector<std::string>{"joined", "entered"}));
  ASSERT_EQ(types(to_bob), (std::vector<std::string>{"joined"}));
  const json& a = to_ann[0];
  EXPECT_EQ(a["players"].size(), 1u) << "the master is alone in its joined";
  EXPECT_EQ(a["master"], a["actor"]);
  EXPECT_EQ(a["max_players"], 2);
  EXPECT_EQ(a["player_ttl_ms"], 7000) << "the waiting player's room, with its options";
  // Closed and not visible, so the two seats stay with the pair the queue made.
  EXPECT_FALSE(a["open"]);
  EXPECT_FALSE(a["visible"]);
  EXPECT_EQ(to_ann[1]["player"]["user_id"], "bob");
  const json& b = to_bob[0];
  EXPECT_EQ(b["room"], a["room"]);
  EXPECT_EQ(b["players"].size(), 2u);
  EXPECT_EQ(b["master"], a["actor"]);
  EXPECT_NE(b["actor"], a["actor"]);
  // The room is a room like any other: calls go across, and a leave is seen.
  h.call(bob, 1, "others", "DiceRollMethod", json::array({4}));
  EXPECT_EQ(methods(h.take(ann)), (std::vector<std::string>{"DiceRollMethod"}));
  h.send(ann, json{{"t", "leave"}});
  EXPECT_EQ(h.only(bob, "left")["reason"], "leave");
}

TEST(MatchQueue, PairsInArrivalOrderAndOnlyTheSameAppVersion) {
  CoreHarness h;
  const ConnId a = h.connect("a");
  const ConnId old = h.connect("old", "0.9");
  const ConnId b = h.connect("b");
  const ConnId c = h.connect("c");
  const ConnId d = h.connect("d");
  // "old" arrives between a and b but has another version, so b passes over it and meets a. Then c
  // and d pair up, although "old" has waited longer than either.
  for (ConnId id : {a, old, b, c, d}) {
    h.send(id, queue_msg());
    h.advance(10);
  }
  // Gives an empty string if no joined message came, so an unpaired player can be compared like
  // the others.
  auto room_of = [&](ConnId id) {
    json j = h.only(id, "joined");
    return j.is_null() ? std::string() : j["room"].get<std::string>();
  };
  const std::string ra = room_of(a), rb = room_of(b), rc = room_of(c), rd = room_of(d);
  EXPECT_FALSE(ra.empty());
  EXPECT_EQ(ra, rb);
  EXPECT_FALSE(rc.empty());
  EXPECT_EQ(rc, rd);
  EXPECT_NE(ra, rc);
  EXPECT_EQ(room_of(old), "") << "no partner of its version yet";
  // Five players queued and four were seated, which leaves one waiting and counts two pairings.
  EXPECT_EQ(h.core().metrics().queue_waiting, 1u);
  EXPECT_EQ(h.core().metrics().pairings, 2u);
  const ConnId old2 = h.connect("old2", "0.9");
  h.send(old2, queue_msg());
  const std::string r_old2 = room_of(old2);
  EXPECT_FALSE(r_old2.empty());
  EXPECT_EQ(room_of(old), r_old2) << "the older version waited for its own kind";
}

TEST(MatchQueue, RefusalsAreNamed) {
  CoreHarness h;
  const ConnId in_room = h.connect("r");
  h.create(in_room, "room1");
  // A refused queue request comes back as queue_failed. A connection without hello and an unqueue
  // without a wait get a plain error instead.
  h.send(in_room, queue_msg());
  EXPECT_EQ(h.only(in_room, "queue_failed")["name"], "in_room");

  const ConnId no_hello = h.open();
  h.send(no_hello, queue_msg());
  EXPECT_EQ(h.only(no_hello, "error")["name"], "no_hello");

  const ConnId twice = h.connect("t");
  h.send(twice, queue_msg());
  // Clears the first queued answer before the second request is made.
  h.take(twice);
  h.send(twice, queue_msg());
  EXPECT_EQ(h.only(twice, "queue_failed")["name"], "already_queued");
  // Waiting, it may neither create nor join a room.
  h.send(twice, json{{"t", "create"}, {"room", "x1"}});
  EXPECT_EQ(h.only(twice, "create_failed")["name"], "busy");
  h.send(twice, json{{"t", "join"}, {"room", "room1"}});
  EXPECT_EQ(h.only(twice, "join_failed")["name"], "busy");

  const ConnId stranger = h.connect("s");
  h.send(stranger, json{{"t", "unqueue"}});
  EXPECT_EQ(h.only(stranger, "error")["name"], "not_queued");
  h.send(stranger, json{{"t", "queue"}, {"options", {{"player_ttl_ms", -1}}}});
  EXPECT_EQ(h.only(stranger, "queue_failed")["name"], "bad_options");
}

TEST(MatchQueue, EachWaitIsRationedAsARoomCreation) {
  Limits limits;
  limits.creates_per_min_per_conn = 3;
  CoreHarness h(limits);
  const ConnId churn = h.connect("churn", "1.0", "203.0.113.9");
  // Each queue message uses up one creation, and unqueue does not give it back, so three rounds
  // exhaust the limit of 3.
  for (int i = 0; i < 3; ++i) {
    h.send(churn, queue_msg());
    h.send(churn, json{{"t", "unqueue"}});
  }
  h.take(churn);
  h.send(churn, queue_msg());
  EXPECT_EQ(h.only(churn, "queue_failed")["name"], "too_many_requests");
  h.send(churn, json{{"t", "create"}, {"room", "r1"}});
  EXPECT_EQ(h.only(churn, "create_failed")["name"], "too_many_requests") << "one ration for both";
  // Each unqueue removed its hidden room, and neither refused request left one behind.
  EXPECT_EQ(h.core().metrics().rooms, 0u);
  h.advance(30000);  // 3 a minute: one and a half back
  h.send(churn, queue_msg());
  EXPECT_FALSE(h.only(churn, "queued").is_null()) << "the ration refills";
}

TEST(MatchQueue, APlayerWhoLeavesOrDropsWhileWaitingIsNotPairedAndItsRoomGoes) {
  // Leaving by message and losing the connection must have the same effect on the queue; the
  // unqueued player can also be asked afterwards.
  for (bool drop : {false, true}) {
    SCOPED_TRACE(drop ? "drop" : "unqueue");
    CoreHarness h;
    const ConnId ann = h.connect("ann");
    h.send(ann, queue_msg());
    EXPECT_EQ(h.core().metrics().rooms, 1u) << "the hidden room of the waiting player";
    if (drop) {
      h.core().close(ann, CloseReason::Dropped, h.now_ms);
    } else {
      h.send(ann, json{{"t", "unqueue"}});
      EXPECT_EQ(types(h.take(ann)), (std::vector<std::string>{"queued", "unqueued"}));
    }
    // No time has passed, so the room goes at once even though its player_ttl_ms is 10000.
    EXPECT_EQ(h.core().metrics().rooms, 0u);
    EXPECT_EQ(h.core().metrics().queue_waiting, 0u);
    const ConnId bob = h.connect("bob");
    h.send(bob, queue_msg());
    // Queued and not joined: Bob must not be paired with the entry of someone who has gone.
    EXPECT_EQ(types(h.take(bob)), (std::vector<std::string>{"queued"}));
    if (!drop) {
      // Out of the queue, the player may queue again (and now meets bob) or create.
      h.send(ann, queue_msg());
      EXPECT_FALSE(h.only(ann, "joined").is_null());
    }
  }
}

TEST(MatchQueue, MetricsCountWaitingPairingsAndWaitTime) {
  CoreHarness h;
  const ConnId a = h.connect("a");
  const ConnId b = h.connect("b");
  h.send(a, queue_msg());
  EXPECT_EQ(h.core().metrics().queue_waiting, 1u);
  h.advance(3000);
  h.send(b, queue_msg());
  const CoreMetrics& m = h.core().metrics();
  EXPECT_EQ(m.queue_waiting, 0u);
  EXPECT_EQ(m.pairings, 1u);
  // Both players count as a wait, including the second, who was seated at once. The average from
  // these two metrics is therefore 3000 / 2 = 1500 ms.
  EXPECT_EQ(m.queue_waits, 2u);
  EXPECT_EQ(m.queue_wait_ms, 3000u) << "3 s for the first, none for the second";
  const std::string text = h.core().render_metrics();
  EXPECT_NE(text.find("qv_queue_waiting 0"), std::string::npos);
  EXPECT_NE(text.find("qv_pairings_total 1"), std::string::npos);
  EXPECT_NE(text.find("qv_queue_wait_ms_total 3000"), std::string::npos);
}

/// A queue that answers when the test says, as a shared one does.
class LaterQueue final : public MatchQueue {
 public:
  // One open question: a copy of the entry and the callback that takes the answer.
  struct Asked {
    Entry mine;
    std::function<void(Outcome, Partner)> done;
  };
  std::deque<Asked> asked;
  // These two lists record what the core undoes, so a test can check that a late answer was
  // cleaned up.
  std::vector<std::string> withdrawn;
  std::vector<std::string> given_back;
  void pair_or_wait(const Entry& mine, std::function<void(Outcome, Partner)> done) override {
    asked.push_back({mine, std::move(done)});
  }
  void withdraw(std::string_view room) override { withdrawn.emplace_back(room); }
  void give_back(const Partner& partner) override { given_back.push_back(partner.room); }
  // Answers the oldest question, so there must be one. It is taken off the queue before the
  // callback runs, which leaves the queue consistent if the core asks again from inside it.
  void answer(Outcome outcome, Partner partner = {}) {
    Asked a = std::move(asked.front());
    asked.pop_front();
    a.done(outcome, std::move(partner));
  }
};

TEST(MatchQueue, APartnerOnAnotherNodeIsReachedByARedirectWithASeat) {
  LaterQueue q;
  CoreHarness h({}, nullptr, nullptr, nullptr, &q);
  const ConnId bob = h.connect("bob");
  h.send(bob, queue_msg());
  EXPECT_TRUE(h.take(bob).empty()) << "nothing until the queue answers";
  ASSERT_EQ(q.asked.size(), 1u);
  EXPECT_EQ(q.asked[0].mine.user_id, "bob");
  // Bob has had no queued message yet but already counts as waiting, so he cannot create a room in
  // the meantime.
  h.send(bob, json{{"t", "create"}, {"room", "x1"}});
  EXPECT_EQ(h.only(bob, "create_failed")["name"], "busy");
  h.advance(200);
  // The partner's room, address and seat must reach Bob unchanged in the redirect, since the other
  // node will see them in his join.
  q.answer(MatchQueue::Outcome::Paired, {"qroom", "ws://10.0.0.2:7641", "s3at", "e"});
  const json r = h.only(bob, "redirect");
  EXPECT_EQ(r["op"], "join");
  EXPECT_EQ(r["room"], "qroom");
  EXPECT_EQ(r["address"], "ws://10.0.0.2:7641");
  EXPECT_EQ(r["seat"], "s3at");
  EXPECT_EQ(h.core().metrics().queue_waiting, 0u);
  // The 200 ms spent waiting for the queue's answer count as waiting time.
  EXPECT_EQ(h.core().metrics().queue_wait_ms, 200u);
  EXPECT_EQ(h.core().metrics().rooms, 0u) << "its own hidden room is not needed";
}

TEST(MatchQueue, ALateAnswerForAPlayerWhoLeftIsUndone) {
  LaterQueue q;
  CoreHarness h({}, nullptr, nullptr, nullptr, &q);
  const ConnId ann = h.connect("ann");
  const ConnId bob = h.connect("bob");
  h.send(ann, queue_msg());
  h.send(bob, queue_msg());
  h.send(ann, json{{"t", "unqueue"}});
  // The unqueue is confirmed at once, without waiting for the queue's outstanding answer.
  EXPECT_EQ(types(h.take(ann)), (std::vector<std::string>{"unqueued"}));
  h.core().close(bob, CloseReason::Dropped, h.now_ms);
  // Must be read before answer() removes Ann's question from the front; the second answer then
  // belongs to Bob.
  const std::string ann_room = q.asked[0].mine.room;
  q.answer(MatchQueue::Outcome::Waiting);
  EXPECT_EQ(q.withdrawn, (std::vector<std::string>{ann_room})) << "the entry added meanwhile is taken out";
  q.answer(MatchQueue::Outcome::Paired, {"qother", "ws://10.0.0.2:7641", "s", "e"});
  EXPECT_EQ(q.given_back, (std::vector<std::string>{"qother"})) << "the partner it took goes back to waiting";
  EXPECT_EQ(h.core().metrics().rooms, 0u);
  EXPECT_EQ(h.core().metrics().queue_waiting, 0u);
  // An unreachable queue is a named refusal; the player is out of the queue.
  h.send(ann, queue_msg());
  q.answer(MatchQueue::Outcome::Unavailable);
  EXPECT_EQ(h.only(ann, "queue_failed")["name"], "directory_unavailable");
  EXPECT_EQ(h.core().metrics().queue_waiting, 0u);
}

TEST(MatchQueue, AWaitingPlayersHiddenRoomIsNoRoomToAJoinWithoutASeat) {
  LaterQueue q;
  CoreHarness h({}, nullptr, nullptr, nullptr, &q);
  const ConnId ann = h.connect("ann");
  h.send(ann, queue_msg());
  // The room name is in no message to Ann; the test learns it from the entry handed to the queue.
  const std::string hidden = q.asked[0].mine.room;
  q.answer(MatchQueue::Outcome::Waiting);
  EXPECT_EQ(types(h.take(ann)), (std::vector<std::string>{"queued"}));
  // Without a seat (a guessed name) the hidden room is no room.
  const ConnId guess = h.connect("guess");
  h.send(guess, json{{"t", "join"}, {"room", hidden}});
  // The same name as for a room that does not exist, so the answer does not give away that someone
  // is waiting there. Ann hears nothing of the attempt.
  EXPECT_EQ(h.only(guess, "join_failed")["name"], "no_such_room");
  EXPECT_TRUE(h.take(ann).empty());
}

}  // namespace
}  // namespace qv::server::testing
