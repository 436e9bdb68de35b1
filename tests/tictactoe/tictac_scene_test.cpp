// The tic-tac-toe match played through scene 7 as a player would: taps on the
// cells, the computer's ticks on the game clock, the result panels and their
// timings, the rematches, the season counters and the players screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/context.h"
#include "engine/node.h"
#include "record/data_manager.h"
#include "common/audio_manager.h"
#include "support/counting_review.h"
#include "support/test_game.h"
#include "tictactoe/game_controller_online.h"

namespace qv {
namespace {

using test::TestGame;

class TicTacScene : public ::testing::Test {
 protected:
  /// Opens scene 7 and runs its first frame (the controller's start).
  void open() {
    game.ctx().services.review = &review;
    game.load_scene(7);
    Node* holder = game.find_any("GameControllerOnline");
    ASSERT_NE(holder, nullptr);
    gc = holder->get_component<GameControllerOnline>();
    ASSERT_NE(gc, nullptr);
  }
  static std::string cell(int i) { return "tictactoeSpaces" + std::to_string(i); }
  /// The player marks cell `i` with a tap; then the computer's next tick comes
  /// within the second.
  void player_marks(int i) { ASSERT_EQ(game.tap(cell(i)), TapResult::Ok) << "cell " << i; }
  bool shown(const std::string& name) {
    Node* n = game.find_any(name);
    return n && n->active_in_hierarchy();
  }
  /// Plays the player's marks, after each one running frames until the computer
  /// has answered (its first tick is 5 s after the start, then one a second),
  /// so a test stands at the very frame of the game's last mark.
  void play(const std::vector<int>& player_cells) {
    for (int i : player_cells) {
      player_marks(i);
      for (int f = 0; f < 6 * 60 && !gc->GameOver() && gc->whoseTurn == 1; ++f) game.frame();
      if (gc->GameOver()) return;
    }
  }
  int marks(int value) const { return static_cast<int>(std::count(gc->board.begin(), gc->board.end(), value)); }

