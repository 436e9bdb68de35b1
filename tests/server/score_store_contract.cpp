// The cases every ScoreStore passes (see score_store_contract.h).
#include "score_store_contract.h"

namespace qv::server::testing {

// The second registration differs in name, avatar and secret. All the fields are read back
// afterwards, so a store that overwrites even one of them while answering Exists fails.
TEST_P(ScoreStoreContract, RegistersAUserIdOnce) {
  ASSERT_EQ(add_user(make_user("u1")), StoreStatus::Ok);
  UserRecord other = make_user("u1", "Mallory", 7);
  other.secret_hash = "hash-of-another-device";
  EXPECT_EQ(add_user(other), StoreStatus::Exists);
  UserRecord found;
  ASSERT_EQ(find_user("u1", found), StoreStatus::Ok);
  EXPECT_EQ(found.secret_hash, "hash-u1");
  EXPECT_EQ(found.salt, "salt-u1");
  EXPECT_EQ(found.name, "Ann");
  EXPECT_EQ(found.avatar, 2);
  // An unknown id is answered with NotFound, which callers can tell from a failure of the store.
  EXPECT_EQ(find_user("nobody", found), StoreStatus::NotFound);
}

TEST_P(ScoreStoreContract, ProfilesOfKnownIdsInTheOrderAsked) {
  // Text that would change a query if it were pasted into one is kept as it is.
  const std::string odd = "Bob'); DROP TABLE users;--";
  ASSERT_EQ(add_user(make_user("a", "Ann", 1)), StoreStatus::Ok);
  ASSERT_EQ(add_user(make_user("b", odd, 2)), StoreStatus::Ok);
  ASSERT_EQ(set_profile("a", "Anna ü", 5), StoreStatus::Ok);
  // A change to an unknown user must not create one. The query below asks for "ghost" too and gets
  // two rows.
  EXPECT_EQ(set_profile("ghost", "x", 1), StoreStatus::NotFound);
  std::vector<Profile> got;
  // Asked in the order b, a, the reverse of how they were added, with an unknown id between them.
  // It is left out, with no empty row in its place, so results can't be matched to the request by
  // index.
  ASSERT_EQ(profiles({"b", "ghost", "a"}, got), StoreStatus::Ok);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].user_id, "b");
  EXPECT_EQ(got[0].name, odd);
  EXPECT_EQ(got[0].avatar, 2);
  EXPECT_EQ(got[1].user_id, "a");
  EXPECT_EQ(got[1].name, "Anna ü");
  EXPECT_EQ(got[1].avatar, 5);
}

// submit() returns the best after the call, not the score just sent. A lower score is no error; it
// simply changes nothing.
TEST_P(ScoreStoreContract, KeepsEachPlayersBest) {
  EXPECT_EQ(submit("b", "u", 5000), 5000);
  EXPECT_EQ(submit("b", "u", 0), 5000);  // the 0 of a sign-in does not undo a best
  EXPECT_EQ(submit("b", "u", 4999), 5000);
  EXPECT_EQ(submit("b", "u", 7000), 7000);
  EXPECT_EQ(entry("b", "u").score, 7000);
  EXPECT_EQ(entry("b", "u").rank, 1);
  RankedScore none;
  EXPECT_EQ(entry("b", "someone-else", none), StoreStatus::NotFound);
  // A board that nobody has played on is answered like an unknown player.
  EXPECT_EQ(entry("other-board", "u", none), StoreStatus::NotFound);
}

// A rank is 1 plus the number of strictly higher scores. With 300, 200, 200, 100 the ranks are 1,
// 2, 2, 4: rank 3 is skipped. Within a tie the rows go by user id, so b comes before c although c
// was submitted first.
TEST_P(ScoreStoreContract, TiesShareTheBetterRank) {
  submit("b", "d", 100);
  submit("b", "c", 200);
  submit("b", "a", 300);
  submit("b", "b", 200);
  const auto rows = top("b", 10);
  ASSERT_EQ(rows.size(), 4u);
  const std::vector<std::pair<std::string, std::int64_t>> want = {{"a", 1}, {"b", 2}, {"c", 2}, {"d", 4}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(rows[i].user_id, want[i].first) << i;
    EXPECT_EQ(rows[i].rank, want[i].second) << i;
  }
  EXPECT_EQ(entry("b", "c").rank, 2);
  EXPECT_EQ(entry("b", "d").rank, 4);
  // An improvement moves the player and everyone it passes.
  submit("b", "d", 250);
  EXPECT_EQ(entry("b", "d").rank, 2);
  EXPECT_EQ(entry("b", "b").rank, 3);
  EXPECT_EQ(entry("b", "c").rank, 3);
}

