// The season counter bump: a counter counts only while its mission is current,
// and moves the pointer on when it reaches its target exactly.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

#include "economy/season_counter.h"
#include "support/test_game.h"

namespace qv::test {
namespace {

// Each table row seeds the pointer and one counter in a fresh game's preferences, bumps the
// counter once and checks what both keys hold. Rows are filled by position, so the order of these
// fields matters. The last test feeds two counters from one event, to show that they share one
// pointer and that only the current mission's counter advances.
struct BumpCase {
  const char* what;
  std::optional<int> pointer_before;  // "SeasonMission"; nullopt = missing
  std::optional<int> count_before;    // the counter; nullopt = missing
  int mission, target, next;
  int count_after;
  int pointer_after;  // as read with a missing key meaning 0
};

class SeasonCounterBump : public ::testing::TestWithParam<BumpCase> {};

TEST_P(SeasonCounterBump, FollowsTheRule) {
  const BumpCase& c = GetParam();
  TestGame game;
  Preferences& prefs = game.prefs();
  if (c.pointer_before) prefs.set_int("SeasonMission", *c.pointer_before);
  if (c.count_before) prefs.set_int("B", *c.count_before);

  BumpSeasonCounter(prefs, "B", c.mission, c.target, c.next);

  EXPECT_TRUE(prefs.has_key("B")) << "the counter exists after its first event";
  EXPECT_EQ(prefs.get_int("B", -99), c.count_after);
  EXPECT_EQ(prefs.get_int("SeasonMission", 0), c.pointer_after);
  // Only the row with no stored pointer gets here: its count goes from 1 to 2 of 3, and reading
  // the missing pointer as 0 must not create the key.
  if (!c.pointer_before && c.pointer_after == 0) {
    EXPECT_FALSE(prefs.has_key("SeasonMission"));
  }
}

// From 4 of 5 a bump lands on 5 and moves the pointer to 2; from 7 it gives 8, which is not 5, so
// the pointer stays at 1.
INSTANTIATE_TEST_SUITE_P(
    Table, SeasonCounterBump,
    ::testing::Values(BumpCase{"missing counter, other mission: created at 0", 3, std::nullopt, 1, 5, 2, 0, 3},
                      BumpCase{"missing counter, its mission: counts from 0", 1, std::nullopt, 1, 5, 2, 1, 1},
                      BumpCase{"counts while current", 1, 2, 1, 5, 2, 3, 1},
                      BumpCase{"reaching the target moves the pointer", 1, 4, 1, 5, 2, 5, 2},
                      BumpCase{"a target of 1 is reached at once", 1, std::nullopt, 1, 1, 7, 1, 7},
                      BumpCase{"other mission: the count is lost", 2, 4, 1, 5, 2, 4, 2},
                      BumpCase{"pointer -1 (panel never claimed): nothing counts", -1, 0, 0, 3, 1, 0, -1},
                      BumpCase{"missing pointer reads as mission 0", std::nullopt, 1, 0, 3, 1, 2, 0},
                      BumpCase{"passed its target: counts on, pointer stays", 1, 7, 1, 5, 2, 8, 1},
                      BumpCase{"last counter sends the pointer past the track", 23, 199, 23, 200, 25, 200, 25}),
    [](const auto& case_info) {
      // gtest needs parameter names of letters, digits and underscores, each different, so two
      // sentences must still differ after the replacement.
      std::string name = case_info.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(SeasonCounterBump, OnlyTheCurrentOfTwoCountersCounts) {
  // One event feeding two counters ("B" for mission 1, "Q" for mission 16).
  TestGame game;
  Preferences& prefs = game.prefs();
  prefs.set_int("SeasonMission", 1);
  for (int i = 0; i < 5; ++i) {
    BumpSeasonCounter(prefs, "B", 1, 5, 2);
    // On the fifth round the call above has already moved the pointer to 2; Q needs 16, so it
    // stays at 0 in either order.
    BumpSeasonCounter(prefs, "Q", 16, 30, 17);
  }
  EXPECT_EQ(prefs.get_int("B"), 5);
  EXPECT_EQ(prefs.get_int("Q"), 0);
  EXPECT_EQ(prefs.get_int("SeasonMission"), 2);
  BumpSeasonCounter(prefs, "B", 1, 5, 2);
  EXPECT_EQ(prefs.get_int("B"), 5) << "further starts no longer count once the chain moved on";
}

}  // namespace
}  // namespace qv::test
