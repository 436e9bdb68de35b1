// The realtime match (scene 4) on two phones in one room: whole matches with
// fixed rolls whose copies agree after every turn, and the design's edge
// cases (the non-master's die, the lost roll, gems and counts of both
// players, the finish handled twice, the leave, the long climb, the fixed roll).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "common/board.h"
#include "common/resources.h"
#include "engine/rich_text.h"
#include "net/realtime_fixture.h"

namespace qv::test {
namespace {

bool snake_head(int square) { return board::snake_at(square).has_value(); }

/// The winner's roll: the largest that stays within 100 and misses the snakes.
int greedy_roll(int at) {
  for (int r = 6; r >= 1; --r)
    if (at + r <= 100 && !snake_head(at + r)) return r;
  return 1;
}
/// The loser's roll: a 1, or a 2 to step over a snake's head.
int slow_roll(int at) { return snake_head(at + 1) ? 2 : 1; }

struct WholeMatchCase {
  const char* name;
  bool yellow_wins;
  double latency_s;  ///< one-way delay between the phones
};

class RealtimeWholeMatch : public ::testing::TestWithParam<WholeMatchCase> {};

TEST_P(RealtimeWholeMatch, CopiesAgreeAfterEveryTurnAndTheWinnerIsPaidTwice) {
  RealtimePair p;
  ASSERT_TRUE(p.ready());
  p.latency_s = GetParam().latency_s;
  const bool yellow_wins = GetParam().yellow_wins;
  EXPECT_EQ(p.coins(kMaster), kStartCoins - 500);
  EXPECT_EQ(p.coins(kOther), kStartCoins - 500);
  const std::int32_t gems_before[2] = {p.gems(kMaster), p.gems(kOther)};

  int turns = 0;
  while (!p.dice(kMaster).match_over() && turns < 400) {
    const std::string side = p.dice(kMaster).CurrentPlayer;
    const int at = p.pin(kMaster, side).PinFinalvalue;
    const bool winner = (side == "YELLOW") == yellow_wins;
    const TapResult tapped = p.roll(winner ? greedy_roll(at) : slow_roll(at));
    if (tapped != TapResult::Ok) {
      Node* by = nullptr;
      p.game(p.mover()).engine().input().tap(*p.node(p.mover(), "Dice"), &by);
      ADD_FAILURE() << "turn " << turns << " covered by " << (by ? by->path() : "?");
      return;
    }
    const std::string next = side == "YELLOW" ? "RED" : "YELLOW";
    ASSERT_TRUE(p.run_until([&] { return p.turn_is(next) || p.dice(kMaster).match_over(); }, 20)) << turns;
    if (!p.dice(kMaster).match_over()) p.expect_copies_agree("turn " + std::to_string(turns));
    ++turns;
  }
  p.advance(2);  // the last walk steps and both finish reports
  p.expect_copies_agree("the end");
  // An honest peer's calls are never taken for forged ones (those that come
  // after the finish on a slow link are dropped as the rules say).
  for (int i = 0; i < 2; ++i) EXPECT_EQ(p.link(i).counts().dropped, 0) << i;
  // The master client's second move request of every yellow roll is counted, not acted on.
  EXPECT_GT(p.link(kMaster).counts().repeated_move_requests, 0);
  EXPECT_EQ(p.link(kOther).counts().repeated_move_requests, 0);
  const char* won = yellow_wins ? "YELLOW" : "RED";
  EXPECT_EQ(p.pin(kMaster, won).PinFinalvalue, 100);
  EXPECT_EQ(p.pin(kOther, won).PinCurrentNumber, 100);

  const int winner = yellow_wins ? kMaster : kOther;
  const int loser = 1 - winner;
  EXPECT_TRUE(p.shown(winner, "WinPanel"));
  EXPECT_FALSE(p.shown(winner, "LosePanel"));
  EXPECT_TRUE(p.shown(loser, "LosePanel"));
  EXPECT_FALSE(p.shown(loser, "WinPanel"));
  EXPECT_EQ(p.coins(winner), kStartCoins - 500 + 2000);
  EXPECT_EQ(p.coins(loser), kStartCoins - 500);
  // The finish is reported twice to the master client, which answers each.
  EXPECT_EQ(p.ran(kMaster, "WinGame"), 2);
  EXPECT_EQ(p.ran(kOther, "LoseGame"), 2);
  // Each player's counts grew with both tokens' jumps: the two records agree.
  EXPECT_EQ(p.record(kMaster).stairsUp, p.record(kOther).stairsUp);
  EXPECT_EQ(p.record(kMaster).snakeBites, p.record(kOther).snakeBites);
  EXPECT_GT(p.record(kMaster).stairsUp, 0);
  // Gems only come from climbs: the master gains at least as many as the other.
  EXPECT_GE(p.gems(kMaster) - gems_before[0], p.gems(kOther) - gems_before[1]);
  // After the finish the die stays locked on both devices.
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(p.game(i).ctx().realtime_dice.DiceClick);
  const int rolls = p.ran(kMaster, "DiceRollMethod");
  for (int i = 0; i < 2; ++i) p.dice(i).OnMouseDown();  // the die's handler itself; the panel covers the die
  p.advance(1);
  EXPECT_EQ(p.ran(kMaster, "DiceRollMethod"), rolls);
  EXPECT_EQ(p.pin(kMaster, won).PinFinalvalue, 100);
  EXPECT_EQ(p.game(kMaster).analytics().events.back(), "RealtimeGAme_Final");
}

INSTANTIATE_TEST_SUITE_P(Winners, RealtimeWholeMatch,
                         ::testing::Values(WholeMatchCase{"yellow", true, 0.06}, WholeMatchCase{"red", false, 0.06},
                                           WholeMatchCase{"yellowSlowLink", true, 0.45},
                                           WholeMatchCase{"redSlowLink", false, 0.45}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(RealtimeStart, TheNonMastersDieWaitsAtTheOpponentsSpotUntilRedIsToMove) {
  RealtimePair p;
  ASSERT_TRUE(p.ready());
  EXPECT_EQ(p.dice(kMaster).local_side(), "YELLOW");
  EXPECT_EQ(p.dice(kOther).local_side(), "RED");
  auto at = [&](int i, const char* spot) {
    const Vec2 a = p.node(i, "Dice")->world_position(), b = p.node(i, spot)->world_position();
    return std::abs(a.x - b.x) < 0.5f && std::abs(a.y - b.y) < 0.5f;
  };
  EXPECT_TRUE(at(kMaster, "DiceinitYellow"));
  EXPECT_TRUE(p.shown(kMaster, "Pointer"));
  EXPECT_TRUE(at(kOther, "DiceinitRed"));
  EXPECT_FALSE(p.shown(kOther, "Pointer"));
  // Names and pictures come from the room, the opponent's from its "PicNo".
  EXPECT_EQ(strip_rich_text(p.node(kOther, "OpponentName")->text()->text), "Alice");
  EXPECT_EQ(p.node(kOther, "OpponentDp")->image()->path, res::avatar(3));
  EXPECT_EQ(p.node(kMaster, "OpponentDp")->image()->path, res::avatar(12));
  EXPECT_EQ(p.game(kMaster).analytics().events.back(), "Realtime_Game");

  // Red's taps do nothing while yellow is to move.
  p.dice(kOther).SpecificDice(4);
  EXPECT_EQ(p.game(kOther).tap("Dice"), TapResult::Ok);
  p.advance(1.5);
  EXPECT_FALSE(p.dice(kMaster).turn().rolled);
  EXPECT_EQ(p.pin(kMaster, "RED").PinFinalvalue, 1);

  p.give_turn_to_red();
  EXPECT_TRUE(at(kOther, "DiceinitYellow"));
  EXPECT_TRUE(p.shown(kOther, "Pointer"));
  EXPECT_TRUE(at(kMaster, "DiceinitRed"));
  EXPECT_FALSE(p.shown(kMaster, "Pointer"));
  ASSERT_EQ(p.game(kOther).tap("Dice"), TapResult::Ok);
  ASSERT_TRUE(p.run_until_turn("YELLOW"));
  EXPECT_EQ(p.pin(kMaster, "RED").PinFinalvalue, 5);
}

TEST(RealtimeRolls, AYellowRollIsAskedForTwiceOnTheMasterAndEveryStepIsRelayedToBoth) {
  RealtimePair p;
  ASSERT_TRUE(p.ready());
  p.place("YELLOW", 9);
  ASSERT_EQ(p.roll(3), TapResult::Ok);  // 9 -> 12, ordinary
  ASSERT_TRUE(p.run_until_turn("RED"));
  EXPECT_EQ(p.ran(kMaster, "PinBlinkerOn"), 2);
  EXPECT_EQ(p.ran(kOther, "PinBlinkerOn"), 0);
  EXPECT_EQ(p.ran(kMaster, "GetDiceValue"), 2);
  EXPECT_EQ(p.ran(kOther, "GetDiceValue"), 2);
  // Every PinMove of either device runs on both: each ran the same number.
  EXPECT_GT(p.ran(kMaster, "PinMove"), 3);
  EXPECT_EQ(p.ran(kMaster, "PinMove"), p.ran(kOther, "PinMove"));
  EXPECT_EQ(p.ran(kMaster, "PinStatus"), 1);
  EXPECT_EQ(p.ran(kOther, "PinStatus"), 1);
  p.expect_copies_agree("after the move");
  EXPECT_EQ(p.pin(kOther, "YELLOW").PinCurrentNumber, 12);
}

TEST(RealtimeRolls, ARollPast100IsLostWithNoHighlightAnywhere) {
  RealtimePair p;
  ASSERT_TRUE(p.ready());
  p.place("YELLOW", 97);
  ASSERT_EQ(p.roll(4), TapResult::Ok);
  bool highlighted = false;
  ASSERT_TRUE(p.run_until([&] {
    for (int i = 0; i < 2; ++i)
      highlighted = highlighted || p.game(i).engine().find_active_with_tag("Blinker") != nullptr;
    return p.turn_is("RED");
  }));
  EXPECT_FALSE(highlighted);
  p.advance(1);  // the other device's late move request changes nothing
  EXPECT_TRUE(p.turn_is("RED"));
  for (int i = 0; i < 2; ++i) EXPECT_EQ(p.pin(i, "YELLOW").PinFinalvalue, 97);
  EXPECT_EQ(p.ran(kMaster, "PinBlinkerOnMethod"), 0);
}

TEST(RealtimeRolls, ARollThatComesWhileThisCopyStillHandsOverIsPlayed) {
  // On a slow link the master learns of red's lost roll first (its test runs on
  // red's move request), hands over first and rolls at once: that roll reaches
  // red while red's own hand-over step still waits.
  RealtimePair p;
  ASSERT_TRUE(p.ready());
  p.give_turn_to_red();
  p.place("RED", 97);
  // Red's roll is slow to reach the master; everything else is quick.
  p.latency_s = 0;
  p.with_slow_sends(0.3, [&] { ASSERT_EQ(p.roll(4), TapResult::Ok); });
  ASSERT_TRUE(p.run_until(
      [&] { return p.dice(kMaster).CurrentPlayer == "YELLOW" && p.game(kMaster).ctx().realtime_dice.DiceClick; }));
  EXPECT_EQ(p.dice(kOther).CurrentPlayer, "RED");  // red's copy is still handing over
  p.dice(kMaster).SpecificDice(2);
  ASSERT_EQ(p.game(kMaster).tap("Dice"), TapResult::Ok);  // 3 -> 5
  ASSERT_TRUE(p.run_until_turn("RED"));
  p.expect_copies_agree("after yellow's roll");
  EXPECT_EQ(p.pin(kOther, "YELLOW").PinFinalvalue, 5);
  EXPECT_EQ(p.pin(kOther, "RED").PinFinalvalue, 97);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(p.link(i).counts().dropped, 0) << i;
}

TEST(RealtimeRolls, AMoveRequestThatComesAfterTheRedRollWasPlayedIsNotTestedAgain) {
  // For a red roll each device tests the roll on the other's request. When the
  // master's request reaches red after red played the roll (95 + 3 = 98), a
  // test then (98 + 3 > 100) would call the roll lost and pass the turn early.
  RealtimePair p;
  ASSERT_TRUE(p.ready());
  p.give_turn_to_red();
  p.place("RED", 95);
  // Red's roll is slow to reach the master, so the master's own rolling step
  // (and its request) ends after red has played on the master's grant.
  p.latency_s = 0.02;
  const std::size_t before = p.ran(kOther).size();
  p.with_slow_sends(0.48, [&] { ASSERT_EQ(p.roll(3), TapResult::Ok); });
  ASSERT_TRUE(p.run_until_turn("YELLOW"));
  p.advance(1);
  p.expect_copies_agree("after red's roll");
  EXPECT_EQ(p.pin(kOther, "RED").PinFinalvalue, 98);
  // Red's device asked for the hand-over only after its move ended.
  const std::vector<std::string> all = p.ran(kOther);
  const std::vector<std::string> ran(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  const auto status = std::find(ran.begin(), ran.end(), "PinStatus");
  const auto hand_over = std::find(ran.begin(), ran.end(), "PinColourChange");
  ASSERT_NE(status, ran.end());
  EXPECT_GT(std::distance(ran.begin(), hand_over), std::distance(ran.begin(), status));
  for (int i = 0; i < 2; ++i) EXPECT_EQ(p.link(i).counts().dropped, 0) << i;
  // The master's request reached red after the roll was played: counted, not tested again.
  EXPECT_EQ(p.link(kOther).counts().late_move_requests, 1);
}

TEST(RealtimeTimedSteps, EachEndsOnTheFrameOfItsDesignTimeAndTheDieRestsAtScale70) {
  RealtimePair p;
  ASSERT_TRUE(p.ready());
  p.place("YELLOW", 9);
  DiceController& die = p.dice(kMaster);
  PinController& yellow = p.pin(kMaster, "YELLOW");
  // One yellow turn on the master's copy, each step counted from the end of the one before:
  // it ends on the first frame (1/60 s) at or after its time.
  const struct {
    const char* name;
    int hundredths;  ///< the design's time
    std::function<bool()> ended;
  } steps[] = {
      {"roll, 0.8 s of real time", 80, [&] { return !die.DiceRoll->enabled; }},
      {"automatic click, 0.3 s of game time", 30, [&] { return yellow.PinisMoving; }},
      {"walk step, 0.17 s of real time", 17, [&] { return yellow.PinCurrentNumber == 11; }},
  };
  ASSERT_EQ(p.roll(3), TapResult::Ok);  // 9 -> 12, ordinary
  ASSERT_TRUE(die.DiceRoll->enabled);
  for (const auto& step : steps) {
    int frames = 0;
    while (!step.ended() && frames < 300) {
      p.frame();
      ++frames;
    }
    EXPECT_EQ(frames, (step.hundredths * 60 + 99) / 100) << step.name;
    if (step.hundredths == 80) {
      EXPECT_FLOAT_EQ(p.node(kMaster, "Dice")->scale().x, 70) << "the rolled die rests at scale 70";
      EXPECT_EQ(yellow.PinCurrentNumber, 9) << "the move waits for the automatic click";
    }
  }
  ASSERT_TRUE(p.run_until_turn("RED"));
  for (int i = 0; i < 2; ++i) {
    const Node& d = *p.node(i, "Dice");
    EXPECT_FLOAT_EQ(d.scale().x, 70) << i;
    EXPECT_FLOAT_EQ(d.scale().y, 70) << i;
    EXPECT_EQ(d.rotation(), 0) << i;
  }
}

struct ClimbCase {
  const char* name;
  bool yellow;
  int master_gems;
  int other_gems;
};

class RealtimeClimbs : public ::testing::TestWithParam<ClimbCase> {};

TEST_P(RealtimeClimbs, GemsGoByTheSideThatClimbedAndBothCountTheClimb) {
  const ClimbCase c = GetParam();
  RealtimePair p;
  ASSERT_TRUE(p.ready());
  if (!c.yellow) p.give_turn_to_red();
  const std::string side = c.yellow ? "YELLOW" : "RED";
  const std::string next = c.yellow ? "RED" : "YELLOW";
  const std::int32_t gems[2] = {p.gems(kMaster), p.gems(kOther)};
  const std::int32_t stairs[2] = {p.record(kMaster).stairsUp, p.record(kOther).stairsUp};
  p.place(side, 1);
  ASSERT_EQ(p.roll(3), TapResult::Ok);  // 1 -> 4, up to 16
  ASSERT_TRUE(p.run_until_turn(next));
  p.advance(3);  // the combo banner and the gem pulses end
  EXPECT_EQ(p.gems(kMaster) - gems[0], c.master_gems);
  EXPECT_EQ(p.gems(kOther) - gems[1], c.other_gems);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(p.record(i).stairsUp - stairs[i], 1) << i;
    EXPECT_EQ(p.pin(i, side).PinFinalvalue, 16);
    EXPECT_EQ(p.node(i, "Gemtext")->text()->text, std::to_string(p.gems(i)));
  }
  EXPECT_EQ(p.game(kMaster).prefs().get_int("U", -1), 0);  // created; counts only for mission 20
}

INSTANTIATE_TEST_SUITE_P(Sides, RealtimeClimbs,
                         ::testing::Values(ClimbCase{"yellow", true, 3, 1}, ClimbCase{"red", false, 1, 1}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(RealtimeBites, ABiteOfEitherTokenCountsOnBothRecords) {
  RealtimePair p;
  ASSERT_TRUE(p.ready());
  p.give_turn_to_red();
  p.place("RED", 26);
  ASSERT_EQ(p.roll(2), TapResult::Ok);  // 26 -> 28, down to 6
  ASSERT_TRUE(p.run_until_turn("YELLOW"));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(p.record(i).snakeBites, 1) << i;
    EXPECT_EQ(p.pin(i, "RED").PinFinalvalue, 6);
    EXPECT_EQ(p.pin(i, "RED").PinCurrentNumber, 6);
    EXPECT_TRUE(p.shown(i, "BiteParticle"));  // not hidden after the bite in this mode
  }
  EXPECT_EQ(p.game(kOther).vibrator().buzzes.size(), 1u);
}

struct HoldCase {
  const char* name;
  int from;
  int roll;
  double held_s;
};

class RealtimeClimbHold : public ::testing::TestWithParam<HoldCase> {};

TEST_P(RealtimeClimbHold, TheClimbHoldsTheTurnBeforeTheHandOver) {
  const HoldCase c = GetParam();
  RealtimePair p;
  ASSERT_TRUE(p.ready());
  p.place("YELLOW", c.from);
  ASSERT_EQ(p.roll(c.roll), TapResult::Ok);
  ASSERT_TRUE(p.run_until([&] { return p.pin(kMaster, "YELLOW").MovedOn; }));
  // The hand-over waits 0.8 s more after the hold.
  p.advance(c.held_s + 0.8 - 0.3);
  EXPECT_EQ(p.dice(kMaster).CurrentPlayer, "YELLOW");
  p.advance(0.6);
  EXPECT_EQ(p.dice(kMaster).CurrentPlayer, "RED");
}

INSTANTIATE_TEST_SUITE_P(Ladders, RealtimeClimbHold,
                         ::testing::Values(HoldCase{"from77", 76, 1, 5}, HoldCase{"from7", 6, 1, 2}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

struct FinishCase {
  const char* name;
  bool yellow;
};

class RealtimeFinish : public ::testing::TestWithParam<FinishCase> {};

TEST_P(RealtimeFinish, TheWinnerGains1000ForEachHandlingOfTheFinish) {
  const bool yellow = GetParam().yellow;
  RealtimePair p;
  ASSERT_TRUE(p.ready());
  if (!yellow) p.give_turn_to_red();
  p.place(yellow ? "YELLOW" : "RED", 97);
  ASSERT_EQ(p.roll(3), TapResult::Ok);
  const int winner = yellow ? kMaster : kOther;
  ASSERT_TRUE(p.run_until([&] { return p.shown(winner, "WinPanel") && p.shown(1 - winner, "LosePanel"); }));
  p.advance(2);
  EXPECT_EQ(p.coins(winner), kStartCoins - 500 + 2000);
  EXPECT_EQ(p.coins(1 - winner), kStartCoins - 500);
  // Both ends are on the disk at once: a game killed now keeps the stake and the prize.
  for (const auto& [i, coins] :
       {std::pair{winner, kStartCoins - 500 + 2000}, std::pair{1 - winner, kStartCoins - 500}}) {
    const auto saved = p.game(i).saved_record();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->coins, coins);
  }
  EXPECT_TRUE(p.shown(winner, "particleWin"));
  p.advance(4);
  EXPECT_FALSE(p.shown(winner, "particleWin"));
  EXPECT_FALSE(p.shown(winner, "Pointer"));
}

INSTANTIATE_TEST_SUITE_P(Sides, RealtimeFinish, ::testing::Values(FinishCase{"yellow", true}, FinishCase{"red", false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

class RealtimeLeave : public ::testing::TestWithParam<int> {};

TEST_P(RealtimeLeave, TheOpponentIsShownTheVictoryAndGains1000Once) {
  const int leaver = GetParam();
  const int stayer = 1 - leaver;
  RealtimePair p;
  ASSERT_TRUE(p.ready());
  EXPECT_EQ(p.game(leaver).tap("OnExitButtonClick"), TapResult::Ok);
  EXPECT_TRUE(p.shown(leaver, "LeavePanel"));
  EXPECT_EQ(p.game(leaver).tap("OnClickNoLeave"), TapResult::Ok);
  EXPECT_FALSE(p.shown(leaver, "LeavePanel"));
  p.game(leaver).engine().input().set_back_key(true);  // the back key opens it too
  p.frame();
  p.game(leaver).engine().input().set_back_key(false);
  ASSERT_TRUE(p.shown(leaver, "LeavePanel"));
  EXPECT_EQ(p.game(leaver).tap("OnClickLeave"), TapResult::Ok);
  p.advance(1);
  EXPECT_TRUE(p.shown(stayer, "WinPanel"));
  // The board stands mid-match: the panel says why it was won.
  EXPECT_EQ(p.node(stayer, "WinPanel")->find("Result")->text()->text,
            "Your opponent left the match. The prize is in your wallet.");
  EXPECT_EQ(p.coins(stayer), kStartCoins - 500 + 1000);
  EXPECT_EQ(p.coins(leaver), kStartCoins - 500);  // the stake is not returned
  EXPECT_FALSE(p.rooms(leaver).in_room());
  EXPECT_EQ(p.ran(stayer, "LoseGame"), 1);
  // The leaver goes to the menu through the loading scene.
  EXPECT_NE(p.game(leaver).engine().scenes().active_number(), 4);
  // A second leave report is not paid again. The leaver is out of the room and
  // cannot send one: it is handed to the stayer's die as its link would.
  p.dice(stayer).handle_call({"Dice", "LoseGame", {std::int32_t{0}}, std::nullopt}, false);
  EXPECT_EQ(p.coins(stayer), kStartCoins - 500 + 1000);
}

INSTANTIATE_TEST_SUITE_P(Leavers, RealtimeLeave, ::testing::Values(kMaster, kOther),
                         [](const auto& param_info) { return param_info.param == kMaster ? "master" : "other"; });

TEST(RealtimeFixedRoll, SpecificDiceStaysForLaterMatchesOfTheRun) {
  RealtimePair p;
  ASSERT_TRUE(p.ready());
  p.dice(kMaster).SpecificDice(5);
  p.game(kMaster).load_scene(4);  // a new match on this phone
  auto* again = p.game(kMaster).find_any("Dice")->get_component<DiceController>();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(p.game(kMaster).ctx().realtime_dice.specificvalue, 5);
  again->OnMouseDown();
  EXPECT_EQ(again->Temp_dice_value, 5);
}

}  // namespace
}  // namespace qv::test
