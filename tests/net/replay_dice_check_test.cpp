// A realtime match's replay checked against its dice links, on both phones'
// files: fair after an honest match and after a forged roll the match dropped;
// not fair once a roll is changed in the file; not verified without
// commitments; unchecked when both phones let forced rolls through.
#include "net/replay_dice_check.h"

#include <gtest/gtest.h>

#include "match/replay_recorder.h"
#include "net/realtime_fixture.h"

namespace qv::test {
namespace {

/// Plays `turns` turns with fair dice (a forged roll on red's first turn when
/// `forge`), then both phones leave the match; their replays.
std::array<Replay, 2> Played(int turns, bool fair_dice = true, bool forge = false) {
  RealtimePair p({.fair_dice = fair_dice});
  EXPECT_TRUE(p.ready());
  for (int turn = 0; turn < turns; ++turn) {
    const int i = p.mover();
    EXPECT_TRUE(p.run_until([&] { return p.dice(i).fair().next_roll().has_value(); }, 5));
    if (forge && i == kOther) {
      const int fair = *p.dice(kMaster).fair().next_roll();
      EXPECT_TRUE(p.forge(kMaster, "Dice", "DiceRollMethod", {std::int32_t{fair % 6 + 1}}));
      forge = false;
    }
    EXPECT_EQ(p.game(i).tap("Dice"), TapResult::Ok);
    EXPECT_TRUE(p.run_until_turn(i == kMaster ? "RED" : "YELLOW"));
  }
  std::array<Replay, 2> out;
  for (int i = 0; i < 2; ++i) {
    p.game(i).load_scene(1);
    std::optional<Replay> r = LoadReplay(p.game(i).ctx(), 0);
    EXPECT_TRUE(r);
    if (r) out[static_cast<std::size_t>(i)] = *r;
  }
  return out;
}

TEST(ReplayDiceCheck, EitherPhonesReplayOfAnHonestMatchIsFair) {
  for (const Replay& r : Played(6)) {
    const ReplayDiceCheck c = CheckReplayDice(r);
    EXPECT_EQ(c.verdict, ReplayDiceCheck::Verdict::Fair);
    EXPECT_EQ(ReplayDiceCheckText(c), "fair: 6 of 6 rolls verified");
    EXPECT_EQ(ReplayDiceCheckStatus(c), 0);
  }
}

TEST(ReplayDiceCheck, ADroppedForgedRollLeavesTheReplayFair) {
  const std::array<Replay, 2> replays = Played(4, true, true);
  int forged_calls = 0;
  for (const ReplayCall& call : replays[kMaster].calls) forged_calls += call.method == "DiceRollMethod";
  EXPECT_EQ(forged_calls, 5) << "the forged roll is in the master's file";
  EXPECT_EQ(ReplayDiceCheckText(CheckReplayDice(replays[kMaster])), "fair: 4 of 4 rolls verified");
}

TEST(ReplayDiceCheck, AChangedRollOrMissingLinksAreNotFair) {
  Replay r = Played(4)[kMaster];
  // The third roll as a modified file would have it: the roll line and its call.
  int seen = 0;
  int was = 0;
  for (ReplayCall& call : r.calls) {
    if (call.method != "DiceRollMethod" || ++seen != 3) continue;
    was = *rpc_int(call.args, 0);
    call.args[0] = std::int32_t{was % 6 + 1};
  }
  r.moves[2].value = was % 6 + 1;
  ReplayDiceCheck c = CheckReplayDice(r);
  EXPECT_EQ(c.verdict, ReplayDiceCheck::Verdict::Unfair);
  EXPECT_EQ(c.verified, 2);
  EXPECT_EQ(ReplayDiceCheckText(c), "not fair: roll 3 of 4 is not verified: it is " + std::to_string(was % 6 + 1) +
                                        ", its links fix " + std::to_string(was));
  EXPECT_EQ(ReplayDiceCheckStatus(c), 1);

  Replay no_links = Played(2)[kOther];
  std::erase_if(no_links.calls, [](const ReplayCall& call) { return call.method == "FairLink"; });
  c = CheckReplayDice(no_links);
  EXPECT_EQ(c.verdict, ReplayDiceCheck::Verdict::Unfair);
  EXPECT_EQ(c.first_bad, 1);
  EXPECT_EQ(c.why, "its links are not in the replay");
}

TEST(ReplayDiceCheck, OlderAndUncheckedReplaysAreNotVerified) {
  Replay old = Played(2)[kMaster];
  std::erase_if(old.calls, [](const ReplayCall& call) { return call.method.rfind("Fair", 0) == 0; });
  ReplayDiceCheck c = CheckReplayDice(old);
  EXPECT_EQ(c.verdict, ReplayDiceCheck::Verdict::NotVerified);
  EXPECT_EQ(ReplayDiceCheckStatus(c), 3);

  c = CheckReplayDice(Played(2, false)[kOther]);
  EXPECT_EQ(c.verdict, ReplayDiceCheck::Verdict::Unchecked);
  EXPECT_EQ(ReplayDiceCheckText(c), "unchecked: both devices let forced rolls through; 2 rolls not checked");
  EXPECT_EQ(ReplayDiceCheckStatus(c), 3);
}

}  // namespace
}  // namespace qv::test
