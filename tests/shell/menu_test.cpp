// The main menu: bottom bar table, pages and pop-ups, back key and exit,
// sliders, share / rate / feedback.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "common/pref_keys.h"
#include "common/audio_manager.h"
#include "shell_test_support.h"

namespace qv::test {
namespace {

// Plays the menu the way a player would: a test loads it with OpenMenu, taps nodes by name and
// then checks which panels are shown. Side effects are read from the fakes behind TestGame, which
// record sounds, analytics events, share requests and opened links in order, so the last event is
// the one the latest tap caused. Sound effect 0 is the click, and its count is compared with a
// number taken earlier in the same test. Stored settings are checked through the preferences, in
// one test across a restart.
const char* const kPages[] = {"HomePanel", "RewardPanel", "RankPanel", "StorePanel", "SeasonPanel"};
// The three arrays run in parallel: one index names the page, the tab button and the analytics
// event. Adding or moving a tab means changing them together, along with the Range(0, 5) below.
const char* const kTabs[] = {"Home", "Reward", "Rank", "Store", "Season"};
const char* const kEvents[] = {"BottomHome", "BottomReward", "BottomRank", "BottomStore", "BottomSeason"};

class BottomBar : public ::testing::TestWithParam<int> {};

TEST_P(BottomBar, TabShowsItsPageAndHighlightAndMovesTheButtons) {
  TestGame game;
  OpenMenu(game);
  const int index = GetParam();
  // Counted after the menu has opened, because creating the bar plays a click of its own.
  const int clicks = SfxPlays(game, 0);
  ASSERT_EQ(game.tap(kTabs[index]), TapResult::Ok);
  EXPECT_EQ(SfxPlays(game, 0), clicks + 1) << "the bar clicks, the page does not";
  EXPECT_EQ(game.analytics().events.back(), kEvents[index]);
  // Gives the buttons time to reach their new heights before the positions are read.
  game.advance(0.45);
  for (int i = 0; i < 5; ++i) {
    // Comparing with i == index checks both sides: the chosen page is shown and the other four are
    // hidden.
    EXPECT_EQ(Shown(game, kPages[i]), i == index) << kPages[i];
    EXPECT_EQ(Shown(game, std::string("H_") + kTabs[i]), i == index) << kTabs[i];
  }
  // Heights in the order Home, Store, Rank, Reward, Season.
  const auto expected = BottomBarManager::TabHeights(index);
  // This order differs from kTabs, so the tab index is no index into the heights. Tab 1 is Reward,
  // and its raised height 15 stands at position 3 of TabHeights(1).
  const char* const order[] = {"Home", "Store", "Rank", "Reward", "Season"};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(game.find(order[i])->local_position().y, expected[i], 0.01f) << order[i];
}

INSTANTIATE_TEST_SUITE_P(Tabs, BottomBar, ::testing::Range(0, 5));

// The parameterized test takes its expected heights from TabHeights itself and would not notice a
// wrong number there, so the literal values are pinned here. The argument is the tab index, the
// columns are Home, Store, Rank, Reward, Season. Home stands at 40 when chosen and at 0 otherwise;
// the others rise to 15 and rest at -35, or -40 for Rank.
TEST(BottomBar, TheDesignsHeightTable) {
  using H = std::array<float, 5>;
  EXPECT_EQ(BottomBarManager::TabHeights(0), (H{40, -35, -40, -35, -35}));
  EXPECT_EQ(BottomBarManager::TabHeights(1), (H{0, -35, -40, 15, -35}));
  EXPECT_EQ(BottomBarManager::TabHeights(2), (H{0, -35, 15, -35, -35}));
  EXPECT_EQ(BottomBarManager::TabHeights(3), (H{0, 15, -40, -35, -35}));
  EXPECT_EQ(BottomBarManager::TabHeights(4), (H{0, -35, -40, -35, 15}));
}

TEST(BottomBar, CreatedOnHomeAndAnIndexOutsideTheTabsOnlyClicks) {
  TestGame game;
  const int before = SfxPlays(game, 0);
  OpenMenu(game);
  EXPECT_EQ(SfxPlays(game, 0), before + 1) << "the bar clicks once when it is created";
  game.advance(0.5);
  EXPECT_NEAR(game.find("Home")->local_position().y, 40, 0.01f);
  BottomBarManager* bar = game.find("BottomBar")->get_component<BottomBarManager>();
  ASSERT_TRUE(bar);
  const int clicks = SfxPlays(game, 0);
  // Called directly, since no button carries an index beyond 4. The click is still heard, while
  // highlight, height and page stay as they were.
  bar->BottomBtnSwitcher(7);
  game.advance(0.5);
  EXPECT_EQ(SfxPlays(game, 0), clicks + 1);
  EXPECT_TRUE(Shown(game, "H_Home"));
  EXPECT_NEAR(game.find("Home")->local_position().y, 40, 0.01f);
  EXPECT_TRUE(Shown(game, "HomePanel"));
}

TEST(Popups, DailyRewardAndSpinWheelOpenOverThePageAndCloseBackToIt) {
  TestGame game;
  OpenMenu(game);
  // Both pop-ups run in the same game, so the second one also shows that the first left the home
  // page usable.
  for (const auto& [open, panel, close, opened, closed] :
       {std::tuple{"OnClickSocialPanelOpen", "DailyRewardPanel", "OnClickSocialPanelClose", "DailyReward_Open",
                   "DailyReward_Close"},
        std::tuple{"OnClickSpinWheelPanelOpen", "SpinWheelPanel", "OnClickSpinWheelPanelClose", "SpinWheel_Open",
                   "SpinWheel_Close"}}) {
    ASSERT_EQ(game.tap(open), TapResult::Ok) << open;
    EXPECT_TRUE(Shown(game, panel));
    EXPECT_TRUE(Shown(game, "HomePanel"));
    EXPECT_EQ(game.analytics().events.back(), opened);
    ASSERT_EQ(game.tap(close), TapResult::Ok) << close;
    EXPECT_FALSE(Shown(game, panel));
    EXPECT_TRUE(Shown(game, "HomePanel"));
    EXPECT_EQ(game.analytics().events.back(), closed);
  }
}

// Unlike the two pop-ups above, the settings hide the home page while open, and closing them has
// to bring it back.
TEST(Popups, SettingsReplaceTheHomePage) {
  TestGame game;
  OpenMenu(game);
  ASSERT_EQ(game.tap("OnClicSettingBtn"), TapResult::Ok);
  EXPECT_TRUE(Shown(game, "SettingPanel"));
  EXPECT_FALSE(Shown(game, "HomePanel"));
  EXPECT_EQ(game.analytics().events.back(), "Setting_Open");
  ASSERT_EQ(game.tap("OnClickSettingCloseBtn"), TapResult::Ok);
  EXPECT_FALSE(Shown(game, "SettingPanel"));
  EXPECT_TRUE(Shown(game, "HomePanel"));
  EXPECT_EQ(game.analytics().events.back(), "Setting_Close");
}

TEST(StoreTabs, EachSectionShowsItselfAndItsHighlightOnly) {
  TestGame game;
  OpenMenu(game);
  ASSERT_EQ(game.tap("Store"), TapResult::Ok);
  ASSERT_EQ(game.tap("BoardsClickinShop"), TapResult::Ok);
  EXPECT_TRUE(Shown(game, "Boards"));
  EXPECT_TRUE(Shown(game, "BoardBtnBase"));
  EXPECT_FALSE(Shown(game, "Themes"));
  EXPECT_FALSE(Shown(game, "ThemeBtnBase"));
  // Switching from Boards to Themes shows that the section opened before is hidden again along
  // with its highlight.
  ASSERT_EQ(game.tap("ThemesClickinShop"), TapResult::Ok);
  EXPECT_TRUE(Shown(game, "Themes"));
  EXPECT_TRUE(Shown(game, "ThemeBtnBase"));
  EXPECT_FALSE(Shown(game, "Boards"));
  EXPECT_FALSE(Shown(game, "BoardBtnBase"));
}

TEST(BackKey, HoldingItKeepsTheExitPanelAndClicksEveryFrame) {
  TestGame game;
  OpenMenu(game);
  const int clicks = SfxPlays(game, 0);
  // The key stays down for three frames, and each of them counts as a press: three clicks. The
  // exit panel must stay open through the repeats and not flip shut on the second frame.
  game.engine().input().set_back_key(true);
  for (int i = 0; i < 3; ++i) game.frame();
  game.engine().input().set_back_key(false);
  EXPECT_EQ(SfxPlays(game, 0), clicks + 3);
  EXPECT_TRUE(Shown(game, "ExitPanel"));
  EXPECT_FALSE(Shown(game, "HomePanel"));
  game.frame();
  EXPECT_EQ(SfxPlays(game, 0), clicks + 3) << "released: no more clicks";
  ASSERT_EQ(game.tap("OnClickExitCloseBtn"), TapResult::Ok);
  EXPECT_FALSE(Shown(game, "ExitPanel"));
  EXPECT_TRUE(Shown(game, "HomePanel"));
}

TEST(Exit, YesLogsAndAsksToQuit) {
  TestGame game;
  OpenMenu(game);
  ASSERT_EQ(game.tap("OnClickExitBtn"), TapResult::Ok);
  // The exit button just asks; the quit flag is set by the answer Yes.
  EXPECT_FALSE(game.ctx().quit_requested);
  ASSERT_EQ(game.tap("OnClickYes"), TapResult::Ok);
  EXPECT_EQ(game.analytics().events.back(), "Exit_Game");
  EXPECT_TRUE(game.ctx().quit_requested);
}

TEST(Sliders, MusicAtZeroIsStoredMutesAtOnceAndSurvivesARestart) {
  // A random suffix keeps runs at the same time out of each other's directory.
  const auto dir =
      std::filesystem::temp_directory_path() / ("quorvane-slider-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  {
    TestGameOptions o;
    o.data_dir = dir;
    TestGame game(o);
    OpenMenu(game);
    ASSERT_EQ(game.tap("OnClicSettingBtn"), TapResult::Ok);
    // Setting the slider must reach both the preference and the playing source at once, with no
    // save step in between.
    game.find("musicSlider")->slider()->set_value(0.0f);
    EXPECT_FLOAT_EQ(game.prefs().get_float(keys::kMusic), 0.0f);
    EXPECT_FLOAT_EQ(game.ctx().audio_manager().musicSource().volume(), 0.0f);
    game.find("sfxSlider")->slider()->set_value(0.25f);
    EXPECT_FLOAT_EQ(game.ctx().audio_manager().sfxSource().volume(), 0.25f);
  }
  {
    // The first game has been destroyed at the end of its block, so this one can know the values
    // only from the shared directory.
    TestGameOptions o;
    o.data_dir = dir;
    TestGame game(o);
    // Read before the menu is opened: the stored volume applies from the start, without the
    // settings page. A stored 0 must stay 0 and not be taken for a missing value.
    EXPECT_FLOAT_EQ(game.ctx().audio_manager().musicSource().volume(), 0.0f);
    OpenMenu(game);
    EXPECT_FLOAT_EQ(game.find_any("musicSlider")->slider()->value, 0.0f);
    EXPECT_FLOAT_EQ(game.find_any("sfxSlider")->slider()->value, 0.25f);
  }
  std::filesystem::remove_all(dir);
}

TEST(MenuStart, CreatesTheBetKey) {
  TestGame game;
  // A missing key also reads as 0, so has_key is needed to tell that nothing was stored.
  EXPECT_FALSE(game.prefs().has_key(keys::kBet));
  EXPECT_EQ(game.prefs().get_int(keys::kBet), 0);
  OpenMenu(game);
  EXPECT_EQ(game.prefs().get_int(keys::kBet), 1);
}

TEST(MenuStart, RoomsConnectFirstAndTheBetLabelsFollowTheOtherLabels) {
  // Declared before the game because the hooks keep a reference to it; it is destroyed after them.
  std::vector<std::string> seen;
  TestGame game;
  Record(game).coins = 4321;
  MenuExtensions& menu = game.ctx().menu;
  auto describe = [&seen](const char* step, Context& c, Node& root) {
    GameController* gc =
        root.find("GameController") ? root.find("GameController")->get_component<GameController>() : nullptr;
    seen.push_back(std::string(step) + (gc && c.game_controller == gc ? " instance" : " no-instance") +
                   (c.prefs().has_key(keys::kBet) ? " bet" : " no-bet") + " coins=" + gc->Cointext->text()->text);
  };
  // Inserted at the front, so that each probe sees the state before the hooks already registered
  // in its list have run.
  menu.connect_rooms.insert(menu.connect_rooms.begin(),
                            [describe](Context& c, Node& root) { describe("connect", c, root); });
  menu.on_menu_start.insert(menu.on_menu_start.begin(),
                            [describe](Context& c, Node& root) { describe("bet-labels", c, root); });
  OpenMenu(game);
  // The first entry shows the controller already set, but no bet key and the coin label still at
  // 0. By the second, the key exists and the label shows the record's 4321.
  EXPECT_EQ(seen, (std::vector<std::string>{"connect instance no-bet coins=0", "bet-labels instance bet coins=4321"}));
}

TEST(Share, PutsTheMessageAndTheStorePageOnTheShareSheet) {
  TestGame game;
  OpenMenu(game);
  ASSERT_EQ(game.tap("OnSharebtnClick"), TapResult::Ok);
  EXPECT_TRUE(game.share().shared.empty()) << "shared at the end of the frame";
  game.frame();
  ASSERT_EQ(game.share().shared.size(), 1u);
  const auto& s = game.share().shared[0];
  EXPECT_EQ(s.subject,
            "Hey I am playing this awesome New Game called Quorvane \xF0\x9F\x98\x8B \n Do give it try and enjoy. \n");
  EXPECT_EQ(s.title, "Quorvane");
  EXPECT_EQ(s.text, "https://play.google.com/store/apps/details?id=com.quorvane.game");
  EXPECT_EQ(s.chooser_title, "Share Via");
}

TEST(RateAndFeedback, OpenTheStorePageAndTheEscapedMail) {
  TestGame game;
  OpenMenu(game);
  ASSERT_EQ(game.tap("SubmitRateUs"), TapResult::Ok);
  ASSERT_EQ(game.tap("SupportMail"), TapResult::Ok);
  ASSERT_EQ(game.urls().opened.size(), 2u);
  EXPECT_EQ(game.urls().opened[0], "https://play.google.com/store/apps/details?id=com.quorvane.game");
  // The "&" between subject and body stays plain because it separates the fields; the spaces and
  // the colon inside them are escaped.
  EXPECT_EQ(game.urls().opened[1],
            "mailto:support@quorvane.invalid?subject=Quorvane%20Feedback"
            "&body=%20Give%20You%20Valuable%20Feedback%20here%3A");
}

TEST(MyEscapeURL, SpacesArriveAsPercentTwentyAndPlusAsItsCode) {
  // "a + b" is the telling case: its spaces become %20 while the real plus becomes %2B, so the two
  // cannot be mixed up. A character of two UTF-8 bytes gives two codes, and "-_.*" pass unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"a b", "a%20b"},
      {"1+1=2", "1%2B1%3D2"},
      {"a + b", "a%20%2B%20b"},
      {"Safe-_.*Az09", "Safe-_.*Az09"},
      {"&?/#%", "%26%3F%2F%23%25"},
      {"\xC3\xA9", "%C3%A9"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(GameController::MyEscapeURL(in), out) << in;
}

}  // namespace
}  // namespace qv::test
