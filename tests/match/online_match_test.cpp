// The bet match (scene 3): the opponent the search drew, the player record's
// statistics, the gem for the player's climbs only, the prize by bet level,
// the computer's roll 1 to 4 s into its turn, the token starting before
// square 1, the connection-loss freeze, the question before a leave that loses
// the stake, the timer warning, the emoji replies and the profile panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/resources.h"
#include "match/match_fixture.h"
#include "match/online_dice.h"
#include "record/data_manager.h"

namespace qv::test {
namespace {

constexpr int kOnline = 3;

/// The bet match with its controller as DiceOnlineScript and the player record.
class OnlineMatch : public MatchFixture {
 public:
  explicit OnlineMatch(TestGameOptions options = {}) : MatchFixture(kOnline, options) {
    // The base constructor has already loaded the scene and looked up the die. The cast gives null
    // both when dice is null and when the die carries another controller, and ready() turns either
    // into a failed ASSERT instead of a crash.
    online = dynamic_cast<DiceOnlineScript*>(dice);
  }
  bool ready() { return MatchFixture::ready() && online; }
  PlayerData& player() { return game.ctx().data_manager().playerData; }
  DiceOnlineScript* online = nullptr;
};

/// A game with the opponent and record set as the menu would leave them, then scene 3.
struct PreparedMatch {
  explicit PreparedMatch(const std::function<void(TestGame&)>& prepare) {
    // The preparation has to come before the load, because the scene takes the opponent's name and
    // picture and counts the game while it starts. Values set later would miss that.
    prepare(game);
    game.load_scene(kOnline);
    if (Node* die = game.find_any("Dice"))
      online = dynamic_cast<DiceOnlineScript*>(die->get_component<TurnController>());
  }
  TestGame game;
  DiceOnlineScript* online = nullptr;
};

TEST(OnlineMatchStart, ShowsTheDrawnOpponentCountsTheGameAndGivesAFullFirstTurn) {
  PreparedMatch p([](TestGame& g) {
    g.prefs().set_string("oppname", "Zara-Moon");
    g.prefs().set_int("opppic", 12);
    g.ctx().data_manager().playerData.totalGames = 4;
    g.ctx().online_dice.timeLeft = -3;  // what a finished match leaves behind
  });
  ASSERT_NE(p.online, nullptr);
  for (const char* n : {"RedPlayerName", "RedPlayerName1", "RedPlayerName2"})
    EXPECT_EQ(p.game.find_any(n)->text()->text, "Zara-Moon") << n;
  for (const char* n : {"RedPlayerDp", "RedPlayerDp1", "RedPlayerDp2"})
    EXPECT_EQ(p.game.find_any(n)->image()->path, res::avatar(12)) << n;
  EXPECT_EQ(p.game.ctx().data_manager().playerData.totalGames, 5);
  EXPECT_EQ(p.game.analytics().events.back(), "Online_Game");
  EXPECT_EQ(p.online->YellowPin->PinCurrentNumber, 0);
  EXPECT_EQ(p.online->YellowPin->PinFinalvalue, 1);
  // The first turn is a whole 15 s, not the leftover of the last match.
  double t = 0;
  // DiceClick stays true while the die waits for a tap. With no tap it drops when the timer runs
  // out, so t measures the turn. The bound of 20 s ends the loop if that never happens, and the
  // check below then fails on t near 20.
  while (p.game.ctx().online_dice.DiceClick && t < 20) {
    p.game.frame(kFrame_s);
    t += kFrame_s;
  }
  EXPECT_NEAR(t, 15.0, 3 * kFrame_s);
}

// --- the token starts before square 1 ---------------------------------------------------

class OnlineFirstWalk : public ::testing::TestWithParam<int> {};

// With a roll of 4 the token steps on squares 1, 2, 3, 4 and 5: five step sounds, 5 x 9 = 45
// frames or 0.75 s, and both counters end on 5.
TEST_P(OnlineFirstWalk, TakesOneStepMoreThanTheRollAndEndsOnOnePlusTheRoll) {
  const int roll = GetParam();
  OnlineMatch m;
  ASSERT_TRUE(m.ready());
  const Vec2 start = m.yellow->node().world_position();
  ExpectNear(start, m.waypoint_pos(0), 20);  // waiting on the start spot (shifted aside from red)
  ASSERT_EQ(m.roll(roll), TapResult::Ok);
  ASSERT_GE(m.run_until([&] { return m.yellow->PinisMoving; }), 0);
  const double walked = m.run_until([&] { return !m.yellow->PinisMoving; });
  // One step sound of the tap itself, then one per square 1 .. 1 + roll.
  EXPECT_EQ(m.count_clip(res::sfx(2)) - 1, roll + 1);
  EXPECT_EQ(std::lround(walked / kFrame_s), (roll + 1) * 9);  // 0.15 s a step: 9 frames each
  EXPECT_EQ(m.yellow->PinCurrentNumber, 1 + roll);
  EXPECT_EQ(m.yellow->PinFinalvalue, 1 + roll);
  ExpectNear(m.yellow->node().world_position(), m.waypoint_pos(1 + roll), 20);
}

INSTANTIATE_TEST_SUITE_P(Rolls, OnlineFirstWalk, ::testing::Values(1, 2, 4, 5));  // 3 would climb from 4

// --- the computer's turn ------------------------------------------------------------------

class OnlineComputerTiming : public ::testing::TestWithParam<std::uint64_t> {};

// The timer counts down from 15 and the computer rolls at a value drawn from 11 to 14, so its roll
// comes 15 - 14 = 1 s to 15 - 11 = 4 s after the turn starts. Four turns a seed give several
// draws.
TEST_P(OnlineComputerTiming, RollsOneToFourSecondsIntoItsTurn) {
  OnlineMatch m(seeded(GetParam()));
  ASSERT_TRUE(m.ready());
  // Both tokens start on 10 and the rolls are forced to 1, so they walk 11 to 14, squares with no
  // ladder or snake to disturb the turns.
  m.place(*m.yellow, 10);
  m.place(*m.red, 10);
  for (int turn = 0; turn < 4; ++turn) {
    ASSERT_EQ(m.roll(1), TapResult::Ok) << "turn " << turn;
    ASSERT_GE(m.run_until_turn("RED"), 0);
    EXPECT_TRUE(m.dice->DontClickPanel->active_self());
    // run_until_turn returned with DiceClick true, so the change to false marks the computer's own
    // roll, and rolled counts from the start of its turn.
    const double rolled = m.run_until([&] { return !m.values().DiceClick; });
    EXPECT_GE(rolled, 1.0 - kFrame_s) << "turn " << turn;
    EXPECT_LE(rolled, 4.0 + 2 * kFrame_s) << "turn " << turn;
    EXPECT_GE(m.dice->temp_red_timer_for_run, 11.0f);
    EXPECT_LE(m.dice->temp_red_timer_for_run, 14.0f);
    ASSERT_GE(m.run_until_turn("YELLOW"), 0);
    EXPECT_FALSE(m.dice->DontClickPanel->active_self());
  }
  // 10 plus four rolls of 1: the value forced through roll() holds for the computer's rolls as
  // well.
  EXPECT_EQ(m.red->PinFinalvalue, 14);
}

INSTANTIATE_TEST_SUITE_P(Seeds, OnlineComputerTiming, ::testing::Values(1u, 5u, 77u, 4242u));

// --- ladders and snakes in the player record ------------------------------------------------

struct JumpCase {
  const char* what;
  bool red;    // the computer's token jumps (else the player's)
  int from;    // square before the roll of 3
  int lands;   // where the jump ends
  int gems;    // gems added
  int stairs;  // stairsUp added
  int bites;   // snakeBites added
};

class OnlineJumps : public ::testing::TestWithParam<JumpCase> {};

// Traced for a climb: 1 + 3 = 4, whose ladder ends on 16, so stairsUp rises by 1 and, for the
// player's token, gems by 1. For a bite: 25 + 3 = 28, which drops to 6 and adds 1 to snakeBites.
// The computer's jumps go into the same counters but bring no gem.
TEST_P(OnlineJumps, CountForBothSidesAndOnlyThePlayersClimbGivesAGem) {
  const JumpCase& c = GetParam();
  OnlineMatch m;
  ASSERT_TRUE(m.ready());
  const PlayerData before = m.player();
  m.place(*m.yellow, c.red ? 40 : c.from);  // 40 + 3 = 43: nothing
  m.place(*m.red, c.red ? c.from : 40);
  // The forced 3 serves both sides: in the red cases the player first walks from 40 to 43 and the
  // computer then makes the jump.
  ASSERT_EQ(m.roll(3), TapResult::Ok);
  ASSERT_GE(m.run_until_turn("RED"), 0);
  if (c.red) {
    ASSERT_GE(m.run_until_turn("YELLOW"), 0);
  }
  MatchToken& jumper = c.red ? *m.red : *m.yellow;
  EXPECT_EQ(jumper.PinFinalvalue, c.lands);
  if (c.gems > 0) {
    EXPECT_EQ(m.player().gems, before.gems) << "the gem comes after the icon's pulse";
  }
  // Lets the pulse finish. It is far below the 15 s turn, so no automatic roll starts in the
  // meantime.
  m.game.advance(1.5);
  EXPECT_EQ(m.player().gems - before.gems, c.gems);
  EXPECT_EQ(m.dice->Gemtext->text()->text, std::to_string(m.player().gems));
  EXPECT_EQ(m.player().stairsUp - before.stairsUp, c.stairs);
  EXPECT_EQ(m.player().snakeBites - before.snakeBites, c.bites);
}

INSTANTIATE_TEST_SUITE_P(Table, OnlineJumps,
                         ::testing::Values(JumpCase{"player_climbs", false, 1, 16, 1, 1, 0},
                                           JumpCase{"computer_climbs", true, 1, 16, 0, 1, 0},
                                           JumpCase{"player_bitten", false, 25, 6, 0, 0, 1},
                                           JumpCase{"computer_bitten", true, 25, 6, 0, 0, 1}),
                         [](const auto& case_info) { return std::string(case_info.param.what); });

// --- end of match ----------------------------------------------------------------------------

struct PrizeCase {
  int level;
  std::int32_t prize;
};

class OnlinePrize : public ::testing::TestWithParam<PrizeCase> {};

// The win itself counts whatever the level: winGames goes from 2 to 3 and the final event is sent
// even for levels 0 and 7, where coins stay at 30. Level 1 gives 30 + 1000 = 1030.
TEST_P(OnlinePrize, AWinPaysTheLevelsPrize) {
  const PrizeCase& c = GetParam();
  PreparedMatch p([&](TestGame& g) {
    g.prefs().set_int("Bet", c.level);
    g.ctx().data_manager().playerData.coins = 30;
    g.ctx().data_manager().playerData.winGames = 2;
  });
  ASSERT_NE(p.online, nullptr);
  // Sets both fields, as place() does for the fixture; 97 + 3 = 100, the last square, ends the
  // match.
  p.online->YellowPin->PinFinalvalue = p.online->YellowPin->PinCurrentNumber = 97;
  p.online->SpecificDice(3);
  ASSERT_EQ(p.game.tap("Dice"), TapResult::Ok);
  // Roll, pause and walk take about 1 + 0.3 + 3 x 0.15 = 1.75 s, so 2.5 s reaches the end of the
  // match.
  p.game.advance(2.5);
  ASSERT_TRUE(p.online->match_over());
  EXPECT_TRUE(p.online->YellowWinPanel->active_self());
  const PlayerData& d = p.game.ctx().data_manager().playerData;
  EXPECT_EQ(d.coins, 30 + c.prize);
  EXPECT_EQ(d.winGames, 3);
  EXPECT_EQ(p.game.analytics().events.back(), "OnlineGame_Final");
  // The panel says what was won; a level without a prize says nothing.
  Node* line = p.game.find_any("WinPrizeText");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->active_in_hierarchy(), c.prize > 0);
  if (c.prize > 0) {
    EXPECT_EQ(line->text()->text, "You won " + std::to_string(c.prize) + " coins!");
  }
  // The prize is on the disk at once: a killed game keeps it.
  const auto saved = p.game.saved_record();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->coins, 30 + c.prize);
}

