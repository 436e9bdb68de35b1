// The dice page's numbers: counts, runs without a six, the fairness test and
// its words, and the stored line that must survive anything written into it.
#include "match/dice_tally.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::test {
namespace {

// Fills in the counts alone; the two run lengths keep their defaults unless a test sets them
// afterwards.
DiceTally with_counts(std::array<std::int64_t, 6> faces) {
  DiceTally t;
  t.faces = faces;
  return t;
}

// The trailing 0 and 7 must change nothing: 12 of the 14 values count, and the current run stays
// at the single 1 after the last six.
TEST(DiceTallyTest, CountsFacesAndTheLongestRunWithoutASix) {
  DiceTally t;
  for (int face : {6, 1, 2, 3, 6, 4, 4, 5, 5, 2, 6, 1, 0, 7})  // 0 and 7 are not faces
    t.add(face);
  EXPECT_EQ(t.faces, (std::array<std::int64_t, 6>{2, 2, 1, 2, 2, 3}));
  EXPECT_EQ(t.rolls(), 12);
  EXPECT_EQ(t.longest_without_six, 5);  // 4 4 5 5 2
  EXPECT_EQ(t.current_without_six, 1);
  EXPECT_DOUBLE_EQ(t.six_share(), 0.25);
  // An empty tally has a share of 0, not the NaN that 0/0 would give.
  EXPECT_DOUBLE_EQ(DiceTally{}.six_share(), 0.0);
}

TEST(DiceTallyTest, FairnessTestAndItsWords) {
  // p-values checked against a numerical integral of the chi-square density.
  struct Case {
    std::array<std::int64_t, 6> faces;
    double chi_square, p_value;
    const char* verdict;
  };
  // The statistic sums (count - expected)^2 / expected over the faces: 20,10,10,10,10,0 expects 10
  // each, so (100 + 100) / 10 = 20. The rows also pin the wording: two decimals for a large p,
  // more for a small one, and a bound below one millionth.
  const Case cases[] = {
      {{10, 10, 10, 10, 10, 10}, 0.0, 1.0, "fair: 60 rolls, p = 1.00"},
      {{200, 210, 190, 205, 195, 214}, 2.0428336, 0.8431870, "fair: 1214 rolls, p = 0.84"},
      {{5, 6, 4, 5, 5, 5}, 0.4, 0.9953296, "fair: 30 rolls, p = 1.00"},
      {{20, 10, 10, 10, 10, 0}, 20.0, 0.001249731, "uneven: 60 rolls, p = 0.0012"},
      {{150, 160, 170, 180, 190, 364}, 159.9505766, 1.014124e-32, "uneven: 1214 rolls, p < 0.000001"},
  };
  for (const Case& c : cases) {
    const DiceTally t = with_counts(c.faces);
    const FairnessTest test = TestFairness(t);
    EXPECT_NEAR(test.chi_square, c.chi_square, 1e-6) << c.verdict;
    // The tolerance is relative plus a floor of 1e-9; for the p near 1e-32 the floor decides.
    EXPECT_NEAR(test.p_value, c.p_value, c.p_value * 1e-6 + 1e-9) << c.verdict;
    EXPECT_EQ(FairnessVerdict(t), c.verdict);
  }
  EXPECT_EQ(FairnessVerdict(with_counts({1, 0, 0, 0, 0, 0})), "too few rolls to tell: 1 roll");
  // 29 rolls are still too few, while the 30-roll row above gets a verdict, which fixes the
  // threshold at 30.
  EXPECT_EQ(FairnessVerdict(with_counts({5, 5, 5, 5, 5, 4})), "too few rolls to tell: 29 rolls");
}

TEST(DiceTallyTest, StoredLineRoundTripsAndDamageIsAFreshTally) {
  DiceTally t = with_counts({3, 1, 4, 1, 5, 9});
  t.longest_without_six = 7;
  t.current_without_six = 2;
  // Field order is the six counts, the longest run, then the current run.
  EXPECT_EQ(FormatDiceTally(t), "3,1,4,1,5,9;7;2");
  const auto back = ParseDiceTally(FormatDiceTally(t));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->faces, t.faces);
  EXPECT_EQ(back->longest_without_six, 7);
  EXPECT_EQ(back->current_without_six, 2);

  // Among these are a current run longer than the longest (1;2), a negative count, a trailing
  // separator and a count too large for 64 bits.
  for (const char* bad :
       {"", "1,2,3,4,5;0;0", "1,2,3,4,5,6;0", "1,2,3,4,5,6;1;2", "1,2,3,4,5,-6;0;0", "1,2,3,4,5,6;0;0;",
        "1,2,x,4,5,6;0;0", "1,,3,4,5,6;0;0", "99999999999999999999,0,0,0,0,0;0;0"})
    EXPECT_FALSE(ParseDiceTally(bad)) << bad;
}

}  // namespace
}  // namespace qv::test
