// QV_ASSERT itself: what a failed check reports and to whom, that it gives the
// condition back for the code that goes on in the game, and that it aborts
// under the test main.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assert.h"
#include "test_main/caught_asserts.h"

namespace qv::test {
namespace {

struct Kept {
  std::vector<std::string> lines;
  static void keep(void* self, const char* line) { static_cast<Kept*>(self)->lines.emplace_back(line); }
};

TEST(AssertTest, AFailedCheckReportsWhereAndWhatAndYieldsFalse) {
  CaughtAsserts caught;
  const int* missing = nullptr;
  EXPECT_TRUE(QV_ASSERT(1 + 1 == 2));
  EXPECT_TRUE(caught.lines().empty());
  EXPECT_FALSE(QV_ASSERT(missing));
  EXPECT_FALSE(QV_ASSERT(missing, "the builder sets the die"));
  ASSERT_EQ(caught.lines().size(), 2u);
  EXPECT_NE(caught.lines()[0].find("engine/assert_test.cpp:"), std::string::npos) << caught.lines()[0];
  EXPECT_NE(caught.lines()[0].find("QV_ASSERT(missing) failed"), std::string::npos) << caught.lines()[0];
  EXPECT_NE(caught.lines()[1].find("the builder sets the die (missing)"), std::string::npos) << caught.lines()[1];
}

TEST(AssertTest, TheNewestLiveReporterGetsTheLineWhateverOrderTheyEndIn) {
  CaughtAsserts caught;  // stands for whatever was there before
  Kept first, second;
  auto a = std::make_unique<AssertReporter>(&Kept::keep, &first);
  auto b = std::make_unique<AssertReporter>(&Kept::keep, &second);
  QV_ASSERT(false, "to the second");
  a.reset();  // the older one ends first: the newer one still gets the lines
  QV_ASSERT(false, "again to the second");
  b.reset();
  QV_ASSERT(false, "back to the one before");
  EXPECT_TRUE(first.lines.empty());
  ASSERT_EQ(second.lines.size(), 2u);
  EXPECT_NE(second.lines[1].find("again to the second"), std::string::npos);
  ASSERT_EQ(caught.lines().size(), 1u);
  EXPECT_NE(caught.lines()[0].find("back to the one before"), std::string::npos);
}

TEST(AssertTest, CaughtAssertsPutsTheAbortSwitchBack) {
  ASSERT_TRUE(assert_aborts()) << "the test main turns aborting on";
  {
    CaughtAsserts caught;
    EXPECT_FALSE(assert_aborts());
  }
  EXPECT_TRUE(assert_aborts());
}

TEST(AssertDeathTest, AFailedCheckAbortsUnderTheTestMain) {
  EXPECT_DEATH(QV_ASSERT(false, "a misuse the test found"), "a misuse the test found");
}

}  // namespace
}  // namespace qv::test