// The prize is twice the stake the bet panel shows, not twice the charge: level 5 shows 50000,
// charges 20000 and pays 100000. Levels 0 and 7 lie just outside the table on both sides.
INSTANTIATE_TEST_SUITE_P(Levels, OnlinePrize,
                         ::testing::Values(PrizeCase{1, 1000}, PrizeCase{2, 3000}, PrizeCase{3, 10000},
                                           PrizeCase{4, 20000}, PrizeCase{5, 100000}, PrizeCase{6, 200000},
                                           PrizeCase{0, 0}, PrizeCase{7, 0}),
                         [](const auto& case_info) { return "level" + std::to_string(case_info.param.level); });

TEST(OnlineEnd, AComputerWinPaysNothing) {
  OnlineMatch m;
  ASSERT_TRUE(m.ready());
  // A level with a prize, 100000 in the table above; at level 0 or 7 unchanged coins would prove
  // nothing.
  m.game.prefs().set_int("Bet", 5);
  const PlayerData before = m.player();
  m.place(*m.yellow, 40);
  m.place(*m.red, 97);
  ASSERT_EQ(m.roll(3), TapResult::Ok);
  ASSERT_GE(m.run_until([&] { return m.dice->match_over(); }), 0);
  EXPECT_EQ(m.red->PinFinalvalue, 100);
  EXPECT_TRUE(m.dice->RedWinPanel->active_self());
  EXPECT_EQ(m.player().coins, before.coins);
  EXPECT_EQ(m.player().winGames, before.winGames);
}

