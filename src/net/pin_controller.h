// PinController: a token of the realtime match. The board, the ladder glide,
// the snake bite, the combo banner and the shared squares are the match
// token's (match/match_token.h, with the realtime row of the mode table: the
// 5 s hold of the 77 -> 95 climb, the player record's counts, the bite
// particle left shown). What differs is where a move leaves the token: here
// each of those steps is a remote call, so both devices' copies take it.
//
//   tap / automatic click   OffBlinker, PinChalo, PinMove to all
//   each walk step          one square, 0.17 s, then PinMove to all again
//   walk complete (mover)   PinStatus to all -> each device resolves the landing
//   ordinary square, end
//   of a climb or bite      PinColourChange to all (the hand-over)
//   climb                   AddGem to the master client (yellow) or the others (red)
//   square 100              the die's finish check
//
// Received token calls are checked against this device's copy first.
#pragma once

#include "engine/routine.h"
#include "match/match_token.h"
#include "net/room_link.h"

namespace qv {

class DiceController;

class PinController : public MatchToken, public NetworkedObject {
 public:
  explicit PinController(Context& ctx);

  DiceController* die = nullptr;  ///< the design's `Dice`: the realtime die

  /// The networked identity of this token ("YellowPin" / "RedPin", its tag).
  std::string_view object_id() const;

  /// The automatic click or a tap: plays the roll through remote calls.
  void PinClick() override;
  void handle_call(const RemoteCall& call, bool from_here) override;

 protected:
  /// The token's own references, and its die.
  bool references_set() const override;
  void HandOver() override;
  void ReachedLastSquare() override;
  void ClimbStarted(int foot) override;
  bool ComboGivesGem() const override;
  Node* GemLabel() const override;

 private:
  /// One walk step, started by every PinMove this device runs.
  Routine WalkStep();
  void send(std::string_view method);
  bool is_current() const;
  bool fits() const;
  /// AddGem of the climb of a turn this copy has passed already.
  void LateGem(const RemoteCall& call);

  bool combo_gem_ = false;  ///< decided when the climb starts: the climbing side is yellow
};

}  // namespace qv
