// The match screens: what they show at start, that everything fits the design
// space and the buttons are reachable, the buttons' operations, the analytics
// events and the season counters each mode feeds.
#include <gtest/gtest.h>

#include <cmath>

#include "common/board.h"
#include "common/resources.h"
#include "match/match_fixture.h"
#include "record/data_manager.h"
#include "common/audio_manager.h"

namespace qv::test {
namespace {

// One row of the mode table. MatchScreen runs each of its tests once per row, so an expectation
// that differs between modes belongs here as a field rather than as a branch on the scene number.
// The rows below are filled by position, which makes the order of the fields part of the contract.
struct ModeCase {
  const char* what;
  int scene;
  const char* start_event;
  const char* final_event;
  // Whether the scene contains a DontClickPanel node at all, shown or hidden. The test looks it up
  // with find_any, which also returns nodes that are switched off.
  bool blocker;
  // Length of a full turn in seconds. The pause test waits twice this long, so a timer that kept
  // running would be sure to run out.
  double turn_s;
  bool start_pulse;  // the yellow frame and the timer pulse when the match starts
};

// The names in the first column become part of the test names, so they must stay unique and use
// only letters, digits and underscores.
const ModeCase kModes[] = {{"offline", 6, "Offline_Game", "OfflineGame_Final", false, 10, true},
                           {"robot", 5, "RobotGame", "RobotGame_Final", true, 10, true},
                           {"online", 3, "Online_Game", "OnlineGame_Final", true, 15, false}};

class MatchScreen : public ::testing::TestWithParam<ModeCase> {};

// Looks the nodes up with find_any because several of them, such as the pause panel, are hidden
// until something opens them. The ASSERT lines guard the pointers that are dereferenced right
// after them.
TEST_P(MatchScreen, HasTheDesignsObjects) {
  MatchFixture m(GetParam().scene);
  ASSERT_TRUE(m.ready());
  for (const char* name : {"Dice",
                           "YellowPin",
                           "RedPin",
                           "YellowWinPanel",
                           "RedWinPanel",
                           "PausePanel",
                           "TimerImage",
                           "PausePanelActive",
                           "PausePanelDeActive",
                           "HomeScene",
                           "Board",
                           "Background",
                           "Path",
                           "comboVfx",
                           "particleWin",
                           "RollHitParticles",
                           "YellowPointer",
                           "RedPointer",
                           "Gemtext",
                           "Yellowplayer",
                           "Redplayer",
                           "YelloDice",
                           "RedDice"})
    EXPECT_NE(m.game.find_any(name), nullptr) << name;
  EXPECT_EQ(m.game.find_any("DontClickPanel") != nullptr, GetParam().blocker);
  // One child more than there are squares: waypoint 0 is the start spot in front of the board, and
  // waypoints 1 to 100 are the squares.
  EXPECT_EQ(m.game.find_any("Path")->child_count(), 101u);
  Node* squares = m.game.find_any("Squares");
  ASSERT_NE(squares, nullptr);
  ASSERT_EQ(squares->child_count(), 100u);
  for (std::size_t i = 0; i < squares->child_count(); ++i) {
    const TriggerArea* area = squares->child(i).trigger();
    ASSERT_NE(area, nullptr);
    // The squares are static areas without a body, while the token's own trigger carries one, as
    // checked further down.
    EXPECT_FALSE(area->body);
    EXPECT_TRUE(area->is_static);
    // Squares has no entry for the start spot, so its children are offset by one from the
    // waypoints: child 0 lies on waypoint 1 and child 99 on waypoint 100.
    ExpectNear(squares->child(i).world_position(), m.waypoint_pos(static_cast<int>(i) + 1));
  }
  EXPECT_EQ(m.yellow->node().tag(), "YellowPin");
  EXPECT_EQ(m.red->node().tag(), "RedPin");
  EXPECT_EQ(m.yellow->highlight()->tag(), "Blinker");
  EXPECT_EQ(m.red->highlight()->tag(), "Blinker");
  EXPECT_TRUE(m.yellow->node().trigger()->body);
  EXPECT_EQ(m.dice->YellowPointer->tag(), "YPointer");
  EXPECT_EQ(m.dice->RedPointer->tag(), "RPointer");
  EXPECT_EQ(m.dice->TimerImage->image()->fill_method, FillMethod::Radial360);
  EXPECT_EQ(m.dice->TimerImage->image()->path, res::kRing);
  EXPECT_EQ(m.game.engine().find_active_with_tag("Blinker"), nullptr) << "no highlight before a roll";
}

// Recomputes the expected positions from the shared board geometry instead of listing coordinates,
// so moving or resizing the board node does not break the test as long as the waypoints move with
// it.
TEST_P(MatchScreen, WaypointsFollowTheBoardGeometry) {
  MatchFixture m(GetParam().scene);
  ASSERT_TRUE(m.ready());
  const Vec2 centre = m.game.find_any("Board")->world_position();
  const float side = m.game.find_any("Board")->size().x;
  // A sample that takes in both ends of the numbering, the step from 10 to 11, the start of the
  // last ten and a square in the middle.
  for (int n : {1, 10, 11, 55, 91, 100}) {
    const board::Point p = board::square_center(n);
    // Converts from the geometry's pixels to the size the board has on screen. With a board half
    // as wide as kSidePx, k is 0.5 and a square centre 100 px from the middle is expected 50 units
    // from it.
    const float k = side / board::kSidePx;
    ExpectNear(m.waypoint_pos(n), centre + Vec2{p.x * k, p.y * k});
  }
}

// Every picture and label lies inside the 1080 x 1920 design space.
void ExpectInsideScreen(Node& node) {
  // A node whose image has an empty path and which has no text draws nothing, so containers may be
  // larger than the screen.
  const bool draws = (node.image() && !node.image()->path.empty()) || node.text();
  if (draws) {
    const Vec2 c = node.world_position();
    const Vec2 h = node.world_half_extents();
    // The origin is the middle of the screen, so the limits are half of 1080 and half of 1920. The
    // extra 0.5 absorbs rounding.
    EXPECT_GE(c.x - h.x, -540.5f) << node.path();
    EXPECT_LE(c.x + h.x, 540.5f) << node.path();
    EXPECT_GE(c.y - h.y, -960.5f) << node.path();
    EXPECT_LE(c.y + h.y, 960.5f) << node.path();
  }
  // Stands outside the check on purpose: children of a node that draws nothing are visited too.
  for (std::size_t i = 0; i < node.child_count(); ++i) ExpectInsideScreen(node.child(i));
}

// Edges of an upright box in world units, with x0 <= x1 and y0 <= y1.
struct Rect {
  float x0, y0, x1, y1;
};
Rect rect_of(Node& n) {
  const Vec2 c = n.world_position();
  const Vec2 h = n.world_half_extents();
  return {c.x - h.x, c.y - h.y, c.x + h.x, c.y + h.y};
}
// The comparisons are strict, so boxes that only share an edge do not overlap: one ending at x 100
// and one starting at x 100 are accepted.
bool overlap(const Rect& a, const Rect& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

TEST_P(MatchScreen, FitsTheScreenWithoutOverlaps) {
  MatchFixture m(GetParam().scene);
  ASSERT_TRUE(m.ready());
  ExpectInsideScreen(m.game.engine().scenes().active()->root());

  const Rect board = rect_of(*m.game.find_any("Board"));
  for (const char* name : {"RedCard", "YellowCard", "HomeScene", "PausePanelActive", "GemBar"})
    EXPECT_FALSE(overlap(board, rect_of(*m.game.find(name)))) << name;
  for (const char* name : {"HomeScene", "PausePanelActive", "GemBar"})
    EXPECT_FALSE(overlap(rect_of(*m.game.find("RedCard")), rect_of(*m.game.find(name)))) << name;
  // The die at both resting places stays clear of the frames and pointers.
  for (Node* rest : {m.dice->YelloDice, m.dice->RedDice}) {
    // The die is put on each resting place by hand, which checks both sides' layouts without
    // playing a turn.
    m.dice->Dice->set_world_position(rest->world_position());
    for (Node* other :
         {m.dice->Yellowplayer, m.dice->Redplayer, m.dice->YellowPointer, m.dice->RedPointer, m.dice->TimerImage})
      EXPECT_FALSE(overlap(rect_of(*m.dice->Dice), rect_of(*other))) << other->name();
  }
  // Back to yellow's place, because the loop left the die at red's and the tap checks below expect
  // it where the first turn has it.
  m.dice->Dice->set_world_position(m.dice->YelloDice->world_position());

  // What a player taps is not covered by anything once the tokens on square 1 moved apart.
  m.game.advance(0.1);
  Input& input = m.game.engine().input();
  for (const char* name : {"Dice", "HomeScene", "PausePanelActive", "YellowPin", "RedPin"}) {
    Node* n = m.game.find(name);
    ASSERT_NE(n, nullptr) << name;
    // hit_test gives the node that would receive a tap at that point. Comparing it with the node
    // itself also catches a child or a neighbour that takes the tap instead.
    Node* hit = input.hit_test(n->world_position());
    EXPECT_EQ(hit, n) << name << " is covered by " << (hit ? hit->path() : "nothing");
  }
}

// Preferences and player record are filled in before load_scene, since the scene picks its
// pictures and labels from them when it starts.
TEST_P(MatchScreen, ShowsThePlayerAndTheChosenSkins) {
  TestGame game;
  game.prefs().set_int("Current_Board", 3);
  game.prefs().set_int("Current_Theme", 2);
  game.ctx().data_manager().playerData.name = "Ada";
  game.ctx().data_manager().playerData.avatar = 7;
  game.ctx().data_manager().playerData.gems = 42;
  game.load_scene(GetParam().scene);
  EXPECT_EQ(game.find_any("Board")->image()->path, res::board(3));
  EXPECT_EQ(game.find_any("Background")->image()->path, res::theme(2));
  for (const char* n : {"YellowPlayerName", "YellowPlayerName1", "YellowPlayerName2"})
    EXPECT_EQ(game.find_any(n)->text()->text, "Ada") << n;
  for (const char* n : {"YellowPlayerDp", "YellowPlayerDp1", "YellowPlayerDp2"})
    EXPECT_EQ(game.find_any(n)->image()->path, res::avatar(7)) << n;
  EXPECT_EQ(game.find_any("Gemtext")->text()->text, "42");
}

TEST_P(MatchScreen, StartLogsStopsTheMusicAndEndLogs) {
  TestGame game;
  // Music is started first, otherwise the check that it is silent would pass without the scene
  // having stopped anything.
  game.ctx().audio_manager().PlayMusic(0);
  game.load_scene(GetParam().scene);
  EXPECT_FALSE(game.ctx().audio_manager().musicSource().is_playing());
  // Calling back() on an empty list is undefined, so the test has to stop here if nothing was
  // logged.
  ASSERT_FALSE(game.analytics().events.empty());
  EXPECT_EQ(game.analytics().events.back(), GetParam().start_event);

  Node* die = game.find_any("Dice");
  TurnController& dice = *die->get_component<TurnController>();
  // Both numbers are set together so the token counts as resting on 99 with no walk pending. A
  // roll of 1 then gives 99 + 1 = 100 and ends the match.
  dice.YellowPin->PinFinalvalue = dice.YellowPin->PinCurrentNumber = 99;
  dice.SpecificDice(1);
  ASSERT_EQ(game.tap("Dice"), TapResult::Ok);
  // Three seconds cover the one-second roll and the single step with time to spare.
  game.advance(3.0);
  ASSERT_TRUE(dice.match_over());
  EXPECT_EQ(game.analytics().events.back(), GetParam().final_event);
}

TEST_P(MatchScreen, StartPulsesTheYellowFrameAndTheTimerWhereTheModeDoes) {
  MatchFixture m(GetParam().scene);
  ASSERT_TRUE(m.ready());
  Node& frame = *m.dice->Yellowplayer;
  Node& timer = *m.dice->TimerImage;
  // Modes without a start pulse expect a scale of 1 throughout, so the same checks prove both that
  // the pulse happens and that it does not.
  const float low = GetParam().start_pulse ? 0.8f : 1.0f;
  m.game.advance(0.5);
  EXPECT_NEAR(frame.scale().x, low, 0.04f) << "down to 0.8 over 0.5 s, linear";
  EXPECT_NEAR(timer.scale().x, low, 0.04f);
  // Now 0.75 s after the start. The way back from 0.8 to 1 takes 0.5 s, so half of it gives 0.9.
  m.game.advance(0.25);
  EXPECT_NEAR(frame.scale().x, GetParam().start_pulse ? 0.9f : 1.0f, 0.04f) << "half way back";
  // At 1.05 s the pulse is over, which is why the tolerance shrinks from 0.04 to 0.001.
  m.game.advance(0.3);
  EXPECT_NEAR(frame.scale().x, 1.0f, 0.001f);
  EXPECT_NEAR(timer.scale().x, 1.0f, 0.001f);
}

TEST_P(MatchScreen, HandOverPulsesTheNextSidesFrameAndTheTimer) {
  MatchFixture m(GetParam().scene);
  ASSERT_TRUE(m.ready());
  m.game.advance(1.1);  // past the start pulse
  // From 10 a roll of 2 ends on 12, a plain square, so the turn passes to red without a climb or a
  // slide in between.
  m.place(*m.yellow, 10);
  ASSERT_EQ(m.roll(2), TapResult::Ok);
  ASSERT_GE(m.run_until_turn("RED"), 0);
  // The node that pulses for red is RedBase where the mode has one, otherwise Redplayer.
  Node& red_frame = m.dice->RedBase ? *m.dice->RedBase : *m.dice->Redplayer;
  Node& timer = *m.dice->TimerImage;
  m.game.advance(0.2);
  EXPECT_NEAR(red_frame.scale().x, 0.8f, 0.04f) << "down to 0.8 over 0.2 s";
  EXPECT_NEAR(timer.scale().x, 0.8f, 0.04f);
  EXPECT_NEAR(m.dice->Yellowplayer->scale().x, 1.0f, 0.001f) << "only the side taking the turn pulses";
  // At 0.45 s after the hand-over, 0.25 s of the 0.5 s return have passed, hence 0.9. The last
  // checks come at 0.75 s, just after the pulse ends at 0.7 s.
  m.game.advance(0.25);
  EXPECT_NEAR(red_frame.scale().x, 0.9f, 0.04f) << "back to 1 over 0.5 s";
  m.game.advance(0.3);
  EXPECT_NEAR(red_frame.scale().x, 1.0f, 0.001f);
  EXPECT_NEAR(timer.scale().x, 1.0f, 0.001f);
}

TEST_P(MatchScreen, PauseHoldsTheMatchStillAndResumeCarriesOn) {
  MatchFixture m(GetParam().scene);
  ASSERT_TRUE(m.ready());
  m.game.advance(1.0);
  EXPECT_EQ(m.game.tap("PausePanelActive"), TapResult::Ok);
  EXPECT_TRUE(m.dice->PausePanel->active_self());
  EXPECT_EQ(m.count_clip(res::sfx(0)), 1);
  // The open panel lies over the die, so the tap must not reach it.
  EXPECT_EQ(m.game.tap("Dice"), TapResult::Covered);
  // Under the panel nothing moves: not the turn timer, nor the roll it would make.
  const float left = m.values().timeLeft;
  m.run_for(GetParam().turn_s * 2);
  EXPECT_FLOAT_EQ(m.values().timeLeft, left);
  // DiceClick stays true until the turn's roll is made, so this shows that the timer did not roll
  // behind the panel.
  EXPECT_TRUE(m.values().DiceClick);
  EXPECT_EQ(m.game.tap("PausePanelDeActive"), TapResult::Ok);
  EXPECT_FALSE(m.dice->PausePanel->active_self());
  EXPECT_EQ(m.count_clip(res::sfx(0)), 2);
  // The timer counts on from where it stood and rolls for yellow when it runs out.
  m.game.advance(0.5);
  EXPECT_NEAR(m.values().timeLeft, left - 0.5f, 0.05f);
  // Half a second has already been used, so the limit leaves about one second to spare. run_until
  // returns the seconds waited, and a negative value means the condition never came true.
  ASSERT_GE(m.run_until([&] { return !m.values().DiceClick; }, left + 0.5), 0);
}

TEST_P(MatchScreen, PauseDuringTheRollAndTheWalkHoldsBothWhereTheyStood) {
  MatchFixture m(GetParam().scene);
  ASSERT_TRUE(m.ready());
  // The start square is read, not assumed: the bet match starts with PinCurrentNumber 0, the other
  // two modes with 1.
  const int from = m.yellow->PinCurrentNumber;
  const int target_before = m.yellow->PinFinalvalue;
  ASSERT_EQ(m.roll(4), TapResult::Ok);
  // The roll lasts 1 s: pause half-way through it.
  m.game.advance(0.5);
  // Calls the button's operation directly, so that the pause falls at a chosen moment of the roll.
  m.dice->PausePanelActive();
  // Far longer than the half second of the roll that is left, so a roll that ignored the pause
  // would have finished.
  m.game.advance(20);
  EXPECT_EQ(m.yellow->PinFinalvalue, target_before) << "the roll showed its value under the panel";
  m.dice->PausePanelDeActive();
  // Then pause during the walk.
  ASSERT_GE(m.run_until([&] { return m.yellow->PinCurrentNumber > from; }, 3), 0);
  m.dice->PausePanelActive();
  // Position and square are later compared exactly, without a tolerance: a paused token may not
  // move at all.
  const Vec2 at = m.yellow->node().local_position();
  const int square = m.yellow->PinCurrentNumber;
  m.game.advance(20);
  EXPECT_EQ(m.yellow->node().local_position(), at);
  EXPECT_EQ(m.yellow->PinCurrentNumber, square);
  m.dice->PausePanelDeActive();
  // From 1 the token stops on 5. In the bet match it goes from 0 to 5 and is caught while passing
  // 4, because run_until stops at the first frame that fits.
  ASSERT_GE(m.run_until([&] { return m.yellow->PinCurrentNumber == from + 4; }, 5), 0);
}

TEST_P(MatchScreen, BackKeyOpensThePausePanelAndAnotherPressResumes) {
  MatchFixture m(GetParam().scene);
  ASSERT_TRUE(m.ready());
  auto press = [&] {
    m.game.engine().input().set_back_key(true);
    m.game.frame();
    m.game.frame();  // held for two frames: still one press
    m.game.engine().input().set_back_key(false);
    // This frame lets the engine see the key released. Without it the next press would look like
    // the old one still being held.
    m.game.frame();
  };
  press();
  EXPECT_TRUE(m.dice->PausePanel->active_self());
  EXPECT_TRUE(m.game.engine().scenes().active()->paused());
  press();
  EXPECT_FALSE(m.dice->PausePanel->active_self());
  EXPECT_FALSE(m.game.engine().scenes().active()->paused());
}

TEST_P(MatchScreen, HomeButtonLeavesThroughTheLoadingScreen) {
  MatchFixture m(GetParam().scene);
  ASSERT_TRUE(m.ready());
  EXPECT_EQ(m.game.tap("HomeScene"), TapResult::Ok);
  EXPECT_EQ(m.count_clip(res::sfx(0)), 1);
  // The record holds the final destination, scene 1, while the scene that opens next is the
  // loading screen, number 2.
  EXPECT_EQ(m.game.ctx().data_manager().scene, 1);
  m.game.frame();
  EXPECT_EQ(m.game.engine().scenes().active_number(), 2) << "the loading screen";
}

INSTANTIATE_TEST_SUITE_P(Modes, MatchScreen, ::testing::ValuesIn(kModes),
                         [](const auto& case_info) { return std::string(case_info.param.what); });

// --- season counters ----------------------------------------------------------------

enum class Event { Start, Ladder, YellowWin };

// One event in one mode, and the counter that has to go up for it while the given mission is the
// current one.
struct CounterCase {
  const char* what;
  int scene;
  Event event;
  int mission;      // "SeasonMission" before the event
  const char* key;  // the counter that counts
};

class MatchSeasonCounters : public ::testing::TestWithParam<CounterCase> {};

TEST_P(MatchSeasonCounters, TheEventCountsForTheCurrentMission) {
  const CounterCase& c = GetParam();
  TestGame game;
  // Set before the scene loads, because loading it is already the Start event. Those cases
  // therefore need no branch below.
  game.prefs().set_int("SeasonMission", c.mission);
  game.load_scene(c.scene);
  TurnController& dice = *game.find_any("Dice")->get_component<TurnController>();
  if (c.event == Event::Ladder) {
    dice.SpecificDice(3);  // 1 + 3 = 4: the ladder to 16
    ASSERT_EQ(game.tap("Dice"), TapResult::Ok);
    game.advance(2.0);
    ASSERT_EQ(dice.YellowPin->PinCurrentNumber, 16);
  } else if (c.event == Event::YellowWin) {
    // 97 + 3 = 100, the winning square.
    dice.YellowPin->PinFinalvalue = dice.YellowPin->PinCurrentNumber = 97;
    dice.SpecificDice(3);
    ASSERT_EQ(game.tap("Dice"), TapResult::Ok);
    game.advance(2.5);
    ASSERT_TRUE(dice.match_over());
  }
  // The fallback of -1 tells a counter that was never written from one that stayed at 0.
  EXPECT_EQ(game.prefs().get_int(c.key, -1), 1) << c.key;
}

// The same event can feed different counters: an offline start counts for B in mission 1 and for Q
// in mission 16. The end of each name repeats the key.
INSTANTIATE_TEST_SUITE_P(Table, MatchSeasonCounters,
                         ::testing::Values(CounterCase{"offline_start_B", 6, Event::Start, 1, "B"},
                                           CounterCase{"offline_start_Q", 6, Event::Start, 16, "Q"},
                                           CounterCase{"offline_ladder_J", 6, Event::Ladder, 9, "J"},
                                           CounterCase{"offline_win_H", 6, Event::YellowWin, 7, "H"},
                                           CounterCase{"offline_win_M", 6, Event::YellowWin, 12, "M"},
                                           CounterCase{"robot_start_E", 5, Event::Start, 4, "E"},
                                           CounterCase{"robot_start_S", 5, Event::Start, 18, "S"},
                                           CounterCase{"robot_start_W", 5, Event::Start, 22, "W"},
                                           CounterCase{"robot_ladder_K", 5, Event::Ladder, 10, "K"},
                                           CounterCase{"robot_win_G", 5, Event::YellowWin, 6, "G"},
                                           CounterCase{"online_start_C", 3, Event::Start, 2, "C"},
                                           CounterCase{"online_start_R", 3, Event::Start, 17, "R"},
                                           CounterCase{"online_ladder_L", 3, Event::Ladder, 11, "L"},
                                           CounterCase{"online_ladder_T", 3, Event::Ladder, 19, "T"},
                                           CounterCase{"online_win_F", 3, Event::YellowWin, 5, "F"},
                                           CounterCase{"online_win_N", 3, Event::YellowWin, 13, "N"}),
                         [](const auto& case_info) { return std::string(case_info.param.what); });

// B goes from 4 to 5, which is its target, so the current mission moves from 1 to 2. Q belongs to
// mission 16 and does not count here, yet its key must exist afterwards.
TEST(MatchSeasonCounters, FifthOfflineStartMovesTheChainOn) {
  TestGame game;
  game.prefs().set_int("SeasonMission", 1);
  game.prefs().set_int("B", 4);
  game.load_scene(6);
  EXPECT_EQ(game.prefs().get_int("B"), 5);
  EXPECT_EQ(game.prefs().get_int("SeasonMission"), 2);
  EXPECT_TRUE(game.prefs().has_key("Q")) << "the second counter of the event is created";
}

TEST(MatchSeasonCounters, RedWinCountsNothing) {
  TestGame game;
  // Mission 7 is the one in which H counts yellow's offline wins, so a red win counted by mistake
  // would show up.
  game.prefs().set_int("SeasonMission", 7);
  game.load_scene(6);
  TurnController& dice = *game.find_any("Dice")->get_component<TurnController>();
  dice.RedPin->PinFinalvalue = dice.RedPin->PinCurrentNumber = 99;
  dice.SpecificDice(1);
  // Yellow has the first turn and only walks from 1 to 2. The second tap is red's, made by hand as
  // this mode has no computer player, and takes red from 99 to 100.
  ASSERT_EQ(game.tap("Dice"), TapResult::Ok);
  game.advance(3.0);
  ASSERT_EQ(game.tap("Dice"), TapResult::Ok);
  game.advance(3.0);
  ASSERT_TRUE(dice.match_over());
  EXPECT_EQ(dice.RedPin->PinFinalvalue, 100);
  EXPECT_FALSE(game.prefs().has_key("H"));
  EXPECT_EQ(game.prefs().get_int("SeasonMission"), 7);
}

}  // namespace
}  // namespace qv::test