TEST_P(ScoreStoreContract, ATieAcrossTheLastRowGoesByUserId) {
  // The rows cut through a tie: which of the tied players are shown must not
  // depend on the store's own order among equal scores.
  submit("b", "zed", 200);
  submit("b", "bea", 200);
  submit("b", "max", 200);
  submit("b", "amy", 300);
  submit("b", "low", 100);
  const std::vector<std::vector<std::string>> want = {
      {"amy"}, {"amy", "bea"}, {"amy", "bea", "max"}, {"amy", "bea", "max", "zed"}};
  for (std::size_t n = 1; n <= want.size(); ++n) {
    const auto rows = top("b", static_cast<std::int32_t>(n));
    std::vector<std::string> ids;
    for (const RankedScore& row : rows) ids.push_back(row.user_id);
    EXPECT_EQ(ids, want[n - 1]) << "top " << n;
    // All the rows after amy are tied at 200, so each has rank 2, however many of them are shown.
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i].rank, 2) << "top " << n << " row " << i;
  }
}

// Asking for more rows than there are is no error: an empty board gives none and one player gives
// one row.
TEST_P(ScoreStoreContract, AShortBoardGivesWhatItHolds) {
  EXPECT_TRUE(top("b", 3).empty());
  submit("b", "solo", 5000);
  const auto rows = top("b", 3);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].rank, 1);
  EXPECT_EQ(rows[0].score, 5000);
}

// The same player has a different rank on each board, so neither scores nor counts may mix.
TEST_P(ScoreStoreContract, BoardsAreSeparate) {
  submit("coins", "a", 10);
  submit("coins", "b", 20);
  submit("wins", "a", 5);
  EXPECT_EQ(entry("coins", "a").rank, 2);
  EXPECT_EQ(entry("wins", "a").rank, 1);
  EXPECT_EQ(top("wins", 3).size(), 1u);
}

// Plays the same random submissions into the store and into a plain vector, then compares ranks
// with a direct count. The fixed seed makes each run use the same sequence.
TEST_P(ScoreStoreContract, RanksAgreeWithCountingOnClusteredScores) {
  // Most at 5000 (new players), a long tail, a few at the ends of the range.
  std::mt19937 rng(12);
  // Index i stands for player "p" plus i; -1 marks one who has not submitted yet.
  std::vector<std::int64_t> best(400, -1);
  // Half of the draws are exactly 5000, which gives large ties. Three in ten lie in 5000 to 7999,
  // one in ten below 2000, and the last tenth is either the largest signed 32-bit value or spread
  // widely.
  auto draw = [&rng]() -> std::int64_t {
    const int kind = static_cast<int>(rng() % 10);
    if (kind < 5) return 5000;
    if (kind < 8) return 5000 + static_cast<std::int64_t>(rng() % 3000);
    if (kind < 9) return static_cast<std::int64_t>(rng() % 2000);
    return rng() % 2 ? 2147483647 : static_cast<std::int64_t>(rng() % 100000000);
  };
  for (int step = 0; step < 1200; ++step) {
    const std::size_t who = rng() % best.size();
    const std::int64_t score = draw();
    submit("b", "p" + std::to_string(who), score);
    best[who] = std::max(best[who], score);
  }
  for (std::size_t who = 0; who < best.size(); who += 7) {
    if (best[who] < 0) continue;
    // Players without a score need no filter: their -1 is never higher than a real score.
    const auto higher = std::count_if(best.begin(), best.end(), [&](std::int64_t s) { return s > best[who]; });
    const RankedScore row = entry("b", "p" + std::to_string(who));
    EXPECT_EQ(row.score, best[who]);
    EXPECT_EQ(row.rank, 1 + higher) << "player " << who;
  }
  std::vector<std::int64_t> sorted;
  for (std::int64_t s : best)
    if (s >= 0) sorted.push_back(s);
  // Sorting through reverse iterators puts the highest first.
  std::sort(sorted.rbegin(), sorted.rend());
  const auto rows = top("b", 5);
  ASSERT_EQ(rows.size(), 5u);
  // Compares scores alone, as the order of tied players has its own test.
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].score, sorted[i]);
}

}  // namespace qv::server::testing
