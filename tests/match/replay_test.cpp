// Replays: the text form reads back exactly what was written and refuses a
// damaged file with the line at fault; a match on this device, finished or
// left, leaves its replay in the data folder; the last 20 are kept.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "common/pref_keys.h"
#include "match/match_fixture.h"
#include "match/replay.h"
#include "match/replay_recorder.h"
#include "match/win_odds.h"

namespace qv::test {
namespace {

// The text tests put Replay values through FormatReplay and ParseReplay with no match running. The
// writer tests run a real match or call SaveReplay directly, then read the result back with
// LoadReplay by slot number. PlayRolls keeps its own record of a match beside the recorder's, so
// the saved file is compared with what the die and tokens showed. A match is saved by the time
// another scene has loaded, so these tests load scene 1 before reading. Each test starts with its
// own game, whose first replay goes to slot 0.
TEST(ReplayText, RoundTrips) {
  // Times here have at most three decimals and odds at most six, so the text loses nothing and
  // exact equality is a fair check. The seed is the largest 64-bit value, some moves carry no
  // odds, one replay has no moves at all, and two calls may share a time (2.5 and 9). The strings
  // hold spaces, percent signs, a tab, a newline and a control byte, which must not split or end a
  // line.
  const Replay cases[] = {
      {.mode = "offline",
       .board = 3,
       .theme = 8,
       .seed = 18446744073709551615u,
       .finished = true,
       .moves = {{"roll", "YELLOW", 4, 11.35, 0.509591}, {"roll", "RED", 6, 13.2}, {"roll", "YELLOW", 1, 15.875, 1}}},
      {.mode = "tictac", .seed = 7, .moves = {{"mark", "X", 4, 2.5}, {"mark", "O", 0, 3.75}, {"mark", "X", 8, 5}}},
      {.mode = "robot"},
      {.mode = "realtime",
       .moves = {{"roll", "YELLOW", 5, 3.5}},
       .calls = {{2.5, true, "Dice", "DiceRollMethod", {std::int32_t{5}}},
                 {2.5, false, "TextChat", "Chat", {std::string("good luck 100% \n\tof\x7f it")}},
                 {4.25, false, "RedPin", "Mixed", {-3, 1.25f, true, false, std::string(), std::vector<std::int32_t>{}}},
                 {9, true, "Dice", "List", {std::vector<std::int32_t>{1, -2, 3}}},
                 {9, false, "Dice", "NoArgs", {}}},
       .played = "2027-01-03T13:17:36.0000000+01:00",
       .opponent = "Ali ce 100% <b>"},
      {.mode = "online", .played = "2027-01-03T13:17:36.0000000Z", .opponent = "Sniper_77"},
  };
  for (const Replay& r : cases) {
    const ReplayParse back = ParseReplay(FormatReplay(r));
    // Stops the test on a refused text, because the next line dereferences the result.
    ASSERT_TRUE(back.replay) << back.error;
    EXPECT_EQ(*back.replay, r) << FormatReplay(r);
  }
}

TEST(ReplayText, WritesTimesToThreePlacesAndOddsToSixRoundedAsBefore) {
  // The text is what earlier builds wrote and read: times "%.3f", odds "%.6f",
  // rounded to nearest (ties as the binary value falls), negative or odd times as 0.
  struct Case {
    double game_s, odds;
    const char* line;
  };
  const Case cases[] = {
      {0, 0.5, "roll YELLOW 3 0.000 0.500000"},
      {11.35, 0.509591, "roll YELLOW 3 11.350 0.509591"},
      {2.0005, 0.0000005, "roll YELLOW 3 2.001 0.000000"},
      {0.0015, 0.1234565, "roll YELLOW 3 0.002 0.123456"},
      {7199.9999, 0.9999996, "roll YELLOW 3 7200.000 1.000000"},
      {1e9 + 0.25, 1, "roll YELLOW 3 1000000000.250 1.000000"},
      {-4, 0, "roll YELLOW 3 0.000 0.000000"},
      {std::numeric_limits<double>::infinity(), -1, "roll YELLOW 3 0.000"},
      {3.5, 1.5, "roll YELLOW 3 3.500"},
  };
  // Times and odds out of range are treated differently: an infinite or negative time becomes
  // 0.000, while odds of -1 or 1.5 are left off the line altogether.
  for (const Case& c : cases) {
    Replay r{.mode = "robot", .moves = {{"roll", "YELLOW", 3, c.game_s, c.odds}}};
    const std::string text = FormatReplay(r);
    // The newlines on both sides make the whole line match, so odds written where none belong
    // would fail.
    EXPECT_NE(text.find(std::string("\n") + c.line + "\n"), std::string::npos) << text;
  }
}

// This form has no call, played or opponent lines, so a reader must treat them as optional and
// leave calls empty.
TEST(ReplayText, AFileOfTheFirstFormReadsAsBefore) {
  const ReplayParse p = ParseReplay(
      "quorvane replay 1\nmode realtime\nboard 2\ntheme 1\nseed 8\nend left\nroll YELLOW 4 11.350 0.509591\n");
  ASSERT_TRUE(p.replay) << p.error;
  EXPECT_EQ(p.replay->moves.size(), 1u);
  EXPECT_TRUE(p.replay->calls.empty());
}

TEST(ReplayText, RefusesADamagedFileNamingTheLine) {
  const std::string head = "quorvane replay 1\nmode offline\nboard 0\ntheme 0\nseed 1\nend left\n";
  const struct {
    std::string text;
    // Text that must occur somewhere in the parser's message. A missing mode or end has no line
    // number, since it is known only once the whole text has been read.
    const char* error;
  } cases[] = {
      {"", "empty file"},
      {"quorvane replay 2\n", "line 1: not a replay"},
      {"quorvane replay 1\nmode chess\n", "line 2: unknown mode"},
      {"quorvane replay 1\nmode offline\n", "missing mode or end"},
      {head + "roll YELLOW 7 1.000\n", "line 7: bad roll"},
      {head + "roll GREEN 3 1.000\n", "line 7: bad roll"},
      {head + "roll RED 3 -1\n", "line 7: bad roll"},
      {head + "roll RED 3 nan\n", "line 7: bad roll"},
      {head + "mark X 9 1.000\n", "line 7: bad mark"},
      {head + "roll RED 3 5.000\nroll YELLOW 2 4.000\n", "line 8: moves out of time order"},
      {head + "roll RED 3 1.000 extra\n", "line 7: bad odds"},
      {head + "chat hello\n", "line 7: unknown item"},
      {head + "roll RED 3 1.000 1.5\n", "line 7: bad odds"},
      {head + "mark X 3 1.000 0.5\n", "line 7: bad odds"},
      {head + "roll RED 3 1.000 0.5 x\n", "line 7: extra text"},
      {"quorvane replay 1\nseed -4\n", "line 2: bad seed"},
      {head + "call 1.000 both Dice DiceRollMethod i:3\n", "line 7: bad call"},
      {head + "call 1.000 peer Dice.x DiceRollMethod i:3\n", "line 7: bad call"},
      {head + "call 1.000 peer Dice\n", "line 7: bad call"},
      {head + "call x peer Dice M\n", "line 7: bad call"},
      {head + "call 1.000 peer Dice M i:3.5\n", "line 7: bad call argument"},
      {head + "call 1.000 peer Dice M f:nan\n", "line 7: bad call argument"},
      {head + "call 1.000 peer Dice M b:2\n", "line 7: bad call argument"},
      {head + "call 1.000 peer Dice M s:a%2\n", "line 7: bad call argument"},
      {head + "call 1.000 peer Dice M s:a%zz\n", "line 7: bad call argument"},
      {head + "call 1.000 peer Dice M l:1,\n", "line 7: bad call argument"},
      {head + "call 1.000 peer Dice M x:1\n", "line 7: bad call argument"},
      {head + "call 2.000 peer Dice M\ncall 1.000 peer Dice M\n", "line 8: calls out of time order"},
      {head + "opponent\n", "line 7: bad opponent"},
      {head + "opponent a%zz\n", "line 7: bad opponent"},
      {head + "opponent " + std::string(201, 'a') + "\n", "line 7: bad opponent"},
      {head + "played 2027-01-03 13:17\n", "line 7: extra text"},
  };
  for (const auto& c : cases) {
    const ReplayParse p = ParseReplay(c.text);
    // One bad line refuses the whole replay; the good lines before it are not returned.
    EXPECT_FALSE(p.replay) << c.text;
    EXPECT_NE(p.error.find(c.error), std::string::npos) << c.text << " -> " << p.error;
  }
}

/// Plays `rolls` rolls of a seeded match, noting each as the recorder should.
std::vector<ReplayMove> PlayRolls(MatchFixture& m, int rolls) {
  // The returned list is shorter than asked if the match ends or the time limit runs out first, so
  // callers check its size.
  std::vector<ReplayMove> seen;
  m.run_until(
      [&] {
        // The die's roll counter runs ahead of the list by one when a new roll has come, so each
        // roll is noted once however often this condition is evaluated.
        if (m.dice->stats().rolls > static_cast<int>(seen.size())) {
          const SideToMove side = m.dice->CurrentPlayer == "YELLOW" ? SideToMove::Yellow : SideToMove::Red;
          // The odds must be those before the roll. PinFinalvalue jumps to the target square as
          // soon as a walk starts, so it has to be read while the token still stands. The time is
          // left at 0 and the caller checks times separately.
          seen.push_back({"roll", m.dice->CurrentPlayer, m.values().DiceCurrentValue, 0,
                          m.game.ctx().win_odds->yellow_wins(m.yellow->PinFinalvalue, m.red->PinFinalvalue, side)});
        }
        if (m.values().DiceClick && !m.dice->match_over()) m.game.tap("Dice");
        return static_cast<int>(seen.size()) >= rolls || m.dice->match_over();
      },
      300);
  return seen;
}

TEST(ReplayWriter, ALeftMatchLeavesItsRollsInTheDataFolder) {
  // The theme preference is set in the setup callback, before the match starts, so that the replay
  // can pick it up.
  MatchFixture m(5, seeded(4242), [](TestGame& g) { g.prefs().set_int(keys::kCurrentTheme, 2); });
  ASSERT_TRUE(m.ready());
  const std::vector<ReplayMove> seen = PlayRolls(m, 9);
  ASSERT_EQ(seen.size(), 9u);
  m.game.load_scene(1);  // leave the match

  const std::optional<Replay> r = LoadReplay(m.game.ctx(), 0);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->mode, "robot");
  EXPECT_EQ(r->theme, 2);
  EXPECT_EQ(r->seed, 4242u);
  EXPECT_FALSE(r->finished);
  ASSERT_EQ(r->moves.size(), seen.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(r->moves[i].side, seen[i].side) << i;
    EXPECT_EQ(r->moves[i].value, seen[i].value) << i;
    // The file keeps six decimals, so a value read back may differ by half a unit of the last one,
    // 0.0000005.
    EXPECT_NEAR(r->moves[i].yellow_odds, seen[i].yellow_odds, 5e-7) << "the odds before the roll, six places";
    if (i) {
      EXPECT_GT(r->moves[i].game_s, r->moves[i - 1].game_s + 0.9) << "a roll takes a second";
    }
  }
  EXPECT_GE(r->moves[0].game_s, 1.0 - kFrame_s) << "the first roll shows after its second of rolling";
  EXPECT_NEAR(r->moves[0].yellow_odds, 0.509591, 5e-7) << "both on square 1, yellow to roll";
  // The preference holds the slot the next replay goes to: slot 0 was just filled, so it is 1.
  EXPECT_EQ(m.game.prefs().get_int(keys::kReplayNext), 1);
}

TEST(ReplayWriter, AFinishedMatchIsMarkedFinished) {
  MatchFixture m(6);
  ASSERT_TRUE(m.ready());
  // 97 + 3 is exactly 100, so a single roll ends the match and the replay holds one move.
  m.place(*m.yellow, 97);
  ASSERT_EQ(m.roll(3), TapResult::Ok);
  ASSERT_GE(m.run_until([&] { return m.dice->match_over(); }), 0);
  m.game.frame();
  m.game.load_scene(1);
  const std::optional<Replay> r = LoadReplay(m.game.ctx(), 0);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->finished);
  ASSERT_EQ(r->moves.size(), 1u);
  // The time and odds are copied from the loaded move itself, so this checks only the kind, side
  // and value.
  EXPECT_EQ(r->moves[0], (ReplayMove{"roll", "YELLOW", 3, r->moves[0].game_s, r->moves[0].yellow_odds}));
}