// --- leaving with the stake at risk ----------------------------------------------------------

struct LeaveCase {
  const char* what;
  const char* open;   ///< what is tapped before Home ("" = nothing)
  bool offline;       ///< the connection is lost (Home on its panel)
  int level;          ///< the stored bet level
  const char* asked;  ///< the question's line, "" = no question: Home leaves at once
};

class OnlineLeave : public ::testing::TestWithParam<LeaveCase> {};

// Runs one match through three answers in turn: Stay by its button, Stay by the back key, then
// Leave. A case with an empty question ends early, once Home has led straight out.
TEST_P(OnlineLeave, HomeAsksFirstWhileAStakeWouldBeLost) {
  const LeaveCase& c = GetParam();
  OnlineMatch m;
  ASSERT_TRUE(m.ready());
  // Stored after the scene has loaded, so the question must be reading the level when Home is
  // tapped.
  m.game.prefs().set_int("Bet", c.level);
  if (*c.open) {
    ASSERT_EQ(m.game.tap(c.open), TapResult::Ok);
  }
  if (c.offline) {
    m.game.network().online = false;
    // The match notices the lost connection during a frame; until one has run, the panel with its
    // own Home button is not up.
    m.game.frame();
  }
  // Stay must go back to this value and not simply to running: with the pause panel open the match
  // was paused before the question.
  const bool paused_before = m.game.engine().scenes().active()->paused();
  ASSERT_EQ(m.game.tap("HomeScene"), TapResult::Ok);  // the front-most Home: the bar's, the pause's or the panel's
  m.game.frame();
  if (!*c.asked) {
    EXPECT_EQ(m.game.engine().scenes().active_number(), 2) << "straight to the loading screen";
    return;
  }
  ASSERT_TRUE(m.dice->LeavePanel->active_in_hierarchy());
  EXPECT_EQ(m.game.find("Warning")->text()->text, c.asked);
  EXPECT_TRUE(m.game.engine().scenes().active()->paused()) << "the match waits for the answer";
  const float timer = m.values().timeLeft;
  m.game.advance(2);
  EXPECT_FLOAT_EQ(m.values().timeLeft, timer);

  // Stay: the match as it was, paused only if it was.
  ASSERT_EQ(m.game.tap("OnClickNoLeave"), TapResult::Ok);
  EXPECT_FALSE(m.dice->LeavePanel->active_self());
  EXPECT_EQ(m.game.engine().scenes().active()->paused(), paused_before);
  EXPECT_EQ(m.game.engine().scenes().active_number(), kOnline);

  // The back key answers Stay as well; Leave goes.
  ASSERT_EQ(m.game.tap("HomeScene"), TapResult::Ok);
  m.dice->BackKeyPressed();
  EXPECT_FALSE(m.dice->LeavePanel->active_self());
  ASSERT_EQ(m.game.tap("HomeScene"), TapResult::Ok);
  ASSERT_EQ(m.game.tap("OnClickLeave"), TapResult::Ok);
  m.game.frame();
  EXPECT_EQ(m.game.engine().scenes().active_number(), 2);
}

