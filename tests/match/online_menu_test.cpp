// The bet match's menu side: level changes at both ends, what play charges
// against what the panel shows, the coin check, no charge without a
// connection, and the opponent search's timings, sounds and stored identity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <span>
#include <string>

#include "common/resources.h"
#include "engine/node.h"
#include "match/bet_menu.h"
#include "match/opponent_names.h"
#include "match/opponent_search.h"
#include "record/data_manager.h"
#include "common/audio_manager.h"
#include "support/test_game.h"

namespace qv::test {
namespace {

constexpr double kFrame_s = 1.0 / 60.0;

/// The menu with the bet panel open, and handles on the bet menu and the player record.
class BetMenuFixture {
 public:
  // The level and the coins have to be stored before scene 1 loads, since the menu fills its
  // labels from them at its start. menu and search stay null if their nodes are not there, which
  // ready() reports.
  explicit BetMenuFixture(int bet_level = 1, std::int32_t coins = 5000, TestGameOptions options = {}) : game(options) {
    InstallBetMenu(game.ctx());  // the match scenes already set it; a second call changes nothing
    game.prefs().set_int("Bet", bet_level);
    player().coins = coins;  // before the menu shows it
    game.load_scene(1);
    if (Node* n = game.find_any("BetMenu")) menu = n->get_component<BetMenu>();
    if (Node* n = game.find_any("OpponentSearch")) search = n->get_component<OpponentSearch>();
  }
  bool ready() { return menu && search; }
  PlayerData& player() { return game.ctx().data_manager().playerData; }
  // Reads a label whether or not it is showing, so tests can check the bet panel's texts without
  // opening it. The name must be a text node of the loaded scene.
  std::string text(const char* name) { return game.find_any(name)->text()->text; }
  bool shown(const char* name) { return game.find_any(name)->active_in_hierarchy(); }
  // Counts from the start of the game, including the sounds of the menu's start, so tests take a
  // first count and compare the difference.
  int count_clip(int sfx) {
    const auto clips = game.audio().clips();
    return static_cast<int>(std::count(clips.begin(), clips.end(), res::sfx(sfx)));
  }
  /// The loop flag of the last play of sound effect `sfx`.
  bool last_play_looped(int sfx) {
    // Searches from the newest play backwards, since one effect may have been played several times
    // with different loop flags.
    for (auto it = game.audio().plays.rbegin(); it != game.audio().plays.rend(); ++it)
      if (it->clip == res::sfx(sfx)) return it->loop;
    ADD_FAILURE() << "sound effect " << sfx << " never played";
    return false;
  }
  // ASSERT_EQ returns from this method alone: a failed tap marks the test as failed, but the test
  // goes on after the call.
  void open_bet_panel() { ASSERT_EQ(game.tap("OnClickOnlineBtntoBet"), TapResult::Ok); }