TEST(ReplayWriter, KeepsTheLastTwenty) {
  TestGame game;
  // Seeds 0 to 22 serve as labels showing which save each slot holds.
  for (std::uint64_t n = 0; n < 23; ++n) ASSERT_TRUE(SaveReplay(game.ctx(), {.mode = "offline", .seed = n}));
  for (int slot = 0; slot < kReplaySlots; ++slot) {
    const std::optional<Replay> r = LoadReplay(game.ctx(), slot);
    ASSERT_TRUE(r) << slot;
    // Saves 20, 21 and 22 wrap round onto slots 0, 1 and 2. Slot 2 therefore holds seed 22, while
    // slot 3 still holds seed 3.
    EXPECT_EQ(r->seed, static_cast<std::uint64_t>(slot < 3 ? 20 + slot : slot)) << slot;
  }
  EXPECT_EQ(game.prefs().get_int(keys::kReplayNext), 3);
  // Slots count from 0, so a file numbered 20 would be a twenty-first.
  EXPECT_FALSE(std::filesystem::exists(game.data_dir() / "replay-20.txt"));
}

TEST(ReplayWriter, ADamagedSlotIsLoggedAndReadAsNone) {
  TestGame game;
  // Written straight to the slot's path, past SaveReplay, so the file exists but lacks the header
  // line a replay starts with.
  ASSERT_TRUE(game.ctx().services.storage->write_file_atomic(ReplaySlotPath(game.ctx(), 4), "garbage\n"));
  EXPECT_FALSE(LoadReplay(game.ctx(), 4));
  EXPECT_TRUE(game.log().contains("replay-04.txt is damaged"));
  EXPECT_FALSE(LoadReplay(game.ctx(), 5)) << "an empty slot";
}

}  // namespace
}  // namespace qv::test
