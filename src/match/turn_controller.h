// The turn controller of a snakes-and-ladders match on one device: the die,
// the side to move, the turn timer, the pointers, the hand-over between the
// sides and the end-of-match panels. It drives the two tokens and is called
// back by them when a move is over.
//
// One implementation serves every single-device mode; the mode's row
// (MatchMode) says how long a turn is, who plays red, what is logged and which
// season counters count. `DiceScript` and `DiceRobotScript` are the design's
// names for it in the Offline and Robot scenes; `DiceOnlineScript` (the bet
// match, online_dice.h) adds its emoji and profile panels on top. The
// class-wide values (die value, lock, timer, forced roll) live in the Context,
// one set per mode.
//
// The component sits on the die's node ("Dice"), so its routines live as long
// as the die.
#pragma once

#include <optional>

#include "engine/vec2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/dice_values.h"
#include "engine/component.h"
#include "engine/routine.h"
#include "match/match_mode.h"
#include "match/square_marker.h"

namespace qv {

class Context;
class Node;
class MatchToken;
struct FrameAnimation;

/// What happened in one match, for the simulator and for tests.
struct MatchStats {
  int rolls = 0;       ///< die rolls that showed a value
  int lost_rolls = 0;  ///< rolls that could not be played (past 100)
  int ladders = 0;     ///< ladder climbs, both sides
  int snakes = 0;      ///< snake bites, both sides
};

class TurnController : public Component, public TokenLookup {
 public:
  TurnController(Context& ctx, const MatchMode& mode);
  ~TurnController() override;

  void start() override;
  void update() override;
  void on_destroy() override;
  /// Idle while the timer only runs down: until the computer's roll time or
  /// the timer's end where either would roll, and never in a turn's first frame.
  std::int64_t idle_frames(double game_dt_s, std::int64_t max) const override;
  /// The timer's per-frame decrement, its colour and fill, frame by frame.
  void catch_up(std::int64_t frames, double game_dt_s) override;

  // --- scene references (set by the screen setup) --------------------------------
  MatchToken* YellowPin = nullptr;
  MatchToken* RedPin = nullptr;
  Node* spriteRenderer = nullptr;      ///< shows the die face
  FrameAnimation* DiceRoll = nullptr;  ///< the rolling look; enabled only while rolling
  std::vector<std::string> Array;      ///< face pictures by value; index 0 never shown
  Node* YellowPointer = nullptr;       ///< tagged "YPointer"
  Node* RedPointer = nullptr;          ///< tagged "RPointer"
  Node* TimerImage = nullptr;          ///< radial fill, moved onto the current side's frame
  Node* Yellowplayer = nullptr;
  Node* Redplayer = nullptr;
  Node* particlesfor6 = nullptr;      ///< taken from "RollHitParticles" at match start
  std::optional<Vec2> particles_at_;  ///< where particlesfor6 was last put (it follows the die)
  Node* YellowWinPanel = nullptr;
  Node* RedWinPanel = nullptr;
  Node* PausePanel = nullptr;
  Node* particleWin = nullptr;
  Node* YelloDice = nullptr;  ///< the die's resting place beside the yellow frame
  Node* RedDice = nullptr;
  Node* Dice = nullptr;                     ///< the die (this component's node)
  std::array<Node*, 3> YellowPlayerName{};  ///< YellowPlayerName, ...1, ...2
  std::array<Node*, 3> YellowPlayerDp{};    ///< YellowPlayerDp, ...1, ...2
  std::vector<std::string> AllAvatar;       ///< avatar pictures by the record's avatar number
  Node* Gemtext = nullptr;
  Node* DontClickPanel = nullptr;       ///< blocker for the computer's turn (modes with one)
  Node* RedBase = nullptr;              ///< frame pulsed for red's turn where it is not Redplayer (bet match)
  Node* ConnectionLosePanel = nullptr;  ///< shown while there is no connection (modes that pause for it)
  /// Asks before a leave that loses the stake (the bet match); null: Home leaves at once.
  Node* LeavePanel = nullptr;
  Node* LeaveWarning = nullptr;  ///< LeavePanel's line naming the stake
  Node* WinPrizeText = nullptr;  ///< the yellow win panel's line saying what was won (the bet match)

  // --- per-match state -------------------------------------------------------------
  /// "YELLOW" or "RED": the design's name of the side to play, for whoever
  /// reads it; the controller itself asks yellow_to_play(), set with it.
  std::string CurrentPlayer = "YELLOW";
  bool yellow_to_play() const { return side_ == Side::Yellow; }
  float temp_red_timer_for_run = 0;  ///< timer value at which the computer rolls this turn

