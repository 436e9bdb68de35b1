// The game services over the room core on virtual time, with the SQLite store:
// sign-in with a device secret, best scores and ranks, profiles, bad input.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core_harness.h"
#include "server/services/game_services_core.h"
#include "server/services/sqlite_score_store.h"
#include "temp_dir.h"

namespace qv::server::testing {
namespace {

// Drives the game services with JSON messages sent through the room core and checks the answers
// and what the store holds afterwards. The first fixture puts SQLite directly behind the services,
// so an answer can be read as soon as its message is sent. The second puts LaterStore in between,
// which holds each question until the test calls run(); that opens the gap in which messages pile
// up, connections close or the services are destroyed. Time moves when a test advances it, so
// several messages in a row share one instant of the rate limits.
const std::string kBoard = "quorvane_coins";
// Both secrets have an acceptable length and differ in content, so using the wrong one tests the
// credential check. A secret of bad length such as "123" is refused earlier, as bad_message.
const std::string kSecretA(64, 'a');
const std::string kSecretB(64, 'b');

// Fixture for answers that are ready at once. Its helpers send one message and read one answer,
// which works because the store calls back before send returns.
class GameServicesTest : public ::testing::Test {
 protected:
  // The log callback captures this and appends to log_, so a test can search each line the
  // services wrote. The services keep working on the store passed here, and the harness gets a
  // pointer to the services.
  GameServicesTest()
      : store_(SqliteScoreStore::open(dir_.path() / "store.sqlite", nullptr)),
        services_(*store_, GameServicesConfig{}, [this](LogLevel, std::string_view line) { log_.emplace_back(line); }),
        h_(Limits{}, nullptr, &services_) {}

  /// A connection that said hello and signed in; the answer is checked.
  ConnId signed_in(const std::string& user, const std::string& secret, const std::string& name = "Ann",
                   int avatar = 1) {
    // The hello carries "room-ann" where the sign-in carries "ann", so a row or profile found
    // under "ann" comes from the sign-in and not from the hello.
    const ConnId c = h_.connect("room-" + user);
    const json answer = sign_in(c, user, secret, name, avatar);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot stand
    // in a function that returns one. After a failed sign-in the test therefore goes on with a
    // connection that is not signed in.
    EXPECT_EQ(answer["t"], "signed_in") << answer;
    return c;
  }
  // Returns the answer unchecked, so tests that expect a refusal use this one and the others use
  // signed_in().
  json sign_in(ConnId c, const std::string& user, const std::string& secret, const std::string& name = "Ann",
               int avatar = 1) {
    return ask(c, json{{"t", "sign_in"}, {"user_id", user}, {"secret", secret}, {"name", name}, {"avatar", avatar}});
  }
  /// Sends one message and returns the one answer.
  json ask(ConnId c, const json& msg) {
    // Expects exactly one message for the connection, so anything sent to it earlier must have
    // been taken before. If nothing came, a null json is returned and the last element of an empty
    // vector is never read.
    h_.send(c, msg);
    auto got = h_.take(c);
    EXPECT_EQ(got.size(), 1u) << msg;
    return got.empty() ? json() : got.back();
  }
  // The keys of extra are merged last and replace equal ones. A test can add a name, an avatar or
  // a user_id the message does not normally carry.
  json report(ConnId c, json score, json extra = json::object()) {
    json m = {{"t", "report_score"}, {"board", kBoard}, {"score", score}};
    m.update(extra);
    return ask(c, m);
  }
  json load(ConnId c, int count = 3) { return ask(c, json{{"t", "load_scores"}, {"board", kBoard}, {"count", count}}); }

