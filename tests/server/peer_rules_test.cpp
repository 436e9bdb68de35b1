// What one client may not do to the others (frames outside the protocol, names
// that hide what they say, user ids taken before the server hands them out), and
// what an honest client relies on: pings before the idle close, answers that say
// what happened. ServerCore on virtual time.
#include <gtest/gtest.h>

#include <set>

#include "core_harness.h"
#include "server/protocol/name_text.h"

namespace qv::server::testing {
namespace {

TEST(Frames, ABinaryFrameIsBadJsonUnreadAndTheConnectionGoesOn) {
  CoreHarness h;
  const ConnId a = h.open();
  h.core().receive(a, R"({"t":"hello","app_version":"1","user_id":"alice"})", h.now_ms, FrameKind::Binary);
  const json err = h.only(a, "error");
  EXPECT_EQ(err["name"], "bad_json") << err;
  EXPECT_NE(err["message"].get<std::string>().find("binary"), std::string::npos);
  h.send(a, json{{"t", "hello"}, {"app_version", "1"}, {"user_id", "alice"}});
  EXPECT_EQ(h.only(a, "welcome")["user_id"], "alice");
  // Inside a room too: a binary ack acknowledges nothing.
  h.create(a, "r");
  h.core().receive(a, R"({"t":"ack","seq":0})", h.now_ms, FrameKind::Binary);
  EXPECT_EQ(h.only(a, "error")["name"], "bad_json");
  EXPECT_FALSE(h.client(a).close_code.has_value());
}

TEST(Hello, AnythingElseFirstIsNoHelloWhateverIsWrongWithIt) {
  CoreHarness h;
  const ConnId a = h.open();
  for (const char* frame : {R"({"t":"teleport"})", R"({"t":"join"})", R"({"t":"call","seq":"x"})"}) {
    h.send_text(a, frame);
    EXPECT_EQ(h.only(a, "error")["name"], "no_hello") << frame;
  }
  // A broken hello says what is wrong with it; a frame that is no JSON says so.
  h.send_text(a, R"({"t":"hello"})");
  EXPECT_EQ(h.only(a, "error")["name"], "bad_message");
  h.send_text(a, "nope");
  EXPECT_EQ(h.only(a, "error")["name"], "bad_json");
}

// --- pings and the idle close --------------------------------------------------

/// Drives `h` for `total_ms` in ticks of 100 ms; the client answers each ping after `answer_ms`.
void run_answering(CoreHarness& h, ConnId id, std::int64_t total_ms, std::int64_t answer_ms) {
  std::size_t answered = 0;
  std::vector<std::int64_t> due;
  for (std::int64_t t = 0; t < total_ms && !h.client(id).close_code; t += 100) {
    h.advance(100);
    const auto& pings = h.client(id).pings;
    for (; answered < pings.size(); ++answered) due.push_back(pings[answered] + answer_ms);
    for (auto it = due.begin(); it != due.end();) {
      if (*it <= h.now_ms) {
        h.core().alive(id, h.now_ms);
        it = due.erase(it);
      } else {
        ++it;
      }
    }
  }
}

TEST(Idle, AClientThatAnswersPingsIsNeverClosedAtAnyAllowedTimeout) {
  for (const std::int64_t timeout_ms : {2000, 4000, 60000}) {
    Limits lim;
    lim.idle_timeout_ms = timeout_ms;
    CoreHarness h(lim);
    const ConnId id = h.connect("alice");
    // It answers late (half the timeout), and says nothing else for ten timeouts.
    run_answering(h, id, 10 * timeout_ms, timeout_ms / 2);
    EXPECT_FALSE(h.client(id).close_code.has_value()) << timeout_ms << " ms: " << h.client(id).close_reason;
    ASSERT_FALSE(h.client(id).pings.empty()) << timeout_ms;
    EXPECT_LE(h.client(id).pings.front() - 1000, timeout_ms / 4 + 100) << timeout_ms;
  }
}

TEST(Idle, AClientThatNeverAnswersIsPingedThenClosedAtTheTimeout) {
  Limits lim;
  lim.idle_timeout_ms = 4000;
  CoreHarness h(lim);
  const ConnId id = h.connect("alice");
  const std::int64_t start = h.now_ms;
  while (!h.client(id).close_code) h.advance(100);
  EXPECT_EQ(h.client(id).close_reason, "idle_timeout");
  EXPECT_EQ(h.now_ms - start, 4000);
  // Pinged after a quarter of the silence and again each quarter after it.
  EXPECT_EQ(h.client(id).pings, (std::vector<std::int64_t>{start + 1000, start + 2000, start + 3000}));
}

TEST(Idle, ABusyClientIsNotPinged) {
  Limits lim;
  lim.idle_timeout_ms = 4000;
  CoreHarness h(lim);
  const ConnId id = h.connect("alice");
  for (int i = 0; i < 100; ++i) {
    h.advance(500);
    h.send(id, json{{"t", "player"}, {"props", {{"n", i}}}});
  }
  EXPECT_TRUE(h.client(id).pings.empty());
  EXPECT_FALSE(h.client(id).close_code.has_value());
}

// --- identities -----------------------------------------------------------------

/// Bytes 0, 1, 2, ... in turn: the same secrets every run.
class CountingRandom final : public RandomSource {
 public:
  void fill(std::uint8_t* out, std::size_t size) override {
    for (std::size_t i = 0; i < size; ++i) out[i] = next_++;
  }