  // --- operations of the design -------------------------------------------------------
  /// The person's roll request (a tap on the die; also the timer's automatic roll).
  void OnMouseDown();
  /// The computer's roll request (modes where the computer plays red).
  void OnMouseDownRed();
  /// Forces every roll of this mode to `dicevalue` (1..6), 0 switches it off. Code and tests only.
  void SpecificDice(int dicevalue);
  void PinBlinkerOn();
  void PinBlinkerOff();
  void AutoPinClicked();
  void Pointer();
  /// Starts the hand-over routine "PinsColorChange".
  void StartPinsColorChange();
  /// A token reached square 100.
  void WinningandLosePanelChecking();
  void WinParticleOff();
  /// Shows the pause panel and holds the match's scene still until PausePanelDeActive.
  void PausePanelActive();
  void PausePanelDeActive();
  /// The back key: opens the pause panel, or resumes when it is open.
  void BackKeyPressed();
  /// Home (the top bar, the pause and the end panels): back to the menu; while
  /// a stake would be lost, asks first on LeavePanel.
  void HomeScene();
  /// LeavePanel's confirm: leaves, the stake lost.
  void OnClickLeave();
  /// LeavePanel's cancel: back to the match as it was (paused if it was).
  void OnClickNoLeave();
  /// The coins a leave now would lose: the bet match's charge until its end, else 0.
  std::int32_t StakeAtRisk() const;
  /// The bet match's payout on a yellow win: one more win in the record and the
  /// prize of the stored "Bet" level (nothing for a level outside 1..6).
  void WinGame();

  // --- for the tokens, markers, the simulator and tests ---------------------------------
  const MatchMode& mode() const { return mode_; }
  DiceValues& values() { return dice_; }
  const DiceValues& values() const { return dice_; }
  MatchToken* current_token() const;
  /// The token whose node is `node`, or nullptr.
  MatchToken* token_of(const Node& node) const override;
  /// Plays a particle effect from its start.
  void play_particles(Node& node);
  /// True once a token stands on 100.
  bool match_over() const { return match_over_; }
  MatchStats& stats() { return stats_; }
  const MatchStats& stats() const { return stats_; }
  /// The square markers, one per square 1..100 (index 0 is square 1).
  std::vector<std::unique_ptr<SquareMarker>>& markers() { return markers_; }
  /// The marker of the start spot (waypoint 0) where the mode's tokens start
  /// before square 1 (so the two are kept apart there too), or null.
  std::unique_ptr<SquareMarker>& start_marker() { return start_marker_; }
  Context& ctx() { return ctx_; }

 protected:
  /// Checks the scene references at the start, each a QV_ASSERT; false if one
  /// is missing. A mode that adds references adds their checks.
  virtual bool references_set() const;
  /// The start found every reference (the match runs).
  bool references_ok() const { return references_ok_; }

 private:
  /// The side to play, as the controller compares it every frame; CurrentPlayer follows it.
  enum class Side : unsigned char { Yellow, Red };
  Side side_ = Side::Yellow;
  void set_side(Side side) {
    side_ = side;
    CurrentPlayer = side == Side::Yellow ? "YELLOW" : "RED";
  }
  /// The roll of any side: 1 s of rolling, then the value and the highlight.
  Routine RollDice();
  Routine PinsColorChange();
  void start_roll();
  void pulse(Node& frame, double down_s);
  void move_timer_to_current_frame();
  /// The connection-loss pause: the panel and the time scale follow reachability.
  void FollowConnection();
  /// The timer picture turns red in the last seconds of a turn.
  void ColourTimer();

  Context& ctx_;
  const MatchMode& mode_;
  DiceValues& dice_;
  std::vector<std::unique_ptr<SquareMarker>> markers_;
  std::unique_ptr<SquareMarker> start_marker_;
  MatchStats stats_;
  bool match_over_ = false;
  bool paused_time_ = false;   ///< this controller set the time scale to 0
  bool leave_paused_ = false;  ///< LeavePanel paused the scene (it was running when asked)
  bool references_ok_ = false;
};

/// The Offline mode's turn controller.
class DiceScript : public TurnController {
 public:
  explicit DiceScript(Context& ctx) : TurnController(ctx, match_mode(MatchModeId::Offline)) {}
};

/// The Robot mode's turn controller: the computer plays red.
class DiceRobotScript : public TurnController {
 public:
  explicit DiceRobotScript(Context& ctx) : TurnController(ctx, match_mode(MatchModeId::Robot)) {}
};

}  // namespace qv