  // Declaration order is construction order: the directory must exist before the store opens its
  // file in it, log_ before the services that write to it, and the services before the harness
  // that points to them. Destruction runs in reverse, so no member outlives what it refers to.
  // Keep this order when adding members.
  TempDir dir_;
  std::vector<std::string> log_;
  std::unique_ptr<SqliteScoreStore> store_;
  GameServicesCore services_;
  CoreHarness h_;
};

TEST_F(GameServicesTest, TwoPlayersSeeEachOtherOrderedByTheirBest) {
  const ConnId ann = signed_in("ann-device", kSecretA, "Ann", 3);
  const ConnId bob = signed_in("bob-device", kSecretB, "Bob", 7);
  // Zero is a valid score and puts the player on the board, unlike -1 in the bad input cases.
  EXPECT_EQ(report(ann, 0)["best"], 0);
  EXPECT_EQ(report(bob, 0)["best"], 0);
  EXPECT_EQ(report(ann, 5200)["best"], 5200);
  EXPECT_EQ(report(bob, 6100)["best"], 6100);
  EXPECT_EQ(report(bob, 0)["best"], 6100);  // a later 0 keeps the best

  // Ranks count from 1 at the highest score: 6100 gives Bob rank 1 and 5200 gives Ann rank 2. The
  // separate player row is the asker's own, here the same as the second row.
  const json page = load(ann);
  ASSERT_EQ(page["t"], "scores") << page;
  ASSERT_EQ(page["rows"].size(), 2u);
  EXPECT_EQ(page["rows"][0], (json{{"user_id", "bob-device"}, {"rank", 1}, {"score", 6100}}));
  EXPECT_EQ(page["rows"][1], (json{{"user_id", "ann-device"}, {"rank", 2}, {"score", 5200}}));
  EXPECT_EQ(page["player"], (json{{"user_id", "ann-device"}, {"rank", 2}, {"score", 5200}}));

  // An id without a profile is left out of the answer and causes no error. The two known users
  // come back in the order asked, and since json arrays compare by position, a different order
  // would fail.
  const json users = ask(ann, json{{"t", "load_users"}, {"user_ids", {"bob-device", "nobody", "ann-device"}}});
  ASSERT_EQ(users["t"], "users");
  EXPECT_EQ(users["users"], (json{{{"user_id", "bob-device"}, {"name", "Bob"}, {"avatar", 7}},
                                  {{"user_id", "ann-device"}, {"name", "Ann"}, {"avatar", 3}}}));

  // Ann's higher balance reaches Bob's next load.
  report(ann, 9000);
  // 9000 now beats Bob's 6100, so the order turns round and Bob's own row falls to rank 2 although
  // he reported nothing new.
  EXPECT_EQ(load(bob)["rows"][0]["user_id"], "ann-device");
  EXPECT_EQ(load(bob)["player"]["rank"], 2);
}

TEST_F(GameServicesTest, ASecondDeviceCannotBeTheFirst) {
  const ConnId ann = signed_in("ann-device", kSecretA);
  report(ann, 5000);
  const ConnId thief = h_.connect("thief");
  // The id exists already, so the secret must match the one from its first sign-in. The answer's
  // ref repeats the type of the refused message.
  const json refused = sign_in(thief, "ann-device", kSecretB, "Thief", 9);
  EXPECT_EQ(refused["t"], "error");
  EXPECT_EQ(refused["name"], "bad_credentials");
  EXPECT_EQ(refused["ref"], "sign_in");
  // Signed out, it can post nothing, under any name.
  EXPECT_EQ(report(thief, 99999)["name"], "not_signed_in");
  // Adding a user_id to the report changes nothing: the player is the one the connection signed in
  // as, and here there is none.
  EXPECT_EQ(report(thief, 99999, json{{"user_id", "ann-device"}})["name"], "not_signed_in");
  const json page = load(ann);
  ASSERT_EQ(page["rows"].size(), 1u);
  EXPECT_EQ(page["rows"][0]["score"], 5000);
  const json users = ask(ann, json{{"t", "load_users"}, {"user_ids", {"ann-device"}}});
  EXPECT_EQ(users["users"][0]["name"], "Ann");  // the profile is not the thief's either
  // The real device signs in again from a new connection.
  const ConnId again = h_.connect("ann-again");
  // Ann's first connection is still open here, so a second sign-in with the right secret does not
  // depend on the first one having ended.
  EXPECT_EQ(sign_in(again, "ann-device", kSecretA)["t"], "signed_in");
}

TEST_F(GameServicesTest, TheStoreKeepsASaltedHashAndTheLogNoSecret) {
  signed_in("one", kSecretA);
  signed_in("two", kSecretA);  // the same secret on two ids
  UserRecord one, two;
  ASSERT_EQ(store_->find_user("one", one), StoreStatus::Ok);
  ASSERT_EQ(store_->find_user("two", two), StoreStatus::Ok);
  // The hash has 64 characters, just like the secret, so its size alone would not show that the
  // secret was replaced. The search does.
  EXPECT_EQ(one.secret_hash.find(kSecretA), std::string::npos);
  EXPECT_EQ(one.secret_hash.size(), 64u);
  // Each id has its own salt, so one secret gives two different hashes. With a shared salt the
  // equal hashes would reveal that both ids use the same secret.
  EXPECT_NE(one.salt, two.salt);
  EXPECT_NE(one.secret_hash, two.secret_hash);
  const ConnId bad = h_.connect("bad");
  // A refused sign-in is one more occasion on which a secret could reach the log, so kSecretB is
  // looked for as well.
  sign_in(bad, "one", kSecretB);
  // Without this check an empty log would pass the loop below without testing anything.
  ASSERT_FALSE(log_.empty());
  for (const std::string& line : log_) {
    EXPECT_EQ(line.find(kSecretA), std::string::npos) << line;
    EXPECT_EQ(line.find(kSecretB), std::string::npos) << line;
  }
}

// One message that must be refused. The label appears in failure output, and error is the name
// expected in the answer.
struct BadInput {
  const char* label;
  json msg;
  const char* error;
};

TEST_F(GameServicesTest, BadInputIsRefusedStoresNothingAndTheConnectionGoesOn) {
  const ConnId ann = signed_in("ann", kSecretA, "Ann", 1);
  // The board keeps the best score, so bad reports on it must carry more than 5000 to be noticed
  // if stored. That is why most cases use 6000; even 6000.5 cut down to a whole number would show.
  report(ann, 5000);
  // A number out of range or with a fraction is bad_score, while a value of the wrong type is
  // bad_message. 2147483648 is one above the 2^31-1 limit. The NUL name gives its length of 3,
  // since a string built from the bare literal would end at "A". Time stands still here: the
  // report above and the nine report cases make ten, as many as the flood test below sees accepted
  // at one instant.
  const std::vector<BadInput> cases = {
      {"unknown board", {{"t", "report_score"}, {"board", "gems"}, {"score", 9}}, "unknown_board"},
      {"negative score", {{"t", "report_score"}, {"board", kBoard}, {"score", -1}}, "bad_score"},
      {"score over 2^31-1", {{"t", "report_score"}, {"board", kBoard}, {"score", 2147483648LL}}, "bad_score"},
      {"score over 64 bits", {{"t", "report_score"}, {"board", kBoard}, {"score", 1e30}}, "bad_score"},
      {"fractional score", {{"t", "report_score"}, {"board", kBoard}, {"score", 6000.5}}, "bad_score"},
      {"score as text", {{"t", "report_score"}, {"board", kBoard}, {"score", "6000"}}, "bad_message"},
      {"name too long",
       {{"t", "report_score"}, {"board", kBoard}, {"score", 6000}, {"name", std::string(65, 'x')}},
       "bad_name"},
      {"name turned round by a bidi override",
       {{"t", "report_score"}, {"board", kBoard}, {"score", 6000}, {"name", "gpj\u202e.exe"}},
       "bad_name"},
      {"name with a NUL",
       {{"t", "sign_in"}, {"user_id", "x"}, {"secret", kSecretB}, {"name", std::string("A\0B", 3)}},
       "bad_name"},
      {"avatar out of range",
       {{"t", "report_score"}, {"board", kBoard}, {"score", 6000}, {"avatar", 5000}},
       "bad_message"},
      {"load of an unknown board", {{"t", "load_scores"}, {"board", "gems"}}, "unknown_board"},
      {"load of too many rows", {{"t", "load_scores"}, {"board", kBoard}, {"count", 1000}}, "bad_message"},
      {"ids not strings", {{"t", "load_users"}, {"user_ids", {1, 2}}}, "bad_message"},
      {"short secret", {{"t", "sign_in"}, {"user_id", "x"}, {"secret", "123"}, {"name", "X"}}, "bad_message"},
      {"user id with a quote",
       {{"t", "sign_in"}, {"user_id", "x'--"}, {"secret", kSecretB}, {"name", "X"}},
       "bad_message"},
  };
  // All cases use the same signed-in connection, and ask() wants one answer for each, so a refusal
  // that closed the connection or answered twice would fail here.
  for (const BadInput& tc : cases) {
    const json answer = ask(ann, tc.msg);
    EXPECT_EQ(answer["t"], "error") << tc.label;
    EXPECT_EQ(answer["name"], tc.error) << tc.label << ": " << answer;
    EXPECT_EQ(answer["ref"], tc.msg["t"]) << tc.label;
  }
  // A name escaped into a lone surrogate would not be UTF-8 once decoded: the frame is refused whole.
  h_.send_text(ann, R"({"t":"report_score","board":"quorvane_coins","score":6000,"name":"A\ud800"})");
  // Sent as text and not through ask(), because the fault lies in the bytes of the frame and not
  // in a json value. The expected name is bad_json, as the frame fails before its type or fields
  // are looked at.
  const auto surrogate = h_.take(ann);
  ASSERT_EQ(surrogate.size(), 1u);
  EXPECT_EQ(surrogate[0]["name"], "bad_json");
  // Raw bytes that are not UTF-8 likewise.
  h_.send_text(ann, "{\"t\":\"report_score\",\"board\":\"quorvane_coins\",\"score\":6000,\"name\":\"A\xff\"}");
  const auto raw = h_.take(ann);
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_EQ(raw[0]["name"], "bad_json");

  // An empty close_code means that the core has not closed the connection after any of the
  // refusals.
  EXPECT_FALSE(h_.client(ann).close_code);
  const json page = load(ann);
  ASSERT_EQ(page["rows"].size(), 1u);
  EXPECT_EQ(page["rows"][0]["score"], 5000);
  const json users = ask(ann, json{{"t", "load_users"}, {"user_ids", {"ann"}}});
  EXPECT_EQ(users["users"][0], (json{{"user_id", "ann"}, {"name", "Ann"}, {"avatar", 1}}));
  RankedScore none;
  // The store is asked directly, because load_scores refuses the unknown board and could not show
  // a row that had slipped in.
  EXPECT_EQ(store_->entry("gems", "ann", none), StoreStatus::NotFound);
}

TEST_F(GameServicesTest, AFloodOfReportsIsRefusedPerPlayerUntilTheBucketRefills) {
  const ConnId ann = signed_in("ann", kSecretA);
  // The allowance belongs to the user id and not to the connection, so opening more connections
  // does not raise it.
  const ConnId ann2 = signed_in("ann", kSecretA);  // a second connection shares the player's allowance
  int accepted = 0;
  for (int i = 1; i <= 8; ++i) accepted += report(ann, i)["t"] == "score_reported";
  for (int i = 9; i <= 14; ++i) accepted += report(ann2, i)["t"] == "score_reported";
  // Of 14 reports in one instant, 1 to 8 pass on the first connection and 9 and 10 on the second;
  // 11 to 14 are refused. The best score is therefore 10, and the refused 500 has not replaced it.
  EXPECT_EQ(accepted, 10);
  const json refused = report(ann, 500);
  EXPECT_EQ(refused["name"], "too_many_requests");
  EXPECT_FALSE(h_.client(ann).close_code);
  RankedScore row;
  ASSERT_EQ(store_->entry(kBoard, "ann", row), StoreStatus::Ok);
  EXPECT_EQ(row.score, 10);  // nothing of the refused reports was kept
  // One second of virtual time gives back enough for at least one more report.
  h_.advance(1000);
  EXPECT_EQ(report(ann, 500)["best"], 500);
  // Another player is not held back by Ann's flood.
  const ConnId bob = signed_in("bob", kSecretB);
  EXPECT_EQ(report(bob, 1)["t"], "score_reported");
}

TEST_F(GameServicesTest, ARenameReachesTheProfileAtTheNextReportOrSignIn) {
  const ConnId ann = signed_in("ann", kSecretA, "Ann", 1);
  const ConnId bob = signed_in("bob", kSecretB, "Bob", 2);
  report(ann, 10, json{{"name", "Annie"}, {"avatar", 4}});
  // Bob asks, so each call reads the profile as another player sees it. The lambda loads it anew
  // every time, and so follows both renames.
  auto profile = [&] { return ask(bob, json{{"t", "load_users"}, {"user_ids", {"ann"}}})["users"][0]; };
  EXPECT_EQ(profile(), (json{{"user_id", "ann"}, {"name", "Annie"}, {"avatar", 4}}));
  const ConnId later = h_.connect("ann-later");
  // Signing in to an existing id with the right secret also overwrites the stored name and avatar.
  sign_in(later, "ann", kSecretA, "Ann Smith", 6);
  EXPECT_EQ(profile(), (json{{"user_id", "ann"}, {"name", "Ann Smith"}, {"avatar", 6}}));
}

TEST_F(GameServicesTest, SignInIsPerConnectionAndNeedsHello) {
  // open() gives a connection that has not said hello, unlike connect(). The missing hello is
  // reported before the missing sign-in.
  const ConnId fresh = h_.open();
  const json before = ask(fresh, json{{"t", "load_scores"}, {"board", kBoard}});
  EXPECT_EQ(before["name"], "no_hello");
  const ConnId ann = signed_in("ann", kSecretA);
  report(ann, 7);
  // Closing Ann's connection must end her sign-in with it; the next connection starts signed out.
  h_.core().close(ann, CloseReason::Dropped, h_.now_ms);
  const ConnId other = h_.connect("other");
  EXPECT_EQ(load(other)["name"], "not_signed_in");
  EXPECT_EQ(ask(other, json{{"t", "load_users"}, {"user_ids", {"ann"}}})["name"], "not_signed_in");
}

/// A store that answers later, when the test says: each question waits in a queue
/// and goes to the SQLite store behind it on `run`, as a store across the network
/// would answer on a later turn of the loop. With `fail` set it answers Failed.
class LaterStore final : public ScoreStore {
 public:
  // Holds a reference, so the inner store must outlive this one.
  explicit LaterStore(ScoreStore& inner) : inner_(inner) {}
  // Read when a question runs and not when it is asked, so setting it before run() also fails the
  // questions already waiting.
  bool fail = false;
  /// Answers everything asked so far and what those answers ask in turn.
  void run() {
    // The queue is checked again after every call, because an answer may make the services ask the
    // next question, which lands at the back. Each entry is taken off before it runs.
    while (!queue_.empty()) {
      auto next = std::move(queue_.front());
      queue_.pop_front();
      next();
    }
  }
  std::size_t waiting() const { return queue_.size(); }