  TestGame game;
  BetMenu* menu = nullptr;
  OpponentSearch* search = nullptr;
};

TEST(BetPanel, OpensOverTheHomePageAndCloses) {
  BetMenuFixture m;
  ASSERT_TRUE(m.ready());
  const int clicks = m.count_clip(0);  // the bottom bar's own at start-up
  m.open_bet_panel();
  EXPECT_TRUE(m.shown("BetPanel"));
  EXPECT_FALSE(m.shown("HomePanel"));
  EXPECT_EQ(m.game.tap("OnClickOnlineBtntoBetClose"), TapResult::Ok);
  EXPECT_FALSE(m.shown("BetPanel"));
  EXPECT_TRUE(m.shown("HomePanel"));
  EXPECT_EQ(m.count_clip(0) - clicks, 2);
}

// --- level changes ---------------------------------------------------------------------

struct LevelCase {
  const char* what;
  int stored;
  // Node to tap: BetNafi takes the level down, BetJamah up.
  const char* button;
  int expected;
  const char* stake;
  const char* prize;
};

class BetLevelChange : public ::testing::TestWithParam<LevelCase> {};

// The new level is the stored one plus or minus 1, held within 1 to 6: 1 down gives 0 and so 1, 9
// down gives 8 and so 6, and a bad 0 up gives 1 with nothing to clamp. The result is written back
// to the settings and to both copies of the two labels.
TEST_P(BetLevelChange, ClampsAndShowsTheLevel) {
  const LevelCase& c = GetParam();
  BetMenuFixture m(c.stored);
  ASSERT_TRUE(m.ready());
  m.open_bet_panel();
  const int clicks = m.count_clip(0);
  ASSERT_EQ(m.game.tap(c.button), TapResult::Ok);
  EXPECT_EQ(m.game.prefs().get_int("Bet"), c.expected);
  EXPECT_EQ(m.text("Bettext"), c.stake);
  EXPECT_EQ(m.text("Bettext1"), c.stake);
  EXPECT_EQ(m.text("Wintext"), c.prize);
  EXPECT_EQ(m.text("Wintext1"), c.prize);
  // Only the level up plays the click.
  EXPECT_EQ(m.count_clip(0) - clicks, std::string(c.button) == "BetJamah" ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, BetLevelChange,
                         ::testing::Values(LevelCase{"down_at_1_stays_1", 1, "BetNafi", 1, "500", "1000"},
                                           LevelCase{"down_from_2", 2, "BetNafi", 1, "500", "1000"},
                                           LevelCase{"down_from_6", 6, "BetNafi", 5, "50000", "100000"},
                                           LevelCase{"up_at_6_stays_6", 6, "BetJamah", 6, "100000", "200000"},
                                           LevelCase{"up_from_5", 5, "BetJamah", 6, "100000", "200000"},
                                           LevelCase{"up_from_3", 3, "BetJamah", 4, "10000", "20000"},
                                           LevelCase{"up_from_a_bad_0", 0, "BetJamah", 1, "500", "1000"},
                                           LevelCase{"down_from_a_bad_9", 9, "BetNafi", 6, "100000", "200000"}),
                         [](const auto& case_info) { return std::string(case_info.param.what); });

// From 0 the down button reaches -1, which is raised to 1, and the up button reaches 1 directly.
// The key is deleted after the menu has loaded, so the buttons must read the setting afresh at the
// tap.
TEST(BetPanel, MissingLevelReadsAsZeroSoBothButtonsGiveLevelOne) {
  for (const char* button : {"BetNafi", "BetJamah"}) {
    BetMenuFixture m(3);
    ASSERT_TRUE(m.ready());
    m.open_bet_panel();
    m.game.prefs().delete_key("Bet");
    ASSERT_EQ(m.game.tap(button), TapResult::Ok);
    EXPECT_EQ(m.game.prefs().get_int("Bet", -1), 1) << button;
    EXPECT_EQ(m.text("Bettext"), "500") << button;
  }
}

// Start and buttons treat a level outside the table differently: the start leaves 8 stored and the
// labels untouched, while a tap on a level button pulls it into range.
TEST(BetPanel, MenuStartShowsTheStoredLevelAndLeavesABadOne) {
  BetMenuFixture five(5);
  ASSERT_TRUE(five.ready());
  EXPECT_EQ(five.text("Bettext"), "50000");
  EXPECT_EQ(five.text("Wintext1"), "100000");
  BetMenuFixture bad(8);
  ASSERT_TRUE(bad.ready());
  EXPECT_EQ(bad.text("Bettext"), "500") << "the labels keep what the screen gave them";
  EXPECT_EQ(bad.game.prefs().get_int("Bet"), 8);
}

// --- play ---------------------------------------------------------------------------------

struct PlayCase {
  const char* what;
  int level;
  std::int32_t coins;
  bool starts;
  std::int32_t coins_after;
  const char* log;  // the message when the coins are short
};

class BetPlay : public ::testing::TestWithParam<PlayCase> {};

// The coins need to reach the charge, not exceed it: 500 at level 1 starts and leaves 0, 499 does
// not. Level 2 takes 2000 - 500 = 1500. When the coins are short, nothing is taken, one toast is
// shown and the log names the amount needed.
TEST_P(BetPlay, ChargesTheLevelsChargeOrSaysTheCoinsAreShort) {
  const PlayCase& c = GetParam();
  BetMenuFixture m(c.level, c.coins);
  ASSERT_TRUE(m.ready());
  m.open_bet_panel();
  ASSERT_EQ(m.game.tap("PlayGame"), TapResult::Ok);
  EXPECT_EQ(m.player().coins, c.coins_after);
  EXPECT_EQ(m.shown("Connectingpanel"), c.starts);
  EXPECT_EQ(m.search->searching(), c.starts);
  if (c.starts) {
    EXPECT_TRUE(m.game.toasts().shown.empty());
    for (const char* n : {"Cointext", "Cointext1", "Cointext2"})
      EXPECT_EQ(m.text(n), std::to_string(c.coins_after)) << n;
    // The stake is on the disk by the next frame: a killed game does not give it back.
    m.game.frame();
    const auto saved = m.game.saved_record();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->coins, c.coins_after);
    EXPECT_TRUE(m.shown("BetBase"));
    // A second play during the search is covered, and the code path charges nothing more.
    EXPECT_EQ(m.game.tap("PlayGame"), TapResult::Covered);
    // Calling PlayGame directly bypasses the covering panel, so this shows that the running search
    // itself blocks a second charge.
    m.menu->PlayGame();
    EXPECT_EQ(m.player().coins, c.coins_after);
  } else {
    EXPECT_TRUE(m.game.log().contains(c.log)) << c.log;
    ASSERT_EQ(m.game.toasts().shown.size(), 1u);
    EXPECT_EQ(m.game.toasts().shown[0].text, "No enough coins!");
    EXPECT_TRUE(m.shown("BetPanel"));
  }
}

// At levels 5 and 6 the cases test the charge, 20000 and 50000, which is lower than the shown
// stake; a check against the label would turn 20000 coins away at level 5.
INSTANTIATE_TEST_SUITE_P(Table, BetPlay,
                         ::testing::Values(PlayCase{"level1_exactly_500_leaves_0", 1, 500, true, 0, ""},
                                           PlayCase{"level1_short", 1, 499, false, 499, "500 Coins Need"},
                                           PlayCase{"level2", 2, 2000, true, 500, ""},
                                           PlayCase{"level3_short", 3, 4999, false, 4999, "5000 Coins Need"},
                                           PlayCase{"level4", 4, 10000, true, 0, ""},
                                           PlayCase{"level5_charges_20000_not_the_50000_shown", 5, 20000, true, 0, ""},
                                           PlayCase{"level5_short", 5, 19999, false, 19999, "20000 Coins Need"},
                                           PlayCase{"level6_charges_50000_not_the_100000_shown", 6, 60000, true, 10000,
                                                    ""},
                                           PlayCase{"level6_short", 6, 49999, false, 49999, "50000 Coins Need"}),
                         [](const auto& case_info) { return std::string(case_info.param.what); });

TEST(BetPanel, StoredLevelOutsideTheTableDoesNothing) {
  // A million coins cover any charge in the table, so it is the level 7 that keeps the search from
  // starting.
  BetMenuFixture m(7, 1000000);
  ASSERT_TRUE(m.ready());
  const int clicks = m.count_clip(0);
  m.open_bet_panel();
  ASSERT_EQ(m.game.tap("PlayGame"), TapResult::Ok);
  EXPECT_EQ(m.player().coins, 1000000);
  EXPECT_FALSE(m.search->searching());
  EXPECT_EQ(m.count_clip(0) - clicks, 2) << "the open and the play click";
}

TEST(BetPanel, NoConnectionShowsTheToastAndChargesNothing) {
  BetMenuFixture m(3, 8000);
  ASSERT_TRUE(m.ready());
  m.open_bet_panel();
  m.game.network().online = false;
  // The connection is checked before the coins are taken; the other order would need a refund on
  // this path.
  ASSERT_EQ(m.game.tap("PlayGame"), TapResult::Ok);
  ASSERT_EQ(m.game.toasts().shown.size(), 1u);
  EXPECT_EQ(m.game.toasts().shown[0].text, "Check internet connection!");
  EXPECT_TRUE(m.game.log().contains("Error. Check internet connection!"));
  EXPECT_EQ(m.player().coins, 8000) << "nothing is charged for a search that cannot start";
  EXPECT_EQ(m.text("Cointext"), "8000");
  EXPECT_FALSE(m.shown("Connectingpanel"));
  // A search takes 4 + 2 = 6 s to leave the menu, so after 7 s in scene 1 none can have been
  // running.
  m.game.advance(7);
  EXPECT_EQ(m.game.engine().scenes().active_number(), 1);
  // Back online, the same tap plays.
  m.game.network().online = true;
  ASSERT_EQ(m.game.tap("PlayGame"), TapResult::Ok);
  EXPECT_EQ(m.player().coins, 3000);
  EXPECT_TRUE(m.search->searching());
}

// --- the search -----------------------------------------------------------------------------

class OpponentSearchTiming : public ::testing::TestWithParam<std::uint64_t> {};

// Two clocks are at work: the search counts 4 s of game time, the display of the opponent 2 s of
// real time. Setting the time scale to 0 in both phases tells them apart, as it holds the first
// and not the second.
TEST_P(OpponentSearchTiming, SearchesFourGameSecondsShowsTwoRealSecondsThenLoads) {
  TestGameOptions o;
  o.seed = GetParam();
  BetMenuFixture m(1, 5000, o);
  ASSERT_TRUE(m.ready());
  m.open_bet_panel();
  ASSERT_EQ(m.game.tap("PlayGame"), TapResult::Ok);

  // Searching: sound 12 looped, the loading indicator over a hidden picture.
  EXPECT_EQ(m.count_clip(12), 1);
  EXPECT_TRUE(m.last_play_looped(12));
  EXPECT_TRUE(m.shown("DPLoading"));
  EXPECT_FALSE(m.game.find_any("RedPlayerDP")->image()->enabled);
  // The name is stored when the opponent is found and not at the tap, so the key is absent during
  // the search.
  EXPECT_FALSE(m.game.prefs().has_key("oppname"));
  EXPECT_EQ(m.game.ctx().engine.find_active("Connectingpanel")->find("Title")->text()->text, "Finding Opponent");

  // Game time stopped: the search does not end, however long.
  m.game.engine().clock().set_time_scale(0);
  m.game.advance(6);
  EXPECT_EQ(m.count_clip(13), 0);
  m.game.engine().clock().set_time_scale(1);
  m.game.frame();  // the scale takes effect from the next frame

  double t = 0;
  // Sound effect 13 marks the find; its first play ends the loop, and 5 s bound it.
  while (m.count_clip(13) == 0 && t < 5) {
    m.game.frame(kFrame_s);
    t += kFrame_s;
  }
  EXPECT_NEAR(t, 4.0, 3 * kFrame_s);
  EXPECT_FALSE(m.last_play_looped(13));
  EXPECT_FALSE(m.game.ctx().audio_manager().sfxSource().loop()) << "the effects channel stops looping";
  EXPECT_FALSE(m.shown("DPLoading"));

  // The opponent: a name of the first 35 and an avatar 0..34, shown and stored.
  const std::string name = m.game.prefs().get_string("oppname");
  const auto first35 = std::span(kOpponentNames).first(kOpponentDrawCount);
  EXPECT_NE(std::find(first35.begin(), first35.end(), name), first35.end()) << name;
  EXPECT_EQ(m.text("RedPlayerName"), name);
  EXPECT_EQ(m.game.ctx().engine.find_active("Connectingpanel")->find("Title")->text()->text, "Opponent Found");
  const int pic = m.game.prefs().get_int("opppic", -1);
  EXPECT_GE(pic, 0);
  EXPECT_LT(pic, kOpponentDrawCount);
  EXPECT_EQ(m.game.find_any("RedPlayerDP")->image()->path, res::avatar(pic));
  EXPECT_TRUE(m.game.find_any("RedPlayerDP")->image()->enabled);

  // Two seconds of real time, even with game time stopped, then the loading screen.
  m.game.engine().clock().set_time_scale(0);
  // Stops 3 frames short of 2 s, at 1.95 s, where the menu must still be up. The 4 frames after
  // that pass 2 s by one frame.
  m.game.advance(2.0 - 3 * kFrame_s);
  EXPECT_EQ(m.game.engine().scenes().active_number(), 1);
  m.game.advance(4 * kFrame_s);
  // The match to open, scene 3, is noted in the data manager while scene 2, the loading screen, is
  // active.
  EXPECT_EQ(m.game.ctx().data_manager().scene, 3);
  EXPECT_EQ(m.game.engine().scenes().active_number(), 2);
}

INSTANTIATE_TEST_SUITE_P(Seeds, OpponentSearchTiming, ::testing::Values(1u, 7u, 2024u));

TEST(OpponentSearch, TicTacToeButtonSearchesWithoutAStakeAndOpensSceneSeven) {
  // Level 6 would charge 50000 and the coins cover it, so 100000 left at the end shows that this
  // way in takes no stake.
  BetMenuFixture m(6, 100000);
  ASSERT_TRUE(m.ready());
  ASSERT_EQ(m.game.tap("OnClickTicTacBtn"), TapResult::Ok);
  EXPECT_TRUE(m.shown("Connectingpanel"));
  EXPECT_FALSE(m.shown("BetBase"));
  EXPECT_FALSE(m.shown("HomePanel"));
  EXPECT_TRUE(m.last_play_looped(12));
  m.game.advance(6.1);
  EXPECT_EQ(m.player().coins, 100000);
  EXPECT_TRUE(m.game.prefs().has_key("oppname"));
  EXPECT_EQ(m.game.ctx().data_manager().scene, 7);
}

TEST(OpponentNames, AreHandlesOfFiveToSixteenSafeCharacters) {
  for (std::string_view name : kOpponentNames) {
    EXPECT_GE(name.size(), 5u) << name;
    EXPECT_LE(name.size(), 16u) << name;
    // The cast is needed because isalnum has undefined behaviour for a negative char, which a byte
    // above 127 can be.
    for (char ch : name) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-') << name;
    // The name is counted in its own list, so 1 means no duplicate.
    EXPECT_EQ(std::count(kOpponentNames.begin(), kOpponentNames.end(), name), 1) << name;
  }
}

}  // namespace
}  // namespace qv::test