  test::CountingReview review;  // outlives the game's scenes
  TestGame game;
  GameControllerOnline* gc = nullptr;
};

TEST_F(TicTacScene, ComputerNeverMarksInTheFirstFiveSeconds) {
  game.prefs().set_int("whoStarts", 1);  // the computer opens every game
  open();
  EXPECT_EQ(game.prefs().get_int("AI"), 1);
  EXPECT_TRUE(gc->isAI);
  EXPECT_TRUE(shown("dontclick"));
  game.advance(4.9);
  EXPECT_EQ(marks(1), 0);
  EXPECT_EQ(game.tap(cell(0)), TapResult::Covered);  // the blocker is over the board
  game.advance(0.2);
  EXPECT_EQ(gc->board[4], 1);  // its opening mark, in the centre
  EXPECT_EQ(gc->whoseTurn, 0);
  EXPECT_FALSE(shown("dontclick"));
  EXPECT_TRUE(game.log().contains("AI is Doing his work"));
}

TEST_F(TicTacScene, PlayerMarksThenTheComputerAnswersOnItsNextTick) {
  open();
  EXPECT_TRUE(shown("YellowTurn"));
  EXPECT_FALSE(shown("RedTurn"));
  player_marks(0);
  EXPECT_EQ(gc->board[0], -1);
  EXPECT_EQ(game.find_any(cell(0) + "Mark")->image()->path, "TicTac/X");
  EXPECT_FALSE(game.find_any(cell(0))->button()->interactable);
  EXPECT_EQ(gc->whoseTurn, 1);
  EXPECT_EQ(gc->turnCount, 1);
  EXPECT_TRUE(shown("RedTurn"));
  EXPECT_EQ(game.tap(cell(1)), TapResult::Covered);
  const auto clips = game.audio().clips();
  EXPECT_NE(std::find(clips.begin(), clips.end(), "Sfx/Sfx8"), clips.end());

  game.advance(4.9);  // the first tick is 5 s after the start
  EXPECT_EQ(marks(1), 0);
  game.advance(0.2);
  EXPECT_EQ(gc->board[4], 1);
  EXPECT_EQ(game.find_any(cell(4) + "Mark")->image()->path, "TicTac/O");
  EXPECT_EQ(gc->whoseTurn, 0);
  EXPECT_EQ(gc->turnCount, 2);

  // From now on the computer looks once a second, on the ticks at 6 s, 7 s, ...:
  // a mark made just after the 5 s tick is answered at 6 s, not earlier.
  player_marks(8);
  game.advance(0.8);
  EXPECT_EQ(marks(1), 1) << "no tick between 5 s and 6 s";
  game.advance(0.2);
  EXPECT_EQ(marks(1), 2) << "the tick at 6 s";
}

TEST_F(TicTacScene, PlayerWinShowsItsPanelHalfASecondLaterForTwoSeconds) {
  game.prefs().set_int("SeasonMission", 8);  // "I" counts player wins while mission 8 is current
  open();
  // The double threat: player 0, computer 4, player 5, computer 6, player 2, computer 1, player 8.
  play({0, 5, 2});
  ASSERT_EQ(gc->board[1], 1);
  player_marks(8);
  EXPECT_TRUE(gc->GameOver());
  EXPECT_EQ(game.prefs().get_int("I"), 1);  // bumped at the moment of the win
  EXPECT_TRUE(shown("winningLines5"));      // column 2-5-8
  EXPECT_EQ(gc->whoseTurn, 0);              // the turn stays with the winner
  EXPECT_EQ(gc->turnCount, 6);              // the winning mark is not counted
  EXPECT_EQ(review.events, 1) << "a finished game is use the review service waits for";

  game.advance(0.45);
  EXPECT_FALSE(shown("PlayerOneWinPanel"));
  game.advance(0.1);
  EXPECT_TRUE(shown("PlayerOneWinPanel"));
  EXPECT_TRUE(shown("particleWin"));
  EXPECT_EQ(game.audio().clips().back(), "Sfx/Sfx5");
  game.advance(1.9);
  EXPECT_TRUE(shown("PlayerOneWinPanel"));
  game.advance(0.1);
  EXPECT_FALSE(shown("PlayerOneWinPanel"));
  // The next game has started by itself: clear board, no strike-through, the player to move.
  EXPECT_EQ(marks(1) + marks(-1), 0);
  for (int i = 0; i < 9; ++i) {
    EXPECT_TRUE(game.find_any(cell(i) + "Mark")->image()->path.empty()) << i;
    EXPECT_TRUE(game.find_any(cell(i))->button()->interactable) << i;
  }
  EXPECT_FALSE(shown("winningLines5"));
  EXPECT_TRUE(shown("particleWin"));  // left on in this scene
  EXPECT_EQ(gc->whoseTurn, 0);
  EXPECT_EQ(game.tap(cell(3)), TapResult::Ok);
}

TEST_F(TicTacScene, BoardRefusesPressesOnceTheGameIsOver) {
  open();
  play({0, 5, 2});
  player_marks(8);  // the player wins; the turn stays with the player
  ASSERT_TRUE(gc->game_finished());
  EXPECT_FALSE(shown("dontclick"));
  EXPECT_EQ(game.tap(cell(7)), TapResult::NotInteractable);
  gc->TicTacToeButton(7);  // nor through the operation itself
  EXPECT_EQ(gc->board[7], 0);
  EXPECT_EQ(game.prefs().get_int("I"), 0);
  game.advance(2.6);
  const auto clips = game.audio().clips();
  EXPECT_EQ(std::count(clips.begin(), clips.end(), "Sfx/Sfx5"), 1);  // one result sequence, not two
  EXPECT_FALSE(gc->game_finished());
  EXPECT_EQ(game.tap(cell(7)), TapResult::Ok);
}

TEST_F(TicTacScene, ComputerWinShowsItsPanelAndKeepsTheTurn) {
  game.prefs().set_int("SeasonMission", 8);
  open();
  play({0, 1, 8});  // computer 4, 2 (the block), then 6 completes 2-4-6
  ASSERT_TRUE(gc->GameOver());
  EXPECT_EQ(review.events, 1);
  EXPECT_EQ(gc->board[6], 1);
  EXPECT_EQ(gc->whoseTurn, 1);
  EXPECT_TRUE(shown("winningLines7"));
  EXPECT_EQ(game.prefs().get_int("I"), 0);
  game.advance(0.45);
  EXPECT_FALSE(shown("PlayerTwoWinPanel"));
  game.advance(0.1);
  EXPECT_TRUE(shown("PlayerTwoWinPanel"));
  game.advance(2.0);
  EXPECT_FALSE(shown("PlayerTwoWinPanel"));
  EXPECT_FALSE(shown("winningLines7"));
  EXPECT_EQ(gc->whoseTurn, 0);  // "whoStarts" absent: the player opens again
  EXPECT_FALSE(shown("dontclick"));
}

TEST_F(TicTacScene, NinthMarkWithoutALineIsADraw) {
  open();
  play({0, 1, 6, 5, 7});  // computer 4, 2, 3, 8
  ASSERT_TRUE(gc->GameOver());
  EXPECT_EQ(gc->turnCount, 9);
  EXPECT_EQ(review.events, 1) << "a draw is a finished game too";
  for (int n = 0; n < 8; ++n) EXPECT_FALSE(shown("winningLines" + std::to_string(n)));
  game.advance(0.45);
  EXPECT_FALSE(shown("DrawMatchPanel"));
  game.advance(0.1);
  EXPECT_TRUE(shown("DrawMatchPanel"));
  EXPECT_FALSE(shown("PlayerOneWinPanel"));
  EXPECT_FALSE(shown("PlayerTwoWinPanel"));
  game.advance(2.0);
  EXPECT_FALSE(shown("DrawMatchPanel"));
  EXPECT_EQ(marks(1) + marks(-1), 0);
}

TEST_F(TicTacScene, NinthMarkThatCompletesALineIsAWin) {
  open();
  play({1, 5, 4, 6, 7});  // computer 8, 0, 3, 2; the ninth mark completes 1-4-7
  EXPECT_EQ(marks(1) + marks(-1), 9);
  EXPECT_TRUE(shown("winningLines4"));
  game.advance(0.55);
  EXPECT_TRUE(shown("PlayerOneWinPanel"));
  EXPECT_FALSE(shown("DrawMatchPanel"));
}

TEST_F(TicTacScene, MarkCompletingTwoLinesStrikesTheLaterOne) {
  open();
  play({8, 3, 4, 2, 5});  // computer 7, 1, 0, 6; the last mark completes 3-4-5 and 2-5-8
  ASSERT_TRUE(gc->GameOver());
  EXPECT_FALSE(shown("winningLines1"));
  EXPECT_TRUE(shown("winningLines5"));
  game.advance(0.55);
  EXPECT_TRUE(shown("PlayerOneWinPanel"));
}

TEST_F(TicTacScene, PlayerOpensEveryGameUnlessTheComputerIsSetFirst) {
  open();
  // Two games in a row: "whoStarts" is read at each set-up and does not alternate.
  for (int g = 0; g < 2; ++g) {
    EXPECT_EQ(gc->whoseTurn, 0) << "game " << g;
    EXPECT_FALSE(shown("dontclick"));
    play({0, 1, 8});  // lost to the computer
    ASSERT_TRUE(gc->GameOver());
    game.advance(2.6);
  }
  gc->SetFirst(1);
  EXPECT_EQ(game.prefs().get_int("whoStarts"), 1);
  EXPECT_EQ(gc->whoseTurn, 1);
  EXPECT_TRUE(shown("dontclick"));
  game.advance(1.0);
  EXPECT_EQ(gc->board[4], 1);  // the computer takes its turn on the next tick
  gc->Rematch();
  EXPECT_EQ(gc->whoseTurn, 1);  // and now opens every game
  EXPECT_TRUE(shown("RedTurn"));
  game.advance(1.0);
  EXPECT_EQ(gc->board[4], 1);
}

TEST_F(TicTacScene, EveryGameSetUpFeedsTheSeasonCountersAndNoWallet) {
  game.prefs().set_int("SeasonMission", 0);
  game.ctx().data_manager().playerData.coins = 500;
  game.ctx().data_manager().playerData.gems = 42;
  open();
  EXPECT_EQ(game.prefs().get_int("A"), 1);
  EXPECT_TRUE(game.prefs().has_key("P"));
  EXPECT_TRUE(game.prefs().has_key("V"));
  EXPECT_EQ(game.find_any("gemText")->text()->text, "42");
  play({0, 5, 2});
  player_marks(8);  // a win
  game.advance(2.6);
  play({0, 1, 8});  // a loss
  game.advance(2.6);
  EXPECT_EQ(game.prefs().get_int("SeasonMission"), 1);  // three set-ups fill "A" (target 3)
  EXPECT_EQ(game.prefs().get_int("A"), 3);
  EXPECT_EQ(game.ctx().data_manager().playerData.coins, 500);
  EXPECT_EQ(game.ctx().data_manager().playerData.gems, 42);
}

TEST_F(TicTacScene, SceneStartClaimsTheComputerAndSilencesTheMusic) {
  game.prefs().set_int("AI", 0);  // whatever was left: every start stores 1 again
  game.ctx().audio_manager().PlayMusic(0);
  ASSERT_TRUE(game.ctx().audio_manager().musicSource().is_playing());
  open();
  EXPECT_EQ(game.prefs().get_int("AI"), 1);
  EXPECT_TRUE(gc->isAI);
  EXPECT_FALSE(game.ctx().audio_manager().musicSource().is_playing());
}

// Each counter with the mission, target and next pointer of the season table:
// one count short of the target while its mission is current, the event fills
// it and moves the pointer on. A game set-up feeds "A", "P" and "V"; a player
// win feeds "I".
TEST_F(TicTacScene, SeasonCountersMoveThePointerAtTheirTargets) {
  struct Case {
    const char* key;
    int mission, target, next;
    bool by_win;  // counted when the player wins, not at the set-up
  };
  const Case cases[] = {
      {"A", 0, 3, 1, false},
      {"P", 15, 50, 16, false},
      {"V", 21, 100, 22, false},
      {"I", 8, 10, 9, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    test::TestGame fresh;
    fresh.prefs().set_int("SeasonMission", c.mission);
    fresh.prefs().set_int(c.key, c.target - 1);
    fresh.load_scene(7);
    auto* controller = fresh.find_any("GameControllerOnline")->get_component<GameControllerOnline>();
    ASSERT_NE(controller, nullptr);
    if (c.by_win) {
      EXPECT_EQ(fresh.prefs().get_int(c.key), c.target - 1);  // the set-up does not count wins
      // The double threat: player 0, 5, 2 against the computer's 4, 6, 1, then 8 wins.
      for (int cell : {0, 5, 2}) {
        controller->TicTacToeButton(cell);
        fresh.advance(cell == 0 ? 5.1 : 1.0);
      }
      ASSERT_EQ(controller->board[1], 1);
      controller->TicTacToeButton(8);
      ASSERT_TRUE(controller->GameOver());
    }
    EXPECT_EQ(fresh.prefs().get_int(c.key), c.target);
    EXPECT_EQ(fresh.prefs().get_int("SeasonMission"), c.next);
    // Counts made while another mission is current are lost, but the key exists.
    for (const Case& other : cases) {
      if (other.key == c.key || other.by_win) continue;
      EXPECT_TRUE(fresh.prefs().has_key(other.key)) << other.key;
      EXPECT_EQ(fresh.prefs().get_int(other.key), 0) << other.key;
    }
  }
}

TEST_F(TicTacScene, MissingOrUnknownOpponentFallsBackToTheFirstAvatar) {
  struct Case {
    bool stored;
    int opppic;
  };
  for (const Case c : {Case{false, 0}, Case{true, 99}, Case{true, -1}}) {
    SCOPED_TRACE(c.opppic);
    test::TestGame fresh;
    if (c.stored) fresh.prefs().set_int("opppic", c.opppic);
    fresh.load_scene(7);
    EXPECT_EQ(fresh.find_any("RedName")->text()->text, "");
    for (const char* n : {"RedDP", "myWinRedDP", "OppoWinRedDP", "DrawRedDP"})
      EXPECT_EQ(fresh.find_any(n)->image()->path, "Avatars/Avatar0") << n;
  }
}

TEST_F(TicTacScene, ShowsThePlayerAndTheLatestMatchmadeOpponent) {
  game.ctx().data_manager().playerData.name = "Ann";
  game.ctx().data_manager().playerData.avatar = 3;
  game.prefs().set_string("oppname", "Zed Q");
  game.prefs().set_int("opppic", 17);
  open();
  for (const char* n : {"YellowName", "mywinYellow", "OppoWinYellow", "DrawYellow"})
    EXPECT_EQ(game.find_any(n)->text()->text, "Ann") << n;
  for (const char* n : {"RedName", "myWinRed", "OppoWinRed", "DrawRed"})
    EXPECT_EQ(game.find_any(n)->text()->text, "Zed Q") << n;
  for (const char* n : {"YellowDP", "mywinYellowDP", "OppoWinYellowDP", "DrawYellowDP"})
    EXPECT_EQ(game.find_any(n)->image()->path, "Avatars/Avatar3") << n;
  for (const char* n : {"RedDP", "myWinRedDP", "OppoWinRedDP", "DrawRedDP"})
    EXPECT_EQ(game.find_any(n)->image()->path, "Avatars/Avatar17") << n;
  const auto& events = game.analytics().events;
  EXPECT_EQ(std::count(events.begin(), events.end(), "TicTac_Game"), 1);
}

TEST_F(TicTacScene, PauseStopsTheComputerAndHomeGoesThroughLoading) {
  open();
  EXPECT_EQ(game.tap("OnClickPause"), TapResult::Ok);
  EXPECT_TRUE(shown("PausePanel"));
  EXPECT_EQ(game.tap(cell(0)), TapResult::Covered);
  gc->SetFirst(1);
  game.advance(20);
  EXPECT_EQ(gc->board[4], 0);  // the computer waits behind the panel
  EXPECT_EQ(game.tap("OnClickPauseClose"), TapResult::Ok);
  EXPECT_FALSE(shown("PausePanel"));
  EXPECT_EQ(game.audio().clips().back(), "Sfx/Sfx0");
  game.advance(5.1);
  EXPECT_EQ(gc->board[4], 1);  // and plays once resumed

  // The back key opens the panel and a second press closes it.
  for (bool open_after : {true, false}) {
    game.engine().input().set_back_key(true);
    game.frame();
    game.engine().input().set_back_key(false);
    game.frame();
    EXPECT_EQ(shown("PausePanel"), open_after);
  }

  EXPECT_EQ(game.tap("OnClickPause"), TapResult::Ok);
  EXPECT_EQ(game.tap("OnClickHome"), TapResult::Ok);
  EXPECT_EQ(game.ctx().data_manager().scene, 1);
  game.frame();
  EXPECT_EQ(game.engine().scenes().active()->name(), "Loading");
}

}  // namespace
}  // namespace qv