  void find_user(std::string_view id, UserDone done) override {
    // The views and references passed in may be gone by the time run() is called, so this and the
    // other overrides capture copies.
    later([this, id = std::string(id), done] { fail ? done(StoreStatus::Failed, {}) : inner_.find_user(id, done); });
  }
  void add_user(const UserRecord& user, StatusDone done) override {
    later([this, user, done] { fail ? done(StoreStatus::Failed) : inner_.add_user(user, done); });
  }
  void set_profile(std::string_view id, std::string_view name, std::int32_t avatar, StatusDone done) override {
    later([this, id = std::string(id), name = std::string(name), avatar, done] {
      fail ? done(StoreStatus::Failed) : inner_.set_profile(id, name, avatar, done);
    });
  }
  void profiles(const std::vector<std::string>& ids, ProfilesDone done) override {
    later([this, ids, done] { fail ? done(StoreStatus::Failed, {}) : inner_.profiles(ids, done); });
  }
  void submit_score(std::string_view board, std::string_view id, std::int64_t score, BestDone done) override {
    later([this, board = std::string(board), id = std::string(id), score, done] {
      fail ? done(StoreStatus::Failed, 0) : inner_.submit_score(board, id, score, done);
    });
  }
  void entry(std::string_view board, std::string_view id, RowDone done) override {
    later([this, board = std::string(board), id = std::string(id), done] {
      fail ? done(StoreStatus::Failed, {}) : inner_.entry(board, id, done);
    });
  }
  void top(std::string_view board, std::int32_t count, RowsDone done) override {
    later([this, board = std::string(board), count, done] {
      fail ? done(StoreStatus::Failed, {}) : inner_.top(board, count, done);
    });
  }

