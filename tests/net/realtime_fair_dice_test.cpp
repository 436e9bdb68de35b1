// The realtime match with fair dice, two phones on the in-process hub: the
// honest path (every roll is the one both phones' links fix, and both count it
// verified), and a peer that sends a wrong value, a wrong link, a link twice,
// or no link at all (after the deadline it counts as having left; while it is
// out of the room the deadline waits).
#include <gtest/gtest.h>

#include "match/dice_record.h"
#include "net/fair_dice.h"
#include "net/realtime_fixture.h"

namespace qv::test {
namespace {

bool Dropped(RealtimePair& p, int i, std::string_view why) {
  for (const auto& line : p.game(i).log().lines)
    if (line.text.find("dropped") != std::string::npos && line.text.find(why) != std::string::npos) return true;
  return false;
}

/// Both links of the next roll are in on both phones.
bool RollFixed(RealtimePair& p) {
  return p.dice(kMaster).fair().next_roll().has_value() && p.dice(kOther).fair().next_roll().has_value();
}

/// The mover taps at once; the roll that is played is returned (0: none in time).
int PlayTurn(RealtimePair& p) {
  const int i = p.mover();
  const std::string next = i == kMaster ? "RED" : "YELLOW";
  const int rolls_before = p.dice(i).fair().rolls();
  EXPECT_EQ(p.game(i).tap("Dice"), TapResult::Ok);
  if (!p.run_until([&] { return p.turn_is(next) || p.dice(kMaster).match_over(); }, 40)) return 0;
  EXPECT_EQ(p.dice(i).fair().rolls(), rolls_before + 1);
  return p.dice(i).Temp_dice_value;
}

TEST(RealtimeFairDice, EveryRollIsTheOneBothLinksFixAndIsCountedVerified) {
  RealtimePair p({.fair_dice = true});
  ASSERT_TRUE(p.ready());
  EXPECT_FALSE(p.dice(kMaster).unchecked());
  p.dice(kMaster).SpecificDice(6);  // no effect: the dice are checked
  for (int turn = 0; turn < 12 && !p.dice(kMaster).match_over(); ++turn) {
    SCOPED_TRACE(turn);
    ASSERT_TRUE(p.run_until([&] { return RollFixed(p); }, 5));
    const FairDice& f = p.dice(kMaster).fair();
    const int expected = FairRoll(static_cast<std::uint32_t>(f.rolls() + 1), *f.next_link(FairSide::Yellow),
                                  *f.next_link(FairSide::Red));
    EXPECT_EQ(p.dice(kOther).fair().next_roll(), expected) << "both copies fix the same roll";
    EXPECT_EQ(PlayTurn(p), expected);
    p.expect_copies_agree("after the turn");
  }
  const int rolls = p.dice(kMaster).fair().rolls();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(p.link(i).counts().dropped, 0) << i;
    EXPECT_EQ(VerifiedRolls(p.game(i).ctx()), rolls) << i;
    EXPECT_EQ(p.dice(i).fair().chains(FairSide::Yellow), 1);
    EXPECT_EQ(p.dice(i).fair().chains(FairSide::Red), 1);
  }
}

TEST(RealtimeFairDice, AValueThatIsNotTheFairOneIsDropped) {
  RealtimePair p({.fair_dice = true});
  ASSERT_TRUE(p.ready());
  ASSERT_NE(PlayTurn(p), 0);  // yellow's turn: red is to move
  ASSERT_TRUE(p.run_until([&] { return RollFixed(p); }, 5));
  const int fair = *p.dice(kMaster).fair().next_roll();
  ASSERT_TRUE(p.forge(kMaster, "Dice", "DiceRollMethod", {std::int32_t{fair % 6 + 1}}));
  EXPECT_TRUE(Dropped(p, kMaster, "not the roll both devices' links fix"));
  EXPECT_FALSE(p.dice(kMaster).turn().rolled);
  EXPECT_EQ(PlayTurn(p), fair) << "red's honest roll is played";
  p.expect_copies_agree("after red's turn");
}

TEST(RealtimeFairDice, AWrongLinkOrALinkTwiceIsDroppedAndTheHonestOneCounts) {
  RealtimePair p({.fair_dice = true});
  p.latency_s = 1.0;  // a window between a roll and the other phone's next link
  ASSERT_TRUE(p.ready());
  ASSERT_TRUE(p.run_until([&] { return RollFixed(p); }, 10));
  const Sha256Digest red_played = *p.dice(kMaster).fair().next_link(FairSide::Red);
  ASSERT_EQ(p.game(kMaster).tap("Dice"), TapResult::Ok);
  ASSERT_TRUE(p.dice(kMaster).turn().rolled);
  ASSERT_FALSE(p.dice(kMaster).fair().has_link(FairSide::Red));
  // Before red's honest link comes: a guess, and the link red played last.
  p.rooms(kOther).send_remote_call("Dice", "FairLink", RoomTarget::Others, {HexOf(Sha256Of("a guess"))});
  ASSERT_TRUE(p.forge(kMaster, "Dice", "FairLink", {HexOf(red_played)}));
  ASSERT_FALSE(p.dice(kMaster).fair().has_link(FairSide::Red)) << "both came before red's honest link";
  EXPECT_TRUE(Dropped(p, kMaster, "does not hash to the one before it"));
  EXPECT_TRUE(Dropped(p, kMaster, "this link came already"));
  ASSERT_TRUE(p.run_until([&] { return p.dice(kMaster).fair().has_link(FairSide::Red); }, 10));
  // Red's honest link is in: the same again, and a next one, are refused.
  const Sha256Digest red_next = *p.dice(kMaster).fair().next_link(FairSide::Red);
  const long dropped = p.link(kMaster).counts().dropped;
  ASSERT_TRUE(p.forge(kMaster, "Dice", "FairLink", {HexOf(red_next)}));
  ASSERT_TRUE(p.forge(kMaster, "Dice", "FairLink", {HexOf(Sha256Of("next"))}));
  EXPECT_EQ(p.link(kMaster).counts().dropped, dropped + 2);
  EXPECT_EQ(p.dice(kMaster).fair().next_link(FairSide::Red), red_next);
  // A commitment of red's again, changed, or a malformed one: one chain per device.
  ASSERT_TRUE(p.forge(kMaster, "Dice", "FairCommit", {HexOf(Sha256Of("a second chain"))}));
  EXPECT_TRUE(Dropped(p, kMaster, "one commitment per chain"));
  ASSERT_TRUE(p.forge(kMaster, "Dice", "FairCommit", {std::string("not hex")}));
  EXPECT_TRUE(Dropped(p, kMaster, "64 hexadecimal digits"));
  ASSERT_TRUE(p.run_until_turn("RED", 20));
  EXPECT_NE(PlayTurn(p), 0) << "the match goes on";
  p.expect_copies_agree("after red's turn");
}

TEST(RealtimeFairDice, APeerThatWithholdsItsLinkCountsAsHavingLeftAfterTheDeadline) {
  RealtimePair p({.fair_dice = true});
  ASSERT_TRUE(p.ready());
  ASSERT_TRUE(p.run_until([&] { return RollFixed(p); }, 5));
  p.dice(kOther).link = nullptr;  // red's device sends nothing more (its room link still hears)
  const std::int32_t coins = p.coins(kMaster);
  ASSERT_EQ(p.game(kMaster).tap("Dice"), TapResult::Ok);
  p.advance(kFairLinkDeadline_s - 2);
  EXPECT_FALSE(p.dice(kMaster).match_over()) << "within the deadline";
  EXPECT_GT(p.dice(kMaster).waited_for_peer_s(), kFairLinkDeadline_s - 4);
  p.advance(3);
  EXPECT_TRUE(p.dice(kMaster).match_over());
  EXPECT_TRUE(p.shown(kMaster, "WinPanel"));
  EXPECT_EQ(p.coins(kMaster), coins + 1000) << "the prize, as when the opponent leaves";
  Node* line = p.node(kMaster, "Result");
  ASSERT_TRUE(line && line->text());
  EXPECT_EQ(line->text()->text, "Your opponent stopped answering. The prize is in your wallet.");
}

TEST(RealtimeFairDice, APeerThatNeverCommitsCountsAsHavingLeftAndDoesNotJudgeTheOther) {
  RealtimePair p({.fair_dice = true});
  ASSERT_TRUE(p.ready());
  p.advance(1);
  p.game(kOther).ctx().services.secrets = nullptr;  // red's device has no secret for the next match
  for (int i = 0; i < 2; ++i) p.game(i).load_scene(4);
  auto* yellow = p.game(kMaster).find_any("Dice")->get_component<DiceController>();
  auto* red = p.game(kOther).find_any("Dice")->get_component<DiceController>();
  ASSERT_TRUE(yellow && red);
  p.advance(kFairLinkDeadline_s + 1);
  EXPECT_TRUE(yellow->match_over());
  EXPECT_TRUE(p.shown(kMaster, "WinPanel"));
  EXPECT_TRUE(p.game(kMaster).log().contains("its dice commitment did not come"));
  EXPECT_FALSE(red->match_over()) << "yellow sent all it may: nothing of it is overdue";
}

TEST(RealtimeFairDice, TheDeadlineWaitsWhileThePeerIsOutOfTheRoom) {
  RealtimePair p({.fair_dice = true});
  ASSERT_TRUE(p.ready());
  ASSERT_TRUE(p.run_until([&] { return RollFixed(p); }, 5));
  ASSERT_EQ(p.game(kMaster).tap("Dice"), TapResult::Ok);
  p.hub.set_reachable(false);
  p.hub.drop("Bobby");  // red drops out before it sends its next link
  p.advance(9);
  EXPECT_LT(p.dice(kMaster).waited_for_peer_s(), 1.0) << "not counted while red is inactive";
  p.hub.set_reachable(true);
  ASSERT_TRUE(p.run_until_turn("RED", 20)) << "red rejoins and its link comes";
  EXPECT_FALSE(p.dice(kMaster).match_over());
  EXPECT_NE(PlayTurn(p), 0);
  p.expect_copies_agree("after red's turn");
  EXPECT_EQ(p.dice(kMaster).fair().chains(FairSide::Red), 1) << "no new commitment after a rejoin";
}

// A match scene that starts well before the other phone's: its first
// commitment reaches no match there, and is sent again when the other's comes.
TEST(RealtimeFairDice, ACommitmentSentBeforeTheOtherMatchCouldHearItIsSentAgain) {
  RealtimePair p({.fair_dice = true});
  ASSERT_TRUE(p.ready());
  p.advance(1);
  for (int i = 0; i < 2; ++i) p.game(i).load_scene(1);  // both back on the menu, still in the room
  p.advance(1);
  p.game(kMaster).load_scene(4);
  p.advance(2);
  p.game(kOther).load_scene(4);
  auto* yellow = p.game(kMaster).find_any("Dice")->get_component<DiceController>();
  auto* red = p.game(kOther).find_any("Dice")->get_component<DiceController>();
  ASSERT_TRUE(yellow && red);
  ASSERT_TRUE(p.run_until([&] { return yellow->fair().next_roll() && red->fair().next_roll(); }, 5));
  EXPECT_EQ(yellow->fair().next_roll(), red->fair().next_roll());
  EXPECT_EQ(yellow->link->counts().dropped, 0);
  EXPECT_EQ(red->link->counts().dropped, 0);
}

TEST(RealtimeFairDice, ForcedRollsNeedTheTestSettingOnBothPhones) {
  RealtimePair p;  // both phones run with realtime.unchecked_dice
  ASSERT_TRUE(p.ready());
  ASSERT_TRUE(p.run_until([&] { return RollFixed(p); }, 5));
  EXPECT_TRUE(p.dice(kMaster).unchecked());
  p.place("YELLOW", 10);
  p.roll(4);
  ASSERT_TRUE(p.run_until_turn("RED"));
  EXPECT_EQ(p.pin(kOther, "YELLOW").PinFinalvalue, 14);
  EXPECT_EQ(VerifiedRolls(p.game(kMaster).ctx()), 0) << "unchecked rolls are not counted verified";
}

}  // namespace
}  // namespace qv::test
