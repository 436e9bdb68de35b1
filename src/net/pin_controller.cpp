#include "net/pin_controller.h"

#include <algorithm>

#include "common/audio_manager.h"
#include "common/board.h"
#include "common/context.h"
#include "engine/assert.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "net/dice_controller.h"
#include "net/match_messages.h"

namespace qv {

namespace {
constexpr double kStep_s = 0.17;    // real time per square, before the step is relayed
constexpr float kWalkSnap = 50000;  // walk interpolation per second: a jump at any frame rate
}  // namespace

PinController::PinController(Context& ctx) : MatchToken(ctx, match_mode(MatchModeId::Realtime)) {}

std::string_view PinController::object_id() const { return is_yellow() ? net_object::kYellowPin : net_object::kRedPin; }

void PinController::send(std::string_view method) {
  if (die) die->send(object_id(), method);
}

bool PinController::references_set() const {
  return all_held({MatchToken::references_set(), QV_ASSERT(die, "a realtime token has its die")});
}

bool PinController::is_current() const { return die->current_token() == this; }

bool PinController::fits() const { return PinFinalvalue + dice_values_of_mode().DiceCurrentValue <= board::kSquares; }

// --- the move, as this device plays it -------------------------------------------------------

void PinController::PinClick() {
  if (!highlight()->active_self()) return;
  if (die->match_over() || die->turn().played) return;  // each roll is played once
  send("OffBlinker");
  PinisMoving = true;
  if (dice_values_of_mode().DiceCurrentValue <= 6) {
    send("PinChalo");
    send("PinMove");
  }
}

Routine PinController::WalkStep() {
  if (PinFinalvalue <= board::kSquares && PinCurrentNumber < PinFinalvalue) {
    PlaySfx(context(), Sfx::TokenStep);
    ++PinCurrentNumber;
    if (Node* w = waypoint(PinCurrentNumber)) {
      const float dt = static_cast<float>(engine().clock().delta_s());
      move_towards(*w, std::min(1.0f, kWalkSnap * dt));
    }
    co_await wait(TimeKind::Real, kStep_s);
    send("PinMove");  // every step of either device starts one more on both
  } else if (PinCurrentNumber == PinFinalvalue && PinisMoving) {
    PinisMoving = false;  // only the mover's device had it set: PinStatus goes once per move
    send("PinStatus");
  }
}

void PinController::HandOver() {
  // The other device's hand-over may have passed the turn here while this copy
  // still played the climb or bite (even the next turn with it): the blinker then
  // belongs to a later turn, and this copy's own call changes nothing here.
  own_late_pass_ = move_turn_ != die->turns_passed();
  if (!own_late_pass_) die->PinBlinkerOff();
  send("PinColourChange");  // once per turn all the same: the other device counts them
  own_late_pass_ = false;
}

void PinController::ReachedLastSquare() {
  PlaySfx(context(), Sfx::GameOver);
  die->FinishCheck();
}

void PinController::ClimbStarted(int /*foot*/) {
  combo_gem_ = die->CurrentPlayer == "YELLOW";
  RealtimeTurn& t = die->turn();
  t.climbing = true;
  // A yellow climb: the master client runs AddGem from both devices; a red one:
  // each device runs the other's.
  t.gems_due = combo_gem_ ? (die->is_master() ? 2 : 0) : 1;
  die->send_for_side(object_id(), "AddGem", combo_gem_);
}

bool PinController::ComboGivesGem() const { return combo_gem_; }

Node* PinController::GemLabel() const { return die->Gemtext; }

// --- calls received -------------------------------------------------------------------------

void PinController::handle_call(const RemoteCall& call, bool from_here) {
  const std::string& m = call.method;
  RealtimeTurn& t = die->turn();
  if (m == "PinMove") {
    // Always safe: a step only walks toward the target PinChalo set.
    engine().start_routine(node(), WalkStep());
    return;
  }
  if (die->match_over()) return die->DropAfterTheEnd(call);
  if (m == "OffBlinker") {
    die->PinBlinkerOff();
    return;
  }
  if (m == "PinColourChange") {
    if (from_here && own_late_pass_) {
      die->Count(&CallCounts::late_hand_overs);
      context().log().debug("realtime: this copy's move ended after its turn had been passed");
      return;
    }
    if (!from_here && die->PeerHandOverIsLate(*this)) return;
  }
  if (!is_current()) {
    // A call of the turn this copy passed last: it changes nothing.
    if ((m == "PinColourChange" || m == "PinBlinkerOnMethod") && die->just_handed_over(*this)) {
      die->Count(m == "PinColourChange" ? &CallCounts::late_hand_overs : &CallCounts::late_calls);
      context().log().debug("realtime: the other device's " + m + " of the last turn came after this one's hand-over");
      return;
    }
    if (m == "AddGem" && die->just_handed_over(*this)) return LateGem(call);
    return die->Drop(call, "not the token of the side to move");
  }
  if (m == "PinBlinkerOnMethod") {
    if (t.values_shown == 0) return die->Drop(call, "no roll to play");
    if (t.played) {
      // For a red roll both devices grant the move; the second grant may come
      // after the automatic click has played the roll, and changes nothing.
      context().log().debug("realtime: a second move permission came after the roll was played");
      return;
    }
    if (!fits()) return die->Drop(call, "the roll does not fit within 100");
    // The highlight shows only on the device of the side to move.
    highlight()->set_active(die->local_turn());
  } else if (m == "PinColourChange") {
    const bool lost = t.values_shown > 0 && !t.played && !fits();
    if (!lost && !t.landed) return die->Drop(call, "the move is not over");
    die->StartHandOver();
  } else if (m == "PinChalo") {
    if (!die->from_mover(from_here)) return die->Drop(call, "only the device of the side to move plays the roll");
    if (t.values_shown == 0 || t.played) return die->Drop(call, "no roll left to play");
    if (!fits()) return die->Drop(call, "the roll does not fit within 100");
    t.played = true;
    move_turn_ = die->turns_passed();
    PinFinalvalue += dice_values_of_mode().DiceCurrentValue;
  } else if (m == "PinStatus") {
    if (!die->from_mover(from_here)) return die->Drop(call, "only the device of the side to move ends the move");
    if (!t.played || t.landed) return die->Drop(call, "no move to end");
    t.landed = true;
    ResolveLanding();
  } else if (m == "AddGem") {
    if (!t.climbing || t.gems_due <= 0) return die->Drop(call, "no gem due for a climb");
    --t.gems_due;
    PulseAndAddGem();
  }
}

void PinController::LateGem(const RemoteCall& call) {
  // The other device's gem of a climb: this copy may have finished the climb and
  // passed the turn before it came. It is due all the same, once.
  RealtimeTurn& last = die->last_turn();
  if (!last.climbing || last.gems_due <= 0) return die->Drop(call, "no gem due for a climb");
  --last.gems_due;
  die->Count(&CallCounts::late_calls);
  context().log().debug("realtime: the gem of the last turn's climb came after its hand-over");
  PulseAndAddGem();
}

}  // namespace qv