 private:
  void later(std::function<void()> f) { queue_.push_back(std::move(f)); }
  ScoreStore& inner_;
  std::deque<std::function<void()>> queue_;
};

// Same set-up with LaterStore in front of SQLite. The helpers here send without reading, since no
// answer exists before run().
class GameServicesLaterTest : public ::testing::Test {
 protected:
  // sqlite_ must be declared before store_, and store_ before services_, as each is built on the
  // one before it.
  GameServicesLaterTest()
      : sqlite_(SqliteScoreStore::open(dir_.path() / "store.sqlite", nullptr)),
        store_(*sqlite_),
        services_(store_, GameServicesConfig{}, nullptr),
        h_(Limits{}, nullptr, &services_) {}

  void sign_in(ConnId c, const std::string& user, const std::string& secret) {
    h_.send(c, json{{"t", "sign_in"}, {"user_id", user}, {"secret", secret}, {"name", user}, {"avatar", 1}});
  }
  void report(ConnId c, int score) { h_.send(c, json{{"t", "report_score"}, {"board", kBoard}, {"score", score}}); }
  void load(ConnId c) { h_.send(c, json{{"t", "load_scores"}, {"board", kBoard}, {"count", 3}}); }
  // Reduces messages to their types for comparing whole sequences. An error also gets its name, as
  // in "error:store_failed"; a name in another type of message is ignored.
  static std::vector<std::string> types(const std::vector<json>& msgs) {
    std::vector<std::string> out;
    for (const json& m : msgs)
      out.push_back(m.value("t", "?") +
                    (m.contains("name") && m["t"] == "error" ? ":" + m["name"].get<std::string>() : ""));
    return out;
  }

