// The extras of a realtime match: each phone counts for the dice page only the
// rolls its own player drew, never the opponent's that arrive over the room;
// and the odds bar, when on, shows the same odds on both phones.
#include <gtest/gtest.h>

#include "common/pref_keys.h"
#include "match/dice_record.h"
#include "match/replay_recorder.h"
#include "match/win_odds.h"
#include "net/realtime_fixture.h"

namespace qv::test {
namespace {

TEST(RealtimeDiceTally, EachPhoneCountsOnlyItsOwnPlayersRolls) {
  RealtimePair p;
  ASSERT_TRUE(p.ready());
  p.place("YELLOW", 10);
  p.place("RED", 10);
  DiceTally expected[2];
  for (int turn = 0; turn < 4; ++turn) {
    SCOPED_TRACE(turn);
    const int i = p.mover();
    p.dice(i).SpecificDice(0);
    ASSERT_EQ(p.game(i).tap("Dice"), TapResult::Ok);
    ASSERT_TRUE(p.run_until_turn(i == kMaster ? "RED" : "YELLOW"));
    expected[i].add(p.dice(i).Temp_dice_value);  // the tap may have waited for the other phone's link
  }
  for (int i = 0; i < 2; ++i) {
    const DiceTally stored = LoadDiceTally(p.game(i).ctx());
    EXPECT_EQ(stored.rolls(), 2) << "two rolls of its own, none of the opponent's";
    EXPECT_EQ(stored.faces, expected[i].faces);
  }
}

// roll(3) sets the face through SpecificDice before tapping. The key must be absent, not merely
// hold zeros, on the roller's phone and on the other one.
TEST(RealtimeDiceTally, AForcedRollIsNotCounted) {
  RealtimePair p;
  ASSERT_TRUE(p.ready());
  p.place("YELLOW", 10);
  ASSERT_EQ(p.roll(3), TapResult::Ok);
  ASSERT_TRUE(p.run_until_turn("RED"));
  EXPECT_FALSE(p.game(kMaster).prefs().has_key(keys::kDiceTally));
  EXPECT_FALSE(p.game(kOther).prefs().has_key(keys::kDiceTally));
}

TEST(RealtimeOddsBar, BothPhonesShowTheSameOddsAfterEachMove) {
  RealtimePair off;
  ASSERT_TRUE(off.ready());
  EXPECT_FALSE(off.shown(kMaster, "OddsBar")) << "off by default";

  RealtimePair p({.odds_bar = true});
  ASSERT_TRUE(p.ready());
  // The expected value for both phones comes from the master's odds, so a phone that worked out
  // something different would fail.
  const WinOdds& odds = *p.game(kMaster).ctx().win_odds;
  auto fill = [&](int i) { return p.node(i, "OddsFill")->image()->fill_amount; };
  p.place("YELLOW", 40);
  p.place("RED", 70);
  // place only sets the tokens, so a frame runs before the bars are read.
  p.frame();
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(p.shown(i, "OddsBar"));
    EXPECT_FLOAT_EQ(fill(i), static_cast<float>(odds.yellow_wins(40, 70, SideToMove::Yellow))) << i;
  }
  ASSERT_EQ(p.roll(3), TapResult::Ok);
  // Yellow has gone from 40 to 43 and red is to move, so both the square and the side differ from
  // the first check.
  ASSERT_TRUE(p.run_until_turn("RED"));
  p.frame();
  for (int i = 0; i < 2; ++i)
    EXPECT_FLOAT_EQ(fill(i), static_cast<float>(odds.yellow_wins(43, 70, SideToMove::Red))) << i;
}

TEST(RealtimeReplay, BothPhonesKeepEveryRollOfTheMatch) {
  std::vector<ReplayMove> rolls;
  {
    RealtimePair p;
    ASSERT_TRUE(p.ready());
    p.place("YELLOW", 10);
    p.place("RED", 10);
    for (int turn = 0; turn < 4; ++turn) {
      const int i = p.mover();
      p.dice(i).SpecificDice(0);
      ASSERT_EQ(p.game(i).tap("Dice"), TapResult::Ok);
      ASSERT_TRUE(p.run_until_turn(i == kMaster ? "RED" : "YELLOW"));
      rolls.push_back({"roll", i == kMaster ? "YELLOW" : "RED", p.dice(i).Temp_dice_value, 0});
    }
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      p.game(i).load_scene(1);  // each phone leaves the match
      const std::optional<Replay> r = LoadReplay(p.game(i).ctx(), 0);
      ASSERT_TRUE(r);
      EXPECT_EQ(r->mode, "realtime");
      EXPECT_FALSE(r->finished);
      ASSERT_EQ(r->moves.size(), rolls.size());
      for (std::size_t k = 0; k < rolls.size(); ++k) {
        EXPECT_EQ(r->moves[k].side, rolls[k].side) << k;
        EXPECT_EQ(r->moves[k].value, rolls[k].value) << k;
      }
      // The calls received, in order: each roll's value as it came, marked as this phone's own or the other's.
      std::vector<const ReplayCall*> roll_calls;
      for (const ReplayCall& c : r->calls)
        if (c.object_id == "Dice" && c.method == "DiceRollMethod") roll_calls.push_back(&c);
      ASSERT_EQ(roll_calls.size(), rolls.size());
      for (std::size_t k = 0; k < rolls.size(); ++k) {
        ASSERT_EQ(roll_calls[k]->args.size(), 1u) << k;
        EXPECT_EQ(roll_calls[k]->args[0], RpcValue{rolls[k].value}) << k;
        EXPECT_EQ(roll_calls[k]->from_here, (rolls[k].side == "YELLOW") == (i == kMaster)) << k;
      }
      for (std::size_t k = 1; k < r->calls.size(); ++k) EXPECT_GE(r->calls[k].game_s, r->calls[k - 1].game_s) << k;
      EXPECT_GT(r->calls.size(), rolls.size()) << "the moves and hand-overs are calls too";
    }
  }
}

}  // namespace
}  // namespace qv::test
