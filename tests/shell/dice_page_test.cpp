// The profile's dice page shows the stored tally: each face's count, the
// share of sixes, the fairness verdict and the longest run without a six;
// a damaged stored line shows a fresh tally; and the realtime rolls this
// device checked against both devices' dice links. And the settings' odds-bar
// toggle: off by default, stored at once, its caption saying which.
#include <gtest/gtest.h>

#include "common/pref_keys.h"
#include "common/ui_kit.h"
#include "match/dice_tally.h"
#include "shell/dice_page.h"
#include "shell_test_support.h"

namespace qv::test {
namespace {

// Drives two screens that rest on stored preferences: a test writes the stored value, opens the
// screen with taps and reads the captions back. The dice button is reached through the profile, so
// this helper needs the menu open and taps the profile button first. Tallies are stored before the
// page opens, because the page takes its texts from the store when it is shown. The odds-bar tests
// also go the other way: a tap must change the stored value and the caption together.
void OpenDicePage(TestGame& game) {
  ASSERT_EQ(game.tap("OnClickProfileBtn"), TapResult::Ok);
  ASSERT_EQ(game.tap("OnClickDiceBtn"), TapResult::Ok);
  game.frame();
  ASSERT_TRUE(Shown(game, "DicePanel"));
}

TEST(DicePage, ShowsTheStoredNumbers) {
  TestGame game;
  game.prefs().set_string(keys::kDiceTally, "210,190,205,200,195,214;31;4");
  OpenMenu(game);
  OpenDicePage(game);
  const char* counts[] = {"210", "190", "205", "200", "195", "214"};
  for (int face = 1; face <= 6; ++face)
    EXPECT_EQ(TextOf(game, "DiceFace" + std::to_string(face)), counts[face - 1]) << face;
  EXPECT_EQ(TextOf(game, "SixShare"), "Sixes: 17.6%");  // 214 of 1214
  const DiceTally t = *ParseDiceTally("210,190,205,200,195,214;31;4");
  EXPECT_EQ(TextOf(game, "DiceVerdict"), FairnessVerdict(t));
  // The total is 210 + 190 + 205 + 200 + 195 + 214 = 1214. The prefix pins the wording without
  // fixing the p value, which the comparison with FairnessVerdict above covers.
  EXPECT_EQ(TextOf(game, "DiceVerdict").rfind("fair: 1214 rolls, p = ", 0), 0u);
  EXPECT_EQ(TextOf(game, "LongestWithoutSix"), "Longest run without a six: 31");
  EXPECT_EQ(TextOf(game, "VerifiedRolls"), "Friends match rolls verified by both devices: 0");

  ASSERT_EQ(game.tap("OnClickDiceClose"), TapResult::Ok);
  EXPECT_FALSE(Shown(game, "DicePanel"));
  EXPECT_TRUE(Shown(game, "ProfilePanel")) << "closing the page goes back to the profile";
}

TEST(DicePage, ReadsTheTallyAgainEachTimeItIsShown) {
  TestGame game;
  OpenMenu(game);
  OpenDicePage(game);
  // With nothing stored the total is 0, and the share must still read 0.0% although there is
  // nothing to divide by.
  EXPECT_EQ(TextOf(game, "DiceVerdict"), "too few rolls to tell: 0 rolls");
  EXPECT_EQ(TextOf(game, "SixShare"), "Sixes: 0.0%");
  ASSERT_EQ(game.tap("OnClickDiceClose"), TapResult::Ok);
  game.prefs().set_string(keys::kDiceTally, "1,0,0,0,0,2;1;0");
  game.prefs().set_int(keys::kVerifiedRolls, 34);
  // Closing went back to the profile, so the dice button can be tapped directly. The new tally
  // holds 1 + 2 = 3 rolls, and 2 / 3 gives 66.7%.
  ASSERT_EQ(game.tap("OnClickDiceBtn"), TapResult::Ok);
  game.frame();
  EXPECT_EQ(TextOf(game, "DiceFace6"), "2");
  EXPECT_EQ(TextOf(game, "SixShare"), "Sixes: 66.7%");
  EXPECT_EQ(TextOf(game, "DiceVerdict"), "too few rolls to tell: 3 rolls");
  EXPECT_EQ(TextOf(game, "VerifiedRolls"), "Friends match rolls verified by both devices: 34");
}

TEST(DicePage, ADamagedLineShowsAFreshTallyAndIsLogged) {
  TestGame game;
  // Three counts where six belong, and a run that is no number. The readable part is dropped too:
  // faces 1 to 3 must show 0, not 6.
  game.prefs().set_string(keys::kDiceTally, "6,6,6;x");
  OpenMenu(game);
  OpenDicePage(game);
  for (int face = 1; face <= 6; ++face) EXPECT_EQ(TextOf(game, "DiceFace" + std::to_string(face)), "0");
  EXPECT_EQ(TextOf(game, "LongestWithoutSix"), "Longest run without a six: 0");
  EXPECT_TRUE(game.log().contains("dice tally"));
}

TEST(DicePage, PercentTextRoundsToOneDecimal) {
  // 0.99996 is 99.996% and rounds up to 100.0%; 0.1764 is 17.64% and rounds down. A negative share
  // is shown as 0.0%.
  const struct {
    double share;
    const char* text;
  } cases[] = {{0, "0.0%"}, {1, "100.0%"}, {1.0 / 6, "16.7%"}, {0.1764, "17.6%"}, {0.99996, "100.0%"}, {-1, "0.0%"}};
  for (const auto& c : cases) EXPECT_EQ(PercentText(c.share), c.text) << c.share;
}

TEST(OddsBarSetting, IsOffByDefaultAndStoredAtOnce) {
  TestGame game;
  OpenMenu(game);
  ASSERT_EQ(game.tap("OnClicSettingBtn"), TapResult::Ok);
  // The pointer is kept across both taps, so the caption has to change on this same node.
  Node* toggle = game.find("OnClickOddsBar");
  ASSERT_TRUE(toggle);
  EXPECT_EQ(ui::Caption(*toggle)->text, "Odds bar: Off");
  EXPECT_EQ(game.prefs().get_int(keys::kOddsBar), 0);

  ASSERT_EQ(game.tap("OnClickOddsBar"), TapResult::Ok);
  EXPECT_EQ(game.prefs().get_int(keys::kOddsBar), 1);
  EXPECT_EQ(ui::Caption(*toggle)->text, "Odds bar: On");
  ASSERT_EQ(game.tap("OnClickOddsBar"), TapResult::Ok);
  EXPECT_EQ(game.prefs().get_int(keys::kOddsBar), 0);
  EXPECT_EQ(ui::Caption(*toggle)->text, "Odds bar: Off");
}

TEST(OddsBarSetting, TheCaptionFollowsTheStoredValue) {
  TestGame game;
  // Stored before the menu loads, so the caption can come from nothing but the preference.
  game.prefs().set_int(keys::kOddsBar, 1);
  OpenMenu(game);
  ASSERT_EQ(game.tap("OnClicSettingBtn"), TapResult::Ok);
  EXPECT_EQ(ui::Caption(*game.find("OnClickOddsBar"))->text, "Odds bar: On");
}

}  // namespace
}  // namespace qv::test