  TempDir dir_;
  std::unique_ptr<SqliteScoreStore> sqlite_;
  LaterStore store_;
  GameServicesCore services_;
  CoreHarness h_;
};

TEST_F(GameServicesLaterTest, AnswersGoOutWhenTheStoreAnswersInTheOrderAsked) {
  const ConnId ann = h_.connect("ann");
  const ConnId bob = h_.connect("bob");
  // Sent together, before the store has answered anything: the report must see
  // the sign-in, and the load must see the report.
  sign_in(ann, "ann", kSecretA);
  report(ann, 5200);
  load(ann);
  sign_in(bob, "bob", kSecretB);
  report(bob, 6100);
  EXPECT_TRUE(h_.take(ann).empty());  // nothing is answered before the store answers
  EXPECT_TRUE(h_.take(bob).empty());
  // Drains the follow-up questions too: Ann's sign-in answer lets her report go to the store, and
  // the report's answer lets her load go.
  store_.run();
  const auto got = h_.take(ann);
  ASSERT_EQ(types(got), (std::vector<std::string>{"signed_in", "score_reported", "scores"}));
  EXPECT_EQ(got[1]["best"], 5200);
  EXPECT_EQ(types(h_.take(bob)), (std::vector<std::string>{"signed_in", "score_reported"}));
  // Ann's page was answered after her report; the two boards agree now.
  load(bob);
  store_.run();
  const auto page = h_.take(bob);
  ASSERT_EQ(page.size(), 1u);
  ASSERT_EQ(page[0]["rows"].size(), 2u);
  EXPECT_EQ(page[0]["rows"][0]["user_id"], "bob");
  EXPECT_EQ(page[0]["player"]["rank"], 1);
}

TEST_F(GameServicesLaterTest, AFailingStoreIsAnErrorAndTheNextMessageIsStillAnswered) {
  const ConnId ann = h_.connect("ann");
  sign_in(ann, "ann", kSecretA);
  store_.run();
  ASSERT_EQ(types(h_.take(ann)), (std::vector<std::string>{"signed_in"}));
  // Set after the sign-in has been answered, so it is the report and the load that fail.
  store_.fail = true;
  report(ann, 10);
  load(ann);
  store_.run();
  // Two errors and not one: a failed answer must also release the next waiting message, or the
  // load would stay unanswered.
  EXPECT_EQ(types(h_.take(ann)), (std::vector<std::string>{"error:store_failed", "error:store_failed"}));
  store_.fail = false;
  report(ann, 20);
  store_.run();
  const auto got = h_.take(ann);
  ASSERT_EQ(types(got), (std::vector<std::string>{"score_reported"}));
  EXPECT_EQ(got[0]["best"], 20);  // nothing of the failed report was kept
}

TEST_F(GameServicesLaterTest, WhileTheStoreIsSlowOnlyAFewMessagesWaitTheRestAreRefusedInTurn) {
  const ConnId ann = h_.connect("ann");
  sign_in(ann, "ann", kSecretA);
  store_.run();
  // Takes the signed_in answer away so that the count below holds nothing but answers to the
  // loads.
  h_.take(ann);
  // Read from the same default config the fixture uses, so the test follows if the limit changes.
  const std::size_t kept = GameServicesConfig{}.max_waiting;
  // One message with the store and `kept` waiting; the rest are refused.
  for (std::size_t i = 0; i < kept + 4; ++i) load(ann);
  store_.run();
  const auto got = types(h_.take(ann));
  ASSERT_EQ(got.size(), kept + 4);
  // Index 0 is with the store and 1 to `kept` are waiting, which makes kept + 1 pages and three
  // refusals. If `kept` were 4, then of 8 loads 0 to 4 would be served and 5 to 7 refused. The
  // refusals come after the pages, keeping answers in the order of the requests.
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], i <= kept ? "scores" : "error:too_many_requests") << i;
  load(ann);  // once the store has caught up, messages are served again
  store_.run();
  EXPECT_EQ(types(h_.take(ann)), (std::vector<std::string>{"scores"}));
}

