// The generated rows of the rank page (ranks and the 5 % fall) and the
// invented names they are drawn from.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "services/generated_rows.h"
#include "services/invented_names.h"

namespace qv {
namespace {

// Small tables of real leaderboard entries are turned into LeaderboardData and passed to
// PlanGeneratedRows, whose result tells GeneratedRanks where to begin. Each generated row then
// follows from the one before it: the next rank, and a score lowered by FallByFivePercent. Further
// tests take the fall and the ranks to the ends of their integer types. The last one checks the
// list of invented names for number, length and characters.
std::vector<LeaderboardData> Top(std::vector<std::pair<std::int32_t, std::int64_t>> ranks_and_scores) {
  std::vector<LeaderboardData> out;
  for (auto [rank, score] : ranks_and_scores) {
    LeaderboardData d;
    d.rank = rank;
    d.score = score;
    out.push_back(d);
  }
  return out;
}

struct Case {
  const char* what;
  std::vector<std::pair<std::int32_t, std::int64_t>> top;
  // The cases without any real entry use 0 here, and their rows then start at rank 1.
  std::int32_t player_rank;
  std::int64_t player_score;
  std::vector<std::int32_t> ranks;   ///< of the first rows
  std::vector<std::int64_t> scores;  ///< of the first rows
};

TEST(GeneratedRows, RanksAndScoresFollowTheRightEntry) {
  const Case cases[] = {
      {"player in the top three: after rank 3, from the third's score",
       {{1, 30000}, {2, 12000}, {3, 10000}},
       2,
       12000,
       {4, 5, 6, 7},
       {9500, 9025, 8574, 8146}},
      {"player below the top: after the player, from the player's score",
       {{1, 90000}, {2, 50000}, {3, 40000}},
       57,
       2000,
       {58, 59, 60},
       {1900, 1805, 1715}},
      {"player just below the top three", {{1, 900}, {2, 800}, {3, 700}}, 4, 650, {5, 6}, {618, 588}},
      {"a score of 19 or less does not fall", {{1, 19}, {2, 19}, {3, 19}}, 1, 19, {4, 5, 6}, {19, 19, 19}},
      {"ties share a rank: the rows still start after the three entries",
       {{1, 9000}, {2, 7000}, {2, 7000}},
       2,
       7000,
       {4, 5},
       {6650, 6318}},
      {"player tied with the third, ranked 3", {{1, 9000}, {2, 8000}, {3, 5000}}, 3, 5000, {4}, {4750}},
      {"two real entries, the player among them: from rank 3 and the second's score",
       {{1, 8000}, {2, 6000}},
       1,
       8000,
       {3, 4, 5},
       {5700, 5415, 5145}},
      {"one real entry, the player: from rank 2 and the player's score", {{1, 5000}}, 1, 5000, {2, 3}, {4750, 4513}},
      {"no real entry: from rank 1 and the player's score", {}, 0, 5000, {1, 2}, {4750, 4513}},
      {"one real entry, the player below it (not listed yet): ranks after the player, scores after the entry",
       {{1, 7000}},
       2,
       5000,
       {3, 4},
       {6650, 6318}},
      {"a score of zero stays zero", {}, 0, 0, {1, 2}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // In the first case the start is the third's 10000: 10000 - 500 = 9500, then 9500 - 475 =
    // 9025. Next, 5 % of 9025 is 451.25, cut to 451, which gives 8574.
    const auto rows = GeneratedRanks(PlanGeneratedRows(Top(c.top), c.player_rank, c.player_score), 10);
    ASSERT_EQ(rows.size(), 10u);
    for (std::size_t i = 0; i < c.ranks.size(); ++i) EXPECT_EQ(rows[i].rank, c.ranks[i]) << "row " << i;
    for (std::size_t i = 0; i < c.scores.size(); ++i) EXPECT_EQ(rows[i].score, c.scores[i]) << "row " << i;
    // Holds all ten rows to the step rule, so the tables need to list only the first few.
    for (std::size_t i = 1; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].rank, rows[i - 1].rank + 1);
      EXPECT_EQ(rows[i].score, FallByFivePercent(rows[i - 1].score));
    }
  }
}

TEST(GeneratedRows, TheFallIsTheDesignsIntegerStepWithoutOverflow) {
  // b - (b * 5 div 100) for scores where the product fits; the same for the largest scores.
  for (std::int64_t b : {0LL, 1LL, 19LL, 20LL, 39LL, 40LL, 99LL, 101LL, 5000LL, 123457LL, 2147483647LL})
    EXPECT_EQ(FallByFivePercent(b), b - (b * 5 / 100)) << b;
  const std::int64_t big = std::numeric_limits<std::int64_t>::max();
  // Multiplying this value by 5 would overflow. Dividing by 20 gives the same whole number as
  // times 5 div 100: 19 falls by 0, 20 by 1.
  EXPECT_EQ(FallByFivePercent(big), big - big / 20);
}

TEST(GeneratedRows, RanksStopAtTheEndOfTheirRange) {
  // The start is the rank before the first row, so row 0 already reaches the largest 32-bit rank.
  // Later rows stay there, because one more would overflow.
  const auto rows = GeneratedRanks({std::numeric_limits<std::int32_t>::max() - 1, 100}, 3);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].rank, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(rows[2].rank, std::numeric_limits<std::int32_t>::max());
  EXPECT_TRUE(GeneratedRanks({3, 100}, 0).empty());
}

/// Number of characters (code points) of a UTF-8 text.
std::size_t CodePoints(std::string_view s) {
  std::size_t n = 0;
  // In UTF-8 every byte after the first of a character has the form 10xxxxxx and is skipped. An
  // "é" has the bytes C3 A9 and counts once.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

TEST(InventedNames, AHundredDistinctHandlesOfTheRightForm) {
  const auto& names = InventedPlayerNames();
  // The set drops repeats, so a name used twice would leave fewer than 100.
  std::set<std::string_view> distinct(names.begin(), names.end());
  EXPECT_EQ(distinct.size(), 100u);
  int accented = 0, punctuated = 0;
  const std::string_view punctuation = "_!#-$@.%&*+~";
  for (std::string_view name : names) {
    EXPECT_GE(CodePoints(name), 5u) << name;
    EXPECT_LE(CodePoints(name), 16u) << name;
    bool non_ascii = false, punct = false;
    // The bytes must be unsigned: as signed chars those from 0x80 up would be negative, fail the
    // comparison below and be invalid input for isalnum.
    for (unsigned char c : name) {
      if (c >= 0x80) {
        non_ascii = true;
      } else if (punctuation.find(static_cast<char>(c)) != std::string_view::npos) {
        punct = true;
      } else {
        EXPECT_TRUE(std::isalnum(c)) << name << " holds '" << c << "'";
      }
    }
    // The flags add at most 1 per name, so these totals count names and not characters.
    accented += non_ascii;
    punctuated += punct;
  }
  EXPECT_GE(accented, 1) << "one handle has an accented letter";
  EXPECT_GE(punctuated, 10) << "punctuation is occasional, not absent";
  EXPECT_LT(punctuated, 100);
}

}  // namespace
}  // namespace qv