 private:
  std::uint8_t next_ = 0;
};

TEST(Identity, ServerMadeIdsAreNoneAClientCouldHaveTakenBefore) {
  CoreHarness h;
  // Clients that name themselves the way a counter would.
  for (const char* claimed : {"u1", "u2", "u3"}) h.connect(claimed);
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const ConnId a = h.open();
    h.send(a, json{{"t", "hello"}, {"app_version", "1"}});
    const std::string id = h.only(a, "welcome")["user_id"];
    ASSERT_EQ(id.size(), 25u) << id;
    EXPECT_EQ(id.front(), 'u');
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef", 1), std::string::npos) << id;
    EXPECT_TRUE(seen.insert(id).second) << id;
  }
}

TEST(Identity, TokensAndIdsComeFromTheInjectedSource) {
  CountingRandom random;
  CoreHarness h(Limits{}, nullptr, nullptr, &random);
  const ConnId a = h.open();
  h.send(a, json{{"t", "hello"}, {"app_version", "1"}});
  EXPECT_EQ(h.only(a, "welcome")["user_id"], "u000102030405060708090a0b");
  EXPECT_EQ(h.create(a, "r")["token"], "0c0d0e0f101112131415161718191a1b");
}

struct NameCase {
  const char* label;
  std::string name;
  bool safe;
  std::string shown;
};

const std::vector<NameCase>& name_cases() {
  static const std::vector<NameCase> cases = {
      {"plain", "Ann", true, "Ann"},
      {"accents_and_emoji", "Zo\xc3\xab \xf0\x9f\x8e\xb2", true, "Zo\xc3\xab \xf0\x9f\x8e\xb2"},
      {"nul", std::string("An\0n", 4), false, "Ann"},
      {"tab_newline", "A\tB\nC", false, "ABC"},
      {"del", "A\x7f", false, "A"},
      {"c1_next_line", "A\xc2\x85", false, "A"},
      {"right_to_left_override", "gpj\xe2\x80\xae.exe", false, "gpj.exe"},
      {"isolate", "\xe2\x81\xa6x\xe2\x81\xa9", false, "x"},
      {"rlm", "a\xe2\x80\x8f", false, "a"},
      {"line_separator",
       "a\xe2\x80\xa8"
       "b",
       false, "ab"},
      {"not_utf8", "a\xff", false, "a?"},
  };
  return cases;
}

TEST(Names, UnsafeCharactersAreFoundAndCleanedForShowing) {
  for (const NameCase& c : name_cases()) {
    EXPECT_EQ(safe_name(c.name), c.safe) << c.label;
    EXPECT_EQ(shown_name(c.name), c.shown) << c.label;
  }
}

TEST(Names, ANicknameWithAnUnsafeCharacterIsRefusedAndNothingChanges) {
  CoreHarness h;
  const ConnId a = h.connect("alice");
  const ConnId b = h.connect("bob");
  h.create(a, "r");
  h.join(b, "r");
  h.take(a);
  for (const NameCase& c : name_cases()) {
    if (c.label == std::string("not_utf8")) continue;  // a frame with such bytes is no JSON at all
    // In a hello and in a player message alike.
    const ConnId fresh = h.open();
    h.send(fresh, json{{"t", "hello"}, {"app_version", "1.0"}, {"nickname", c.name}});
    h.send(b, json{{"t", "player"}, {"nickname", c.name}});
    if (c.safe) {
      EXPECT_FALSE(h.only(fresh, "welcome").is_null()) << c.label;
      EXPECT_EQ(h.only(a, "player")["player"]["nickname"], c.name) << c.label;
    } else {
      EXPECT_EQ(h.only(fresh, "error")["name"], "bad_nickname") << c.label;
      EXPECT_EQ(h.only(b, "error")["name"], "bad_nickname") << c.label;
      EXPECT_TRUE(h.take_type(a, "player").empty()) << c.label;
    }
  }
  EXPECT_EQ(h.core().room("r")->find(2)->nickname, "Zo\xc3\xab \xf0\x9f\x8e\xb2");
}

// --- answers that say what happened --------------------------------------------

TEST(Answers, ASeatForARoomThatIsNotHereIsNoSuchRoom) {
  // The in-memory directory (a node without Redis) knows no seat.
  CoreHarness h;
  const ConnId a = h.connect("alice");
  h.create(a, "here");
  const ConnId b = h.connect("bob");
  h.send(b, json{{"t", "join"}, {"room", "gone"}, {"seat", "0123456789abcdef"}});
  EXPECT_EQ(h.only(b, "join_failed")["name"], "no_such_room");
  h.send(b, json{{"t", "join"}, {"room", "here"}, {"seat", "0123456789abcdef"}});
  EXPECT_EQ(h.only(b, "join_failed")["name"], "bad_seat");
}

TEST(Answers, ARejoinIntoARoomWithNobodyActiveNamesTheMasterItHasThen) {
  CoreHarness h;
  const ConnId a = h.connect("alice");
  const ConnId b = h.connect("bob");
  const std::string token_a = h.create(a, "r", {{"player_ttl_ms", 10000}})["token"];
  h.join(b, "r");
  h.send(a, json{{"t", "leave"}, {"inactive", true}});  // the master goes: bob is master
  h.send(b, json{{"t", "leave"}, {"inactive", true}});  // nobody active: the role stays with bob
  ASSERT_EQ(h.core().room("r")->master, 2);
  const ConnId a2 = h.connect("alice");
  h.send(a2, json{{"t", "rejoin"}, {"room", "r"}, {"token", token_a}});
  const auto msgs = h.take(a2);
  ASSERT_FALSE(msgs.empty());
  EXPECT_EQ(msgs.front()["t"], "joined");
  EXPECT_EQ(msgs.front()["master"], 1) << msgs.front();
  EXPECT_EQ(h.core().room("r")->master, 1);
  // Nothing after it says otherwise.
  for (const json& m : msgs)
    if (m["t"] == "master") {
      EXPECT_EQ(m["actor"], 1);
    }
}

TEST(Tokens, AClientChosenTokenIsTheSlotsUnlessAnotherSlotHoldsIt) {
  CoreHarness h;
  const std::string chosen = "0123456789abcdef0123456789abcdef";
  const ConnId a = h.connect("alice");
  const ConnId b = h.connect("bob");
  const ConnId c = h.connect("carol");
  h.send(a, json{{"t", "create"}, {"room", "r"}, {"options", {{"player_ttl_ms", 10000}}}, {"token", chosen}});
  EXPECT_EQ(h.only(a, "joined")["token"], chosen);
  // A second client naming the same token (knowing it, or guessing) gets one of the server's.
  h.send(b, json{{"t", "join"}, {"room", "r"}, {"token", chosen}});
  const std::string bobs = h.only(b, "joined")["token"];
  EXPECT_NE(bobs, chosen);
  EXPECT_EQ(bobs.size(), 32u);
  // The token still takes back alice's slot alone.
  h.send(a, json{{"t", "leave"}, {"inactive", true}});
  h.send(c, json{{"t", "rejoin"}, {"room", "r"}, {"token", chosen}});
  const json back = h.only(c, "joined");
  EXPECT_EQ(back["actor"], 1);
  EXPECT_EQ(back["rejoin"], true);
}

class DirectoryAway final : public RoomDirectory {
 public:
  void claim(std::string_view, std::function<void(Claim)> done) override { done(Claim::Unavailable); }
  void lookup(std::string_view, std::function<void(Lookup)> done) override { done(Lookup::Unavailable); }
  void release(std::string_view) override {}
  bool ready() const override { return false; }
};

TEST(Answers, TheCoreIsReadyOnlyWhileItsDirectoryIs) {
  EXPECT_TRUE(CoreHarness().core().ready());
  DirectoryAway away;
  EXPECT_FALSE(CoreHarness(Limits{}, &away).core().ready());
}

}  // namespace
}  // namespace qv::server::testing