// The amounts are the charges of the bet menu: 5000 at level 3 and 20000 at level 5, where the
// panel shows a stake of 50000. Level 0 has no charge, so there is nothing to ask about.
INSTANTIATE_TEST_SUITE_P(Table, OnlineLeave,
                         ::testing::Values(LeaveCase{"top_bar", "", false, 3, "Your bet of 5000 coins is lost."},
                                           LeaveCase{"pause_panel", "PausePanelActive", false, 3,
                                                     "Your bet of 5000 coins is lost."},
                                           LeaveCase{"connection_lost", "", true, 3, "Your bet of 5000 coins is lost."},
                                           LeaveCase{"names_the_charge_not_the_stake_shown", "", false, 5,
                                                     "Your bet of 20000 coins is lost."},
                                           LeaveCase{"no_stake_at_a_level_outside_the_table", "", false, 0, ""}),
                         [](const auto& case_info) { return std::string(case_info.param.what); });

TEST(OnlineLeave, AfterTheEndHomeLeavesAtOnce) {
  OnlineMatch m;
  ASSERT_TRUE(m.ready());
  // Level 3 would bring up the question during the match, so leaving at once here is due to the
  // match being over.
  m.game.prefs().set_int("Bet", 3);
  m.place(*m.yellow, 97);
  ASSERT_EQ(m.roll(3), TapResult::Ok);
  ASSERT_GE(m.run_until([&] { return m.dice->match_over(); }), 0);
  ASSERT_EQ(m.game.tap("HomeScene"), TapResult::Ok);  // the win panel's
  m.game.frame();
  EXPECT_EQ(m.game.engine().scenes().active_number(), 2);
}

