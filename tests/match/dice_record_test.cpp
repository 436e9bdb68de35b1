// The dice page's tally: every drawn roll of the person's own side is counted
// under "DiceTally" — both sides of the two-player match, yellow alone against
// the computer (robot and bet matches) — and nothing else: not the computer's
// rolls, not a forced value. A damaged stored line starts a fresh tally.
#include <gtest/gtest.h>

#include <map>

#include "common/pref_keys.h"
#include "match/dice_record.h"
#include "match/match_fixture.h"

namespace qv::test {
namespace {

struct ModeCase {
  const char* name;
  int scene;
  bool red_is_person;
};

class OwnRolls : public ::testing::TestWithParam<ModeCase> {};

// Plays a real seeded match for `rolls` rolls, tapping the die for the person
// whenever a roll is free, and notes each drawn face by side.
TEST_P(OwnRolls, CountsExactlyThePersonsDrawnRolls) {
  const ModeCase& c = GetParam();
  MatchFixture m(c.scene, seeded(77));
  ASSERT_TRUE(m.ready());
  m.game.prefs().delete_key(keys::kDiceTally);
  std::map<std::string, DiceTally> drawn;  // by side, as the test saw them
  int seen = 0;
  ASSERT_GE(m.run_until(
                [&] {
                  if (m.dice->stats().rolls > seen) {
                    seen = m.dice->stats().rolls;
                    drawn[m.dice->CurrentPlayer].add(m.values().DiceCurrentValue);
                  }
                  const bool persons_turn = m.dice->CurrentPlayer == "YELLOW" || c.red_is_person;
                  if (m.values().DiceClick && persons_turn && !m.dice->match_over()) m.game.tap("Dice");
                  return seen >= 24 || m.dice->match_over();
                },
                600),
            0);
  ASSERT_GT(drawn["YELLOW"].rolls(), 5);
  ASSERT_GT(drawn["RED"].rolls(), 5);

  DiceTally expected = drawn["YELLOW"];
  if (c.red_is_person)
    for (int face = 1; face <= 6; ++face)
      for (std::int64_t k = 0; k < drawn["RED"].faces[face - 1]; ++k) expected.add(face);
  const DiceTally stored = LoadDiceTally(m.game.ctx());
  EXPECT_EQ(stored.faces, expected.faces);
  EXPECT_EQ(stored.rolls(), c.red_is_person ? seen : drawn["YELLOW"].rolls());
}

INSTANTIATE_TEST_SUITE_P(Modes, OwnRolls,
                         ::testing::Values(ModeCase{"Offline", 6, true}, ModeCase{"Robot", 5, false},
                                           ModeCase{"Bet", 3, false}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(OwnRolls, ForcedRollsAreNotTheDie) {
  MatchFixture m(6);
  ASSERT_TRUE(m.ready());
  m.place(*m.yellow, 10);
  ASSERT_EQ(m.roll(4), TapResult::Ok);
  ASSERT_GE(m.run_until_turn("RED"), 0);
  EXPECT_EQ(m.yellow->PinFinalvalue, 14);
  EXPECT_EQ(LoadDiceTally(m.game.ctx()).rolls(), 0);
  EXPECT_FALSE(m.game.prefs().has_key(keys::kDiceTally));
}

TEST(OwnRolls, TheTallyAddsToWhatIsStoredAndKeepsTheRunWithoutASix) {
  MatchFixture m(6, seeded(5));
  ASSERT_TRUE(m.ready());
  DiceTally before;
  for (int face : {6, 1, 2, 3}) before.add(face);  // 3 rolls since the last six
  m.game.prefs().set_string(keys::kDiceTally, FormatDiceTally(before));
  ASSERT_EQ(m.game.tap("Dice"), TapResult::Ok);
  ASSERT_GE(m.run_until([&] { return m.dice->stats().rolls == 1; }), 0);
  const int face = m.values().DiceCurrentValue;
  DiceTally expected = before;
  expected.add(face);
  const DiceTally stored = LoadDiceTally(m.game.ctx());
  EXPECT_EQ(stored.faces, expected.faces);
  EXPECT_EQ(stored.current_without_six, expected.current_without_six);
  EXPECT_EQ(stored.longest_without_six, expected.longest_without_six);
}

TEST(OwnRolls, ADamagedLineIsAFreshTallyWithALogLine) {
  for (const char* damaged : {"lots of sixes", "1,2,3;4;5", "-1,0,0,0,0,0;0;0", "1,1,1,1,1,1;0;3"}) {
    SCOPED_TRACE(damaged);
    TestGame game;
    game.prefs().set_string(keys::kDiceTally, damaged);
    EXPECT_EQ(LoadDiceTally(game.ctx()).rolls(), 0);
    EXPECT_TRUE(game.log().contains("dice tally")) << "the player's count was reset: the log says so";
    RecordOwnRoll(game.ctx(), 2);
    const std::optional<DiceTally> now = ParseDiceTally(game.prefs().get_string(keys::kDiceTally));
    ASSERT_TRUE(now) << "the next roll stores a whole line again";
    EXPECT_EQ(now->rolls(), 1);
    EXPECT_EQ(now->faces[1], 1);
  }
}

TEST(OwnRolls, AMissingKeyIsAFreshTallyWithoutComplaint) {
  TestGame game;
  game.prefs().delete_key(keys::kDiceTally);
  EXPECT_EQ(LoadDiceTally(game.ctx()).rolls(), 0);
  EXPECT_FALSE(game.log().contains("dice tally"));
}

}  // namespace
}  // namespace qv::test