TEST_F(GameServicesLaterTest, AConnectionThatClosedMeanwhileGetsNothing) {
  const ConnId ann = h_.connect("ann");
  sign_in(ann, "ann", kSecretA);
  report(ann, 100);
  // At this point Ann's sign-in is with the store and her report waits behind it, so the close
  // meets both kinds of pending work.
  h_.core().close(ann, CloseReason::Dropped, h_.now_ms);
  const ConnId bob = h_.connect("bob");
  sign_in(bob, "bob", kSecretB);
  store_.run();
  EXPECT_TRUE(h_.take(ann).empty());
  // Bob connected while Ann's answer was still outstanding; he must receive his own answer and not
  // hers.
  EXPECT_EQ(types(h_.take(bob)), (std::vector<std::string>{"signed_in"}));
  // Ann's waiting report was dropped with her connection: her board has no row.
  RankedScore row;
  EXPECT_EQ(sqlite_->entry(kBoard, "ann", row), StoreStatus::NotFound);
}

TEST(GameServicesLater, AnswersAfterTheServicesAreGoneAreDropped) {
  TempDir dir;
  auto sqlite = SqliteScoreStore::open(dir.path() / "store.sqlite", nullptr);
  LaterStore store(*sqlite);
  // Held by pointer so that the services can be destroyed while the store still holds their
  // question.
  auto services = std::make_unique<GameServicesCore>(store, GameServicesConfig{}, nullptr);
  int answers = 0;
  // Calls the services without a room core; the callback counts answers where a connection would
  // normally receive them.
  services->handle(1, SignInMsg{"ann", kSecretA, "Ann", 1}, 0,
                   [&answers](const std::function<void(JsonWriter&)>&) { ++answers; });
  // If no question were waiting, the rest of the test would prove nothing.
  ASSERT_GT(store.waiting(), 0u);
  services.reset();
  store.run();  // must not reach the services that are gone
  EXPECT_EQ(answers, 0);
}

// The default harness has no services, so sign_in is answered like a message type the server does
// not know.
TEST(GameServicesOff, AServerWithoutThemSaysSo) {
  CoreHarness h;
  const ConnId c = h.connect("a");
  h.send(c, json{{"t", "sign_in"}, {"user_id", "a"}, {"secret", kSecretA}, {"name", "A"}});
  const auto got = h.take(c);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["name"], "unknown_type");
  EXPECT_EQ(got[0]["ref"], "sign_in");  // so a client can match it to its request
}

}  // namespace
}  // namespace qv::server::testing
