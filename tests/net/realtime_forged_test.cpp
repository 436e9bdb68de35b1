// A peer can send any call at any time. Each phone checks a call against its
// own copy of the match and drops (and logs) what the rules cannot produce;
// the copy, the record and the screen stay as they were.
#include <gtest/gtest.h>

#include "net/realtime_fixture.h"

namespace qv::test {
namespace {

/// What a forged call must leave alone on the phone that gets it.
struct Snapshot {
  // Reads phone `i`'s own copy, never the other's. The emoji and chat flags each cover both
  // players' bubbles, so a bubble opening on either side makes the snapshots differ.
  explicit Snapshot(RealtimePair& p, int i)
      : yellow(p.pin(i, "YELLOW").PinFinalvalue),
        red(p.pin(i, "RED").PinFinalvalue),
        side(p.dice(i).CurrentPlayer),
        die_free(p.game(i).ctx().realtime_dice.DiceClick),
        coins(p.coins(i)),
        gems(p.gems(i)),
        win(p.shown(i, "WinPanel")),
        lose(p.shown(i, "LosePanel")),
        emoji(p.shown(i, "Player1EmojiParent") || p.shown(i, "Player2EmojiParent")),
        chat(p.shown(i, "Player1ChatParent") || p.shown(i, "Player2ChatParent")),
        highlight(p.game(i).engine().find_active_with_tag("Blinker") != nullptr) {}
  // Compares every member, so a field added below joins the check as soon as it is declared; it
  // also has to be filled in the constructor above.
  bool operator==(const Snapshot&) const = default;
  int yellow, red;
  std::string side;
  // The die can be tapped; `turn_is` reads the same flag before it reports a turn as handed over.
  bool die_free;
  std::int32_t coins, gems;
  bool win, lose, emoji, chat, highlight;
};

struct ForgedCase {
  // Becomes the test's name through the lambda at the end of the suite, so it must be unique there
  // and hold only letters, digits and underscores.
  const char* name;
  int to;  ///< the phone that gets it, from the other one
  const char* object;
  const char* method;
  RpcArgs args;
};

// Holds no state: each case builds its own RealtimePair, so no call leaks into the next case.
class RealtimeForgedCall : public ::testing::TestWithParam<ForgedCase> {};

TEST_P(RealtimeForgedCall, IsDroppedAndChangesNothing) {
  const ForgedCase& c = GetParam();
  RealtimePair p;
  ASSERT_TRUE(p.ready());
  // Taken once the pair is ready, when the stakes have already been paid, so the coins should not
  // move again while nobody taps.
  const Snapshot before(p, c.to);
  // True means only that the receiving room client handed the call to its listeners. The recorder
  // notes it whether or not the match accepts it, so a call to an unknown object such as "Bank"
  // passes here too.
  ASSERT_TRUE(p.forge(c.to, c.object, c.method, c.args));
  p.advance(3);  // whatever it might have started
  // A failure says only that some field differs, not which one.
  EXPECT_TRUE(Snapshot(p, c.to) == before);
  EXPECT_TRUE(p.game(c.to).log().contains("dropped")) << c.name;
  // Exactly one: the forged call was refused once, and none of the honest traffic since the match
  // began was dropped with it.
  EXPECT_EQ(p.link(c.to).counts().dropped, 1) << c.name;
}

// Yellow is to move and nothing has been rolled.
INSTANTIATE_TEST_SUITE_P(
    AtTheStart, RealtimeForgedCall,
    ::testing::Values(ForgedCase{"rollFromTheWrongDevice", kMaster, "Dice", "DiceRollMethod", {std::int32_t{3}}},
                      ForgedCase{"rollOfZero", kOther, "Dice", "DiceRollMethod", {std::int32_t{0}}},
                      ForgedCase{"rollOfSeven", kOther, "Dice", "DiceRollMethod", {std::int32_t{7}}},
                      ForgedCase{"rollAsText", kOther, "Dice", "DiceRollMethod", {std::string("6")}},
                      ForgedCase{"rollWithoutValue", kOther, "Dice", "DiceRollMethod", {}},
                      ForgedCase{"valueWithoutRoll", kOther, "Dice", "GetDiceValue", {std::int32_t{4}}},
                      ForgedCase{"moveRequestWithoutRoll", kMaster, "Dice", "PinBlinkerOn", {}},
                      ForgedCase{"autoClickWithoutRoll", kOther, "Dice", "PinClicked", {}},
                      ForgedCase{"winWithoutFinish", kMaster, "Dice", "WinGame", {std::int32_t{1}}},
                      ForgedCase{"redWinWithoutFinish", kMaster, "Dice", "WinGame", {std::int32_t{0}}},
                      ForgedCase{"winToTheNonMaster", kOther, "Dice", "WinGame", {std::int32_t{1}}},
                      ForgedCase{"defeatWithoutFinish", kOther, "Dice", "LoseGame", {std::int32_t{1}}},
                      ForgedCase{"otherResult", kOther, "Dice", "LoseGame", {std::int32_t{5}}},
                      ForgedCase{"highlightWithoutRoll", kOther, "YellowPin", "PinBlinkerOnMethod", {}},
                      ForgedCase{"playWithoutRoll", kOther, "YellowPin", "PinChalo", {}},
                      ForgedCase{"landingWithoutMove", kOther, "YellowPin", "PinStatus", {}},
                      ForgedCase{"handOverBeforeTheMove", kOther, "YellowPin", "PinColourChange", {}},
                      ForgedCase{"handOverOfTheOtherToken", kMaster, "RedPin", "PinColourChange", {}},
                      ForgedCase{"gemWithoutClimb", kMaster, "YellowPin", "AddGem", {}},
                      ForgedCase{"unknownMethod", kMaster, "Dice", "GiveCoins", {std::int32_t{1000}}},
                      ForgedCase{"unknownObject", kMaster, "Bank", "AddGem", {}},
                      ForgedCase{
                          "emojiOutsideTheSet", kMaster, "EmojiChat", "ShowEmojiForNotMaster", {std::int32_t{99}}},
                      ForgedCase{"emojiOfTheWrongSide", kMaster, "EmojiChat", "ShowEmojiForMaster", {std::int32_t{1}}},
                      ForgedCase{"bubbleOfTheWrongSide", kOther, "TextChat", "ShowChatForNotMaster", {}},
                      ForgedCase{"chatWithoutText", kOther, "TextChat", "Chat", {std::int32_t{1}}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(RealtimeForgedMoves, ARollIsTestedAndPlayedOnceWhateverIsReplayed) {
  RealtimePair p;
  ASSERT_TRUE(p.ready());
  // Leaves yellow on 3 and red to move, which makes `roll` below act on red's phone.
  p.give_turn_to_red();
  p.place("RED", 10);
  // The forced value counts because a default pair runs with unchecked dice.
  ASSERT_EQ(p.roll(2), TapResult::Ok);  // 10 -> 12
  // Waits for red's own phone to mark the roll as played, so the calls below arrive as repeats and
  // not as early versions of the real ones.
  ASSERT_TRUE(p.run_until([&] { return p.dice(kOther).turn().played; }));
  // The master replays the permission, the play and the move request on red's device.
  ASSERT_TRUE(p.forge(kOther, "RedPin", "PinBlinkerOnMethod"));
  ASSERT_TRUE(p.forge(kOther, "RedPin", "PinChalo"));
  ASSERT_TRUE(p.forge(kOther, "Dice", "PinBlinkerOn"));
  // A 6 differs from the real 2, so it would show in the final square if it were taken.
  ASSERT_TRUE(p.forge(kOther, "Dice", "DiceRollMethod", {std::int32_t{6}}));
  ASSERT_TRUE(p.run_until_turn("YELLOW"));
  p.advance(1);
  p.expect_copies_agree("after the replays");
  // One play of the 2 from 10. A second play of it would end on 14, and a 6 added to the finished
  // move on 18.
  EXPECT_EQ(p.pin(kOther, "RED").PinFinalvalue, 12);
  // Still yellow's turn a second later, so no late replay passed it on again.
  EXPECT_TRUE(p.turn_is("YELLOW"));
}

TEST(RealtimeForgedMoves, NothingActsAfterTheFinishButItsTwoReports) {
  RealtimePair p;
  ASSERT_TRUE(p.ready());
  // 98 + 2 = 100, the finishing square.
  p.place("YELLOW", 98);
  ASSERT_EQ(p.roll(2), TapResult::Ok);
  // Red's phone must have run both defeat reports, not just show the panel; otherwise an honest
  // one could still be on its way when the coins are read.
  ASSERT_TRUE(p.run_until([&] { return p.shown(kOther, "LosePanel") && p.ran(kOther, "LoseGame") == 2; }));
  // Read after the result is settled, so any later change comes from the calls forged below.
  const std::int32_t coins[2] = {p.coins(kMaster), p.coins(kOther)};
  ASSERT_TRUE(p.forge(kMaster, "Dice", "WinGame", {std::int32_t{1}}));  // a third report
  ASSERT_TRUE(p.forge(kOther, "Dice", "LoseGame", {std::int32_t{0}}));  // a "leave" after the end
  ASSERT_TRUE(p.forge(kOther, "Dice", "DiceRollMethod", {std::int32_t{3}}));
  p.advance(2);
  EXPECT_EQ(p.coins(kMaster), coins[0]);
  EXPECT_EQ(p.coins(kOther), coins[1]);
  // Guards against the forged "leave" turning red's defeat into a win.
  EXPECT_FALSE(p.shown(kOther, "WinPanel"));
  // Red never moved from square 1; the forged 3 would have put it on 4.
  EXPECT_EQ(p.pin(kOther, "RED").PinFinalvalue, 1);
}

}  // namespace
}  // namespace qv::test