// --- the connection-loss freeze -----------------------------------------------------------

TEST(OnlineConnection, LossFreezesGameTimeWhileRealTimeWaitsGoOn) {
  OnlineMatch m;
  ASSERT_TRUE(m.ready());
  m.place(*m.yellow, 10);
  ASSERT_EQ(m.roll(2), TapResult::Ok);
  // The connection goes while the roll is under way, which leaves two waits open: the roll's in
  // real time and the move's in game time.
  m.game.network().online = false;
  m.game.frame();
  EXPECT_TRUE(m.dice->ConnectionLosePanel->active_self());
  EXPECT_EQ(m.game.engine().clock().time_scale(), 0.0f);
  EXPECT_EQ(m.game.tap("Dice"), TapResult::Covered);

  // The roll's second of real time still ends; the automatic move (game time) waits.
  m.game.advance(5);
  EXPECT_EQ(m.dice->stats().rolls, 1);
  EXPECT_EQ(m.values().DiceCurrentValue, 2);
  EXPECT_FLOAT_EQ(m.values().timeLeft, 15.0f) << "the turn timer stands still";
  EXPECT_FALSE(m.yellow->PinisMoving);
  EXPECT_EQ(m.yellow->PinFinalvalue, 10);

  m.game.network().online = true;
  m.game.frame();
  EXPECT_FALSE(m.dice->ConnectionLosePanel->active_self());
  EXPECT_EQ(m.game.engine().clock().time_scale(), 1.0f);
  const double moved = m.run_until([&] { return m.yellow->PinisMoving; });
  EXPECT_GE(moved, 0);
  EXPECT_LE(moved, 0.3 + 3 * kFrame_s);
  ASSERT_GE(m.run_until_turn("RED"), 0);
  EXPECT_EQ(m.yellow->PinFinalvalue, 12);
}

