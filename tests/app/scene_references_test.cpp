// A screen whose builder left out a reference its controller needs: the
// controller says which at its start, as a failed check (a test run aborts on
// it; here it is caught), and the match stays off instead of failing at the
// first roll. What the design lets a screen go without is no failed check.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/scenes.h"
#include "engine/node.h"
#include "economy/daily_reward.h"
#include "economy/reward_manager.h"
#include "economy/season_controller.h"
#include "economy/spin_wheel_manager.h"
#include "match/bet_menu.h"
#include "match/match_token.h"
#include "match/online_dice.h"
#include "match/turn_controller.h"
#include "net/dice_controller.h"
#include "net/rooms_menu.h"
#include "net/text_chat_controller.h"
#include "record/data_manager.h"
#include "shell/game_controller.h"
#include "services/ads_manager.h"
#include "services/house_ads.h"
#include "services/rank_manager.h"
#include "support/test_game.h"
#include "test_main/caught_asserts.h"
#include "tictactoe/game_controller_online.h"

namespace qv::test {
namespace {

// Loads real screens, clears a reference that a controller holds, and checks how the controller
// takes it at its start. Both tests walk a table whose rows name a scene, a lambda that clears
// something in the freshly loaded scene and, where needed, a lambda that taps a hidden panel open.
// For a needed reference the test expects exactly one failed check and a switched-off controller
// node; for an optional one it expects no failed check and a node that is still active. The
// lambdas reach controllers by node name through component, which records a test failure if the
// node or component is not found.
template <class T>
T& component(TestGame& game, std::string_view node) {
  Node* n = game.find_any(node);
  EXPECT_NE(n, nullptr) << node;
  T* c = n ? n->get_component<T>() : nullptr;
  EXPECT_NE(c, nullptr) << node;
  return *c;
}

// One row of the table below. The string in reported may be a part of the failed check's line,
// while stays_off must be a node name that find_any can resolve.
struct MissingReference {
  const char* what;
  int scene;
  std::function<void(TestGame&)> remove;     ///< between the build and the first frame
  const char* reported;                      ///< what the failed check says
  const char* stays_off;                     ///< the node whose controller found it missing
  std::function<void(TestGame&)> open = {};  ///< what first shows a controller built hidden
};

// Rows that give reported as QV_ASSERT(Name) pin the checked expression; rows with a phrase pin
// the check's message, so rewording that message in a controller breaks its row. A row has to trip
// a single check, because the loop accepts one line and no more, and a row for a controller that
// is built hidden also needs open.
const MissingReference kMissing[] = {
    {"offline turn controller without its yellow token", scene::kOfflineMatch,
     [](TestGame& g) { component<TurnController>(g, "Dice").YellowPin = nullptr; }, "QV_ASSERT(YellowPin)", "Dice"},
    {"robot turn controller without its timer", scene::kRobotMatch,
     [](TestGame& g) { component<TurnController>(g, "Dice").TimerImage = nullptr; }, "TimerImage", "Dice"},
    {"bet match without its connection-loss panel", scene::kOnlineMatch,
     [](TestGame& g) { component<TurnController>(g, "Dice").ConnectionLosePanel = nullptr; },
     "a mode that pauses without a connection has its panel", "Dice"},
    {"bet match without its emoji picker", scene::kOnlineMatch,
     [](TestGame& g) { component<DiceOnlineScript>(g, "Dice").Emojipanel = nullptr; }, "QV_ASSERT(Emojipanel)", "Dice"},
    {"token without its path", scene::kOfflineMatch,
     [](TestGame& g) { component<MatchToken>(g, "RedPin").Path = nullptr; }, "QV_ASSERT(Path)", "RedPin"},
    {"single-device token without its turn controller", scene::kRobotMatch,
     [](TestGame& g) { component<MatchToken>(g, "YellowPin").Dice = nullptr; },
     "a single-device token has its turn controller", "YellowPin"},
    {"realtime die without its leave panel", scene::kRealtime,
     [](TestGame& g) { component<DiceController>(g, "Dice").LeavePanel = nullptr; }, "QV_ASSERT(LeavePanel)", "Dice"},
    {"realtime chat without its room link", scene::kRealtime,
     [](TestGame& g) { component<TextChatController>(g, "TextChat").link = nullptr; }, "the screen's room link",
     "TextChat"},
    {"tic-tac-toe without a strike-through", scene::kTicTac,
     [](TestGame& g) { component<GameControllerOnline>(g, "GameControllerOnline").winningLines[3] = nullptr; },
     "eight strike-throughs", "GameControllerOnline"},
    {"menu without its music slider", scene::kMenu,
     [](TestGame& g) { component<GameController>(g, "GameController").musicSlider = nullptr; }, "musicSlider",
     "GameController"},
    {"watch-ad track without its progress bar", scene::kMenu,
     [](TestGame& g) { component<RewardManager>(g, "RewardManager").progressBarFill = nullptr; }, "progressBarFill",
     "RewardManager", [](TestGame& g) { g.tap("Reward"); }},
    {"daily reward without its fourth day's shine", scene::kMenu,
     [](TestGame& g) { component<Dailyreward>(g, "Dailyreward").shine[3] = nullptr; }, "shine for each of the seven",
     "Dailyreward", [](TestGame& g) { g.tap("OnClickSocialPanelOpen"); }},
    {"season page without a mission's lock", scene::kMenu,
     [](TestGame& g) { component<SeasonController>(g, "SeasonController").LockAnim[7] = nullptr; },
     "each of the 25 missions", "SeasonController", [](TestGame& g) { g.tap("Season"); }},
    {"spin wheel without its doubled-prize marker", scene::kMenu,
     [](TestGame& g) { component<SpinWheelManager>(g, "SpinWheelManager").x2Text = nullptr; }, "QV_ASSERT(x2Text)",
     "SpinWheelManager", [](TestGame& g) { g.tap("OnClickSpinWheelPanelOpen"); }},
    {"bet menu without the search panel's prize label", scene::kMenu,
     [](TestGame& g) { component<BetMenu>(g, "BetMenu").Wintext1 = nullptr; }, "Wintext1", "BetMenu"},
    {"rooms menu without the search's spinner", scene::kMenu,
     [](TestGame& g) { component<RoomsMenu>(g, "RoomsMenu").DPLoading = nullptr; }, "QV_ASSERT(DPLoading)",
     "RoomsMenu"},
    {"rank page without a generated row's score", scene::kMenu,
     [](TestGame& g) { component<RankManager>(g, "RankPanel").otherPlayersData[4].score = nullptr; },
     "ten whole generated rows", "RankPanel", [](TestGame& g) { g.tap("Rank"); }},
    {"ads gateway without its countdown label", scene::kMenu,
     [](TestGame& g) { g.ctx().ads_manager().loading = nullptr; }, "loading", "AdsManager",
     [](TestGame& g) {
       // The button belongs to the reward page, so the page is opened first and given half a
       // second before the button is tapped.
       g.tap("Reward");
       g.advance(0.5);
       g.tap("watchAdButton");
     }},
    {"house ads without their countdown", scene::kMenu,
     [](TestGame& g) { component<HouseAds>(g, "HouseAds").countdown = nullptr; }, "countdown", "HouseAds",
     [](TestGame& g) {
       g.tap("Reward");
       g.advance(0.5);
       g.tap("watchAdButton");
       // With the half second the loop adds after open, 8.0 seconds pass between the tap and the
       // checks.
       g.advance(7.5);  // the gateway's countdown, then the ad would show
     }},
};

// The order within a pass matters: load, clear, then let time run, so that the controller meets
// the gap when it starts. A controller built hidden starts during or after open instead.
TEST(SceneReferences, AMissingReferenceIsAFailedCheckAtTheStartAndTheControllerStaysOff) {
  for (const MissingReference& c : kMissing) {
    SCOPED_TRACE(c.what);
    // A new game for each row keeps one row's cleared reference out of the next.
    TestGame game;
    CaughtAsserts caught;  // after the App: the newest reporter gets the lines
    game.run().load_scene(c.scene);
    c.remove(game);
    if (c.open) {
      // The screen already runs without the reference here, so a check that fails before the tap
      // is counted too.
      game.advance(0.5);
      c.open(game);
    }
    game.advance(0.5);
    // A second line would mean that the controller went on after its failed check or that another
    // one complained as well. The fatal form also protects lines()[0] below, which needs an entry.
    ASSERT_EQ(caught.lines().size(), 1u);
    EXPECT_NE(caught.lines()[0].find(c.reported), std::string::npos) << caught.lines()[0];
    // The lookup has to reach switched-off nodes, since this one is expected to be inactive by
    // now.
    Node* off = game.find_any(c.stays_off);
    ASSERT_NE(off, nullptr);
    EXPECT_FALSE(off->active_self());
  }
}

// Takes the same steps as the test above with the opposite expectation. Here open may hold checks
// of its own, as in the spin wheel row.
TEST(SceneReferences, AScreenWithoutTheOptionalOnesStartsWithoutAFailedCheck) {
  const struct {
    const char* what;
    int scene;
    std::function<void(TestGame&)> remove;
    // Rows that leave this out are about a match, where the turn controller sits on the Dice node.
    const char* stays_on = "Dice";
    std::function<void(TestGame&)> open = {};
  } cases[] = {
      // The person's taps on red's turn are refused with or without the blocker.
      {"robot match without the blocker", scene::kRobotMatch,
       [](TestGame& g) {
         // The node is fetched before the reference is cleared, because the reference is the way
         // to it; afterwards both are gone.
         Node* blocker = component<TurnController>(g, "Dice").DontClickPanel;
         component<TurnController>(g, "Dice").DontClickPanel = nullptr;
         blocker->destroy();
       }},
      {"every screen as built", scene::kOfflineMatch, [](TestGame&) {}},
      // A spin is paid after the same wait without the wheel turning.
      {"spin wheel without the wheel picture and its pointer", scene::kMenu,
       [](TestGame& g) {
         SpinWheelManager& w = component<SpinWheelManager>(g, "SpinWheelManager");
         // The nodes are destroyed through the references before those become null, so the manager
         // keeps neither the pictures nor dangling pointers to them.
         w.wheel->destroy();
         w.indicator->destroy();
         w.wheel = w.indicator = nullptr;
       },
       "SpinWheelManager",
       [](TestGame& g) {
         // Puts one spin in the player's data before the page opens, so that the tap on spinButton
         // has a spin to use.
         g.ctx().data_manager().playerData.spinsAvailable = 1;
         g.tap("OnClickSpinWheelPanelOpen");
         g.advance(0.2);
         // A fatal assertion inside a lambda ends just the lambda; the loop still runs its own
         // checks afterwards.
         ASSERT_EQ(g.tap("spinButton"), TapResult::Ok);
         g.advance(2.0);
         EXPECT_FALSE(component<SpinWheelManager>(g, "SpinWheelManager").spinning) << "the prize is paid";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestGame game;
    CaughtAsserts caught;
    game.run().load_scene(c.scene);
    c.remove(game);
    if (c.open) {
      game.advance(0.5);
      c.open(game);
    }
    game.advance(0.5);
    // The text after << is evaluated when the check fails, so front() is reached just when there
    // is a line to show.
    EXPECT_TRUE(caught.lines().empty()) << caught.lines().front();
    EXPECT_TRUE(game.find_any(c.stays_on)->active_self());
  }
}

}  // namespace
}  // namespace qv::test
