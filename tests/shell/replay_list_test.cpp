// The profile's replay list: the kept replays newest first, a damaged slot
// left out, and a tap on a row asking the front end to play that slot's file
// back — or a toast when the front end cannot.
#include <gtest/gtest.h>

#include "common/ui_kit.h"
#include "match/replay_recorder.h"
#include "net/fair_dice.h"
#include "shell/replay_list.h"
#include "shell_test_support.h"

namespace qv::test {
namespace {

// Saves replays into the game's slots, opens the list from the profile and reads the row captions
// back. Slots are numbered from 0 in the order of saving, while rows count from the newest
// readable replay, so row and slot numbers differ and a tap has to be translated back to a slot.
// RowText gives an empty string when the row or its caption does not exist, so a missing row shows
// up as a failed comparison. Playing back is left to the play_replay callback, which the tests
// replace with a recorder or clear.
std::string RowText(TestGame& game, int row) {
  Node* n = game.find_any("ReplayRow" + std::to_string(row));
  const Text* caption = n ? ui::Caption(*n) : nullptr;
  return caption ? caption->text : std::string();
}

void OpenReplayList(TestGame& game) {
  OpenMenu(game);
  ASSERT_EQ(game.tap("OnClickProfileBtn"), TapResult::Ok);
  ASSERT_EQ(game.tap("OnClickReplaysBtn"), TapResult::Ok);
  game.frame();
  ASSERT_TRUE(Shown(game, "ReplaysPanel"));
}

TEST(ReplayList, NewestFirstAndATapPlaysThatSlot) {
  TestGame game;
  Context& ctx = game.ctx();
  ASSERT_TRUE(SaveReplay(ctx, {.mode = "offline", .finished = true, .moves = {{"roll", "YELLOW", 3, 1.0}}}));
  ASSERT_TRUE(SaveReplay(ctx, {.mode = "robot"}));  // slot 1, then damaged by hand below
  ASSERT_TRUE(
      SaveReplay(ctx, {.mode = "tictac", .finished = true, .moves = {{"mark", "X", 4, 1.0}, {"mark", "O", 0, 2.0}}}));
  ASSERT_TRUE(SaveReplay(ctx, {.mode = "realtime"}));
  // Overwrites the second replay after saving, so slot 1 still has a file but no readable content.
  // Slots 3, 2 and 0 remain and fill rows 0, 1 and 2.
  ASSERT_TRUE(ctx.services.storage->write_file_atomic(ReplaySlotPath(ctx, 1), "not a replay\n"));
  std::vector<std::filesystem::path> asked;
  ctx.play_replay = [&asked](const std::filesystem::path& file) { asked.push_back(file); };

  OpenReplayList(game);
  EXPECT_EQ(RowText(game, 0), "Friends match - slot 03 - left - 0 turns");
  EXPECT_EQ(RowText(game, 1), "Tic-tac-toe - slot 02 - finished - 2 turns");
  EXPECT_EQ(RowText(game, 2), "Two players - slot 00 - finished - 1 turn");
  // Shown fails when a node does not exist, so the unused row has to be there and hidden.
  EXPECT_FALSE(Shown(game, "ReplayRow3")) << "the damaged slot is left out";
  EXPECT_FALSE(Shown(game, "ReplaysEmpty"));

  // Row 2 must ask for slot 0; passing the row number on would open the wrong file.
  ASSERT_EQ(game.tap("ReplayRow2"), TapResult::Ok);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], ReplaySlotPath(ctx, 0));
  ASSERT_EQ(game.tap("ReplayRow0"), TapResult::Ok);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1], ReplaySlotPath(ctx, 3));
  EXPECT_TRUE(game.toasts().shown.empty());

  ctx.play_replay = nullptr;
  ASSERT_EQ(game.tap("ReplayRow1"), TapResult::Ok);
  EXPECT_EQ(game.toasts().shown.back().text, "Replays play back in the game's window");
}

/// A realtime replay of one yellow roll with both devices' dice links; `value`
/// 0: the value the links fix.
Replay OneFairRoll(int value = 0) {
  FairChain yellow(Sha256Of("yellow"), 4), red(Sha256Of("red"), 4);
  const Sha256Digest y1 = yellow.reveal(), r1 = red.reveal();
  // A given value replaces the one computed from both links. It goes into the move and into the
  // recorded roll call alike, so these two agree and the links alone contradict them.
  const int v = value ? value : FairRoll(1, y1, r1);
  auto commit = [](const FairChain& c) { return RpcArgs{FormatFairCommitment({.head = c.head()})}; };
  // The calls are in playing order: both commitments, then both links, then the roll. The flag is
  // true for the yellow device's calls and false for red's.
  return {.mode = "realtime",
          .finished = true,
          .moves = {{"roll", "YELLOW", v, 1.0}},
          .calls = {{0.1, true, "Dice", "FairCommit", commit(yellow)},
                    {0.2, false, "Dice", "FairCommit", commit(red)},
                    {0.3, true, "Dice", "FairLink", {HexOf(y1)}},
                    {0.4, false, "Dice", "FairLink", {HexOf(r1)}},
                    {1.0, true, "Dice", "DiceRollMethod", {std::int32_t{v}}}}};
}

TEST(ReplayList, MarksAMatchWhoseRollsItsDiceLinksFix) {
  TestGame game;
  Context& ctx = game.ctx();
  const Replay fair = OneFairRoll();
  ASSERT_TRUE(SaveReplay(ctx, fair));
  // Gives another valid face whatever the fair one is: 3 becomes 4, and 6 becomes 1.
  ASSERT_TRUE(SaveReplay(ctx, OneFairRoll(fair.moves[0].value % 6 + 1)));
  OpenReplayList(game);
  EXPECT_EQ(RowText(game, 0), "Friends match - slot 01 - finished - 1 turn") << "a roll its links do not fix";
  EXPECT_EQ(RowText(game, 1), "Friends match - slot 00 - finished - 1 turn - fair dice");
}

TEST(ReplayList, SaysSoWhenThereIsNone) {
  TestGame game;
  OpenReplayList(game);
  EXPECT_TRUE(Shown(game, "ReplaysEmpty"));
  EXPECT_FALSE(Shown(game, "ReplayRow0"));
  ASSERT_EQ(game.tap("OnClickReplaysClose"), TapResult::Ok);
  EXPECT_FALSE(Shown(game, "ReplaysPanel"));
}

}  // namespace
}  // namespace qv::test