// The time scale belongs to the engine's clock and so outlives the match scene; leaving has to put
// it back to 1. The last two lines let the loading screen run through to scene 1 within 2.5 s as
// proof.
TEST(OnlineConnection, LeavingWhileFrozenDoesNotFreezeTheLoadingScreen) {
  OnlineMatch m;
  ASSERT_TRUE(m.ready());
  m.game.network().online = false;
  m.game.frame();
  ASSERT_EQ(m.game.engine().clock().time_scale(), 0.0f);
  ASSERT_EQ(m.game.tap("HomeScene"), TapResult::Ok) << "the panel's own home button";
  m.game.frame();
  EXPECT_EQ(m.game.engine().scenes().active_number(), 2);
  EXPECT_EQ(m.game.engine().clock().time_scale(), 1.0f);
  m.game.advance(2.5);
  EXPECT_EQ(m.game.engine().scenes().active_number(), 1);
}

TEST(OnlineTimer, TurnsRedInTheLastFiveSeconds) {
  OnlineMatch m;
  ASSERT_TRUE(m.ready());
  Image& timer = *m.dice->TimerImage->image();
  m.game.frame();
  EXPECT_EQ(timer.color, Color::white());
  ASSERT_GE(m.run_until([&] { return m.values().timeLeft <= 5.0f; }), 0);
  // The colour follows a frame after the timer passes 5, hence one more frame here; two frames
  // take about 0.03 s, which keeps timeLeft above 4.9.
  m.game.frame();
  EXPECT_EQ(timer.color, Color::red());
  EXPECT_GT(m.values().timeLeft, 4.9f) << "red from the frame after 5 s is reached";
  // The automatic roll; then the next full turn is white again.
  ASSERT_GE(m.run_until_turn("RED"), 0);
  m.game.frame();
  EXPECT_EQ(timer.color, Color::white());
}

// --- emoji ---------------------------------------------------------------------------------

class OnlineEmoji : public ::testing::TestWithParam<std::uint64_t> {};

// A reply is due 5 to 8 s after its emoji, so the two windows are 5 to 8 s and 5.5 to 8.5 s on
// this test's clock, which starts at the first tap. The loop's 10 s cover both.
TEST_P(OnlineEmoji, TwoQuickEmojiGetTwoRepliesEachFiveToEightSecondsLater) {
  OnlineMatch m(seeded(GetParam()));
  ASSERT_TRUE(m.ready());
  DiceOnlineScript& d = *m.online;
  ASSERT_EQ(m.game.tap("EmojiPanelActive"), TapResult::Ok);
  ASSERT_TRUE(d.Emojipanel->active_self());
  ASSERT_EQ(m.game.tap("SetEmojiForPlyer1_4"), TapResult::Ok);
  EXPECT_FALSE(d.Emojipanel->active_self());
  EXPECT_TRUE(d.Player1EmojiParent->active_self());
  EXPECT_EQ(d.Player1Emoji->image()->path, res::emoji(4));
  EXPECT_EQ(d.Player1Emoji->size(), (Vec2{128, 128})) << "shown at the picture's native size";
  m.game.advance(0.5);
  // Called directly, without opening the picker again. The second emoji goes out 0.5 s in, while
  // the first bubble is still up.
  d.SetEmojiForPlyer1(20);
  const double sent[] = {0.0, 0.5};

  // Each reply is seen (and taken down at once, so the next shows anew).
  std::vector<double> replies;
  double t = 0.5;
  bool player_bubble_gone_at_2_5 = false;
  while (t < 10) {
    m.game.frame(kFrame_s);
    t += kFrame_s;
    // Samples a few frames just past 0.5 + 2 = 2.5 s, when the bubble of the second emoji has had
    // its 2 s.
    if (t > 2.55 && t < 2.6) player_bubble_gone_at_2_5 = !d.Player1EmojiParent->active_self();
    if (d.Player2EmojiParent->active_self()) {
      replies.push_back(t);
      const std::string& shown = d.Player2Emoji->image()->path;
      bool from_the_first_26 = false;
      for (int i = 0; i < DiceOnlineScript::kReplyChoices; ++i) from_the_first_26 |= shown == res::emoji(i);
      EXPECT_TRUE(from_the_first_26) << shown;
      d.Player2EmojiParent->set_active(false);
    }
  }
  EXPECT_TRUE(player_bubble_gone_at_2_5) << "the player's bubble goes 2 s after the last emoji's own 2 s";
  ASSERT_EQ(replies.size(), 2u);
  auto within = [](double reply, double emoji) {
    return reply - emoji >= 5.0 - 2 * kFrame_s && reply - emoji <= 8.0 + 2 * kFrame_s;
  };
  // The delays are drawn apart, so the replies may cross: 8 s for the emoji at 0 and 5 s for the
  // one at 0.5 come at 8 and 5.5 s. Either pairing passes as long as it fits both.
  const bool in_order = within(replies[0], sent[0]) && within(replies[1], sent[1]);
  const bool crossed = within(replies[0], sent[1]) && within(replies[1], sent[0]);
  EXPECT_TRUE(in_order || crossed) << replies[0] << " " << replies[1];
}

