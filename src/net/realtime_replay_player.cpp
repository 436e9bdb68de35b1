#include "net/realtime_replay_player.h"

#include "common/context.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "net/dice_controller.h"
#include "net/match_messages.h"
#include "net/pin_controller.h"
#include "net/replay_room_service.h"
#include "net/room_link.h"

namespace qv {

namespace {
// An own call of the die or a token that the copy has not made this long after
// its recorded time is sent for it (the recording had a tap the copy does not make).
constexpr double kOwnCallGrace_s = 1.5;
// The last frames of a played-out replay: the move, the panel, then the hold.
constexpr double kHoldAfterLast_s = 3;
}  // namespace

RealtimeReplayPlayer::RealtimeReplayPlayer(DiceController& dice, RoomLink& link, ReplayRoomService& rooms,
                                           const Replay& replay)
    : dice_(dice), link_(link), rooms_(rooms) {
  for (const ReplayMove& m : replay.moves) turns_ += m.kind == "roll";
}

void RealtimeReplayPlayer::start() {
  set_updates_while_paused(true);
  clock_.start(engine().clock().now_s(TimeKind::Game));
}

void RealtimeReplayPlayer::update() {
  if (held_) return;
  const double now = engine().clock().now_s(TimeKind::Game);
  // Between turns the die waits for a roll: a long recorded pause before the next call is cut short.
  if (const ReplayCall* next = rooms_.next_call();
      next && !dice_.match_over() && dice_.values().DiceClick && !dice_.turn().rolled && !dice_.turn().handing_over)
    clock_.cap_wait(now, next->game_s);
  const double elapsed = clock_.recorded_s(now);
  rooms_.pump(elapsed);
  const ReplayCall* own = rooms_.next_own();
  if (!own || elapsed + 1e-9 < own->game_s) return;
  const bool die_or_token = own->object_id == net_object::kDice || own->object_id == net_object::kYellowPin ||
                            own->object_id == net_object::kRedPin;
  if (own->object_id == net_object::kDice && own->method == "DiceRollMethod") {
    // The player's tap; the value drawn is the recorded one.
    if (const std::optional<std::int32_t> v = rpc_int(own->args, 0); v && *v >= 1 && *v <= 6) dice_.SpecificDice(*v);
    dice_.OnMouseDown();
    if (rooms_.next_own() != own || elapsed < own->game_s + kOwnCallGrace_s) return;
  } else if (die_or_token && elapsed < own->game_s + kOwnCallGrace_s) {
    return;  // the copy makes it itself when its move gets there
  }
  const ReplayCall call = *own;
  link_.send_recorded(call.object_id, call.method, call.args);
}

void RealtimeReplayPlayer::late_update() {
  const bool rolled = dice_.turn().rolled;
  if (rolled && !was_rolled_) ++rolled_;
  was_rolled_ = rolled;
  if (!rolled || dice_.match_over()) done_ = rolled_;
  if (held_ || !rooms_.played_out()) return;
  const double now = engine().clock().now_s(TimeKind::Game);
  if (played_out_at_s_ < 0) played_out_at_s_ = now;
  if (now >= played_out_at_s_ + kHoldAfterLast_s) {
    held_ = true;
    engine().pause_scene(node().scene());
  }
}

std::vector<int> RealtimeReplayPlayer::position() const {
  return {dice_.YellowPin ? dice_.YellowPin->PinFinalvalue : 0, dice_.RedPin ? dice_.RedPin->PinFinalvalue : 0};
}

}  // namespace qv
