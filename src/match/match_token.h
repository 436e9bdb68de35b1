// A side's token on the snakes-and-ladders board: it checks whether a roll
// fits, walks square by square, climbs ladders, is bitten by snakes, ends the
// match on square 100, and shrinks aside when it shares a square.
//
// One implementation for every single-device mode; the mode's row (MatchMode)
// gives the few differences. `PinsScript`, `PinsRobotScript` and
// `PinsOnlineScript` are the design's names for it in the Offline, Robot and
// bet match scenes.
//
// The token's node carries the tag "YellowPin" or "RedPin", a trigger body,
// and a child at index 0, the highlight tagged "Blinker": an active highlight
// is the only permission a tap checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/dice_values.h"
#include "engine/component.h"
#include "engine/routine.h"
#include "engine/vec2.h"
#include "match/match_mode.h"
#include "record/player_data.h"

namespace qv {

class Context;
class Node;
class TurnController;

class MatchToken : public Component {
 public:
  MatchToken(Context& ctx, const MatchMode& mode);

  /// Checks the scene references (QV_ASSERT); a token missing one stays off.
  void start() override;
  void update() override;
  /// Idle unless gliding up a ladder.
  std::int64_t idle_frames(double game_dt_s, std::int64_t max) const override;

  // --- scene references (set by the screen setup, plain pointers into the scene) ---
  Node* Path = nullptr;            ///< its children are the waypoints 0..100
  TurnController* Dice = nullptr;  ///< this mode's turn controller
  Node* comboVfx = nullptr;        ///< the combo banner; also the object of comboVfxImage
  Node* comboVfxImage = nullptr;
  std::vector<std::string> comboVfxSprites;  ///< at least two picture paths
  Node* biteParticle = nullptr;
  Node* startMarker = nullptr;  ///< start of the ladder glide (this token)
  Node* endMarker = nullptr;    ///< end of the glide (the ladder top's waypoint)
  Node* _1Gemimage = nullptr;   ///< gem icon pulsed when a ladder gives a gem (bet match)

  // --- state -------------------------------------------------------------------
  std::int32_t PinFinalvalue = 1;     ///< target of the current walk, then the square it rests on
  std::int32_t PinCurrentNumber = 1;  ///< the square reached so far
  bool PinisMoving = false;           ///< from the tap until the landing is resolved
  bool MovedOn = false;               ///< gliding toward endMarker every frame
  std::int32_t selectedEffect = -1;   ///< last combo picture shown
  bool AlreadySmall = false;          ///< shrunk and shifted on a shared square

  // --- operations of the design ------------------------------------------------
  /// Whether the last roll fits within square 100: highlights the token, or
  /// starts the hand-over and returns false (the exact-finish rule).
  bool CheckPin();
  /// Plays the last roll if the highlight is on (a tap, or the automatic move).
  /// The realtime token plays it through remote calls instead.
  virtual void PinClick();
  /// Ends a ladder climb or a snake bite and hands the turn over.
  void PinMoved();
  /// The combo banner after a ladder climb.
  void ShowComboVfx();
  /// Picks the next combo picture, never the one shown last.
  void UpdateComboVfx();
  /// Full size, centred on the waypoint of PinCurrentNumber.
  void BigInSize();
  /// BigInSize now would change nothing: the token sits, at full size, where the last one seated it.
  bool seated() const;
  /// Scale 0.6 and shifted by (x, y) in the parent's units, once until BigInSize.
  void SmallInSize(float x, float y, float z);

  /// True for the "YellowPin" token.
  bool is_yellow() const;
  /// The highlight (child 0); every token's node has one (checked at the start).
  Node* highlight() const;
  /// Waypoint n (0..100) of the path, or nullptr.
  Node* waypoint(int n) const;
  const MatchMode& mode() const { return mode_; }

 protected:
  /// The scene references this token uses unchecked, each a QV_ASSERT; false
  /// if one is missing. The realtime token adds its die.
  virtual bool references_set() const;

  // --- where a move leaves the token ---------------------------------------------
  // On one device the token calls its turn controller here. The realtime token
  // (net/pin_controller.h) overrides exactly these and sends remote calls
  // instead, so this list is where the two flows part.
  /// An ordinary landing or the end of a climb or bite: hide the highlights, pass the turn.
  virtual void HandOver();
  /// Landing on 100.
  virtual void ReachedLastSquare();
  /// A climb from `foot` has begun (its counters are bumped); nothing by default.
  virtual void ClimbStarted(int foot);
  /// Whether this climb's combo banner gives the player a gem; asked when the climb begins.
  virtual bool ComboGivesGem() const;
  /// The label that shows the gem balance (its controller's Gemtext).
  virtual Node* GemLabel() const;

  /// Resolves the landing on PinFinalvalue: ladder, snake, 100 or an ordinary square.
  void ResolveLanding();
  /// Pulses the gem icon, then adds one gem and shows the balance.
  void PulseAndAddGem();
  /// Moves the token the fraction `fraction` of the way to waypoint `target`.
  void move_towards(Node& target, float fraction);
  Context& context() const { return ctx_; }
  DiceValues& dice_values_of_mode() const { return dice_; }

 private:
  Routine Walk();
  void ClimbLadder(int top);
  void BiteSnake(int tail);
  /// The end of the combo banner: a gem when `gem` (decided when the climb began).
  void ComboEnded(bool gem);
  /// Adds 1 to a statistic of the player record (modes that count them).
  void CountStat(std::int32_t PlayerData::*field);
  /// Where waypoint `w` lies in this token's parent space.
  Vec2 local_target(const Node& w) const;
  /// The path lies untransformed beside the token: a waypoint's local position is the token's seat.
  bool seat_is_local(const Node& w) const;

  /// The last seat BigInSize gave the token, with the versions of the token,
  /// its waypoint and the path then: while none changed, it still sits there.
  struct Seat {
    int square = -1;
    std::uint64_t token = 0, waypoint = 0, path = 0;
  };
  Seat seat_;

  Context& ctx_;
  const MatchMode& mode_;
  DiceValues& dice_;
  /// The last climb was the player's in a mode that gives gems for it; set when the climb starts.
  bool climb_gives_gem_ = false;
};

/// The Offline mode's token.
class PinsScript : public MatchToken {
 public:
  explicit PinsScript(Context& ctx) : MatchToken(ctx, match_mode(MatchModeId::Offline)) {}
};

/// The Robot mode's token.
class PinsRobotScript : public MatchToken {
 public:
  explicit PinsRobotScript(Context& ctx) : MatchToken(ctx, match_mode(MatchModeId::Robot)) {}
};

/// The bet match's token: starts before square 1, counts ladders and bites in
/// the player record and gives a gem for the player's climbs.
class PinsOnlineScript : public MatchToken {
 public:
  explicit PinsOnlineScript(Context& ctx) : MatchToken(ctx, match_mode(MatchModeId::Online)) {}
};

}  // namespace qv
