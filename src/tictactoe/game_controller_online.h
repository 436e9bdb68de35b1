// GameControllerOnline: the endless series of tic-tac-toe games between the
// player (-1, the X) and the computer (+1, the O) of scene 7.
//
// Each game: set-up (board cleared, season counters "A", "P", "V" bumped) ->
// marks alternate, the computer answering on the next tick of its repeating
// "CheckAI" (first tick 5 s after the scene starts, then every 1 s of game
// time) -> a complete line or the ninth mark ends it -> the result is shown
// 0.5 s later for 2 s -> the next game starts by itself. No coins or gems
// change hands.
//
// One deliberate tightening: once a game is over the board refuses every
// press (the cells are made unpressable and `TicTacToeButton` ignores calls)
// until the next game's set-up. Without it, after the player's winning mark
// the empty cells stay live for the 0.5 s before the result panel and a press
// would place a mark and start the win sequence a second time.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/routine.h"
#include "tictactoe/solution_line.h"

namespace qv {

class Context;
class Node;

class GameControllerOnline : public Component {
 public:
  explicit GameControllerOnline(Context& ctx) : ctx_(ctx) {}

  void start() override;

  // --- scene references (set by the scene builder; not owned) ---------------
  std::array<Node*, 2> turnIcons{};          ///< [0] shown on the player's turn, [1] on the computer's
  std::array<std::string, 2> playerIcons{};  ///< mark pictures: [0] the player's, [1] the computer's
  std::array<Node*, 9> tictactoeSpaces{};    ///< cell buttons in cell order
  std::array<Node*, 8> winningLines{};       ///< strike-throughs in line order
  Node* PlayerOneWinPanel = nullptr;
  Node* PlayerTwoWinPanel = nullptr;
  Node* DrawMatchPanel = nullptr;
  Node* dontclick = nullptr;  ///< input blocker over the board
  // --- state ---------------------------------------------------------------
  std::int32_t whoseTurn = 0;  ///< 0 the player's turn, 1 the computer's
  std::int32_t turnCount = 0;  ///< marks of this game that did not end it
  TicTacBoard board{};
  bool isAI = false;            ///< the computer plays side 1
  Node* gemText = nullptr;      ///< the player's gem count (shown only)
  Node* particleWin = nullptr;  ///< particles of a player win

  /// Marks cell `spaceNumber` (0..8) for the side to move; bound to the cell buttons.
  void TicTacToeButton(int spaceNumber);
  /// Makes `player` (0 or 1) the side to move now and the side that starts each game.
  void SetFirst(int player);
  /// Sets the side to move and its markers (`dontclick` covers the board on the computer's turn).
  void SetCurrent(int player);
  /// Starts a new game and hides the results of the last one.
  void Rematch();
  /// The computer's turn check, on every tick of the repeating "CheckAI".
  void CheckAI();
  /// Clears the board for a new game and counts it for the season track.
  void GameSetup();
  /// True when a line is complete or the ninth mark has been placed.
  bool GameOver() const;
  /// Strikes through the completed line, if any, and runs the result sequence.
  void GameOverScreen();

  /// The eight line views of a board, in line order.
  static std::array<SolutionLineOnline, kTicTacLineCount> SolutionLines(const TicTacBoard& b) {
    return qv::SolutionLines(b);
  }

  /// True between the end of a game and the next set-up (the board refuses presses).
  bool game_finished() const { return finished_; }

 private:
  Routine DrawSequence();
  Routine ComputerWinSequence();
  Routine PlayerWinSequence();
  void lock_board();
  /// Checks the scene references at the start (QV_ASSERT); false if one is missing.
  bool references_set() const;

  Context& ctx_;
  bool finished_ = false;
};

}  // namespace qv