INSTANTIATE_TEST_SUITE_P(Seeds, OnlineEmoji, ::testing::Values(1u, 3u, 9u, 31u, 1000u));

TEST(OnlineEmoji, PickerTogglesAndEveryEmojiButtonClicks) {
  OnlineMatch m;
  ASSERT_TRUE(m.ready());
  // Drops the sounds of the scene's start, so that the count of 4 plays at the end covers these
  // taps: open, close, open and pick.
  m.game.audio().plays.clear();
  ASSERT_EQ(m.game.tap("EmojiPanelActive"), TapResult::Ok);
  EXPECT_TRUE(m.online->Emojipanel->active_self());
  ASSERT_EQ(m.game.tap("EmojiPanelActive"), TapResult::Ok);
  EXPECT_FALSE(m.online->Emojipanel->active_self());
  ASSERT_EQ(m.game.tap("EmojiPanelActive"), TapResult::Ok);
  ASSERT_EQ(m.game.tap("SetEmojiForPlyer1_2"), TapResult::Ok);
  EXPECT_EQ(m.count_clip(res::sfx(0)), 4) << "sound effect 0 for each tap";
  EXPECT_EQ(m.game.audio().plays.size(), 4u) << "and nothing else";
}

// --- profile panels ------------------------------------------------------------------------

TEST(OnlineProfiles, OpenWithoutASoundAndShowBothPlayers) {
  PreparedMatch p([](TestGame& g) {
    g.prefs().set_string("oppname", "Kabir_K");
    PlayerData& d = g.ctx().data_manager().playerData;
    d.name = "Ada";
    d.winGames = 7;
    d.stairsUp = 31;
  });
  ASSERT_NE(p.online, nullptr);
  const std::size_t sounds = p.game.audio().plays.size();
  ASSERT_EQ(p.game.tap("YellowProfileActive"), TapResult::Ok);
  Node& yellow = *p.online->YellowPlayerProfilePanel;
  EXPECT_TRUE(yellow.active_self());
  EXPECT_EQ(yellow.find("ProfileName")->text()->text, "Ada");
  // Stat1 shows winGames and Stat2 stairsUp; the different values 7 and 31 would reveal a swap.
  EXPECT_EQ(yellow.find("Stat1")->text()->text, "7");
  EXPECT_EQ(yellow.find("Stat2")->text()->text, "31");
  ASSERT_EQ(p.game.tap("YellowProfileDeActive"), TapResult::Ok);
  EXPECT_FALSE(yellow.active_self());
  ASSERT_EQ(p.game.tap("RedProfileActive"), TapResult::Ok);
  EXPECT_EQ(p.online->RedPlayerProfilePanel->find("ProfileName")->text()->text, "Kabir_K");
  ASSERT_EQ(p.game.tap("RedProfileDeActive"), TapResult::Ok);
  EXPECT_FALSE(p.online->RedPlayerProfilePanel->active_self());
  EXPECT_EQ(p.game.audio().plays.size(), sounds);
}

}  // namespace
}  // namespace qv::test
