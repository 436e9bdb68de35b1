// Playing a realtime replay back on the real realtime match screen, in a room
// of the replay's own (ReplayRoomService): the other device's calls come when
// their recorded time has come, this device's own calls run when the copy of
// the match sends them — the die when the player taps it at the recorded time,
// the tokens' calls as the copy makes them — and own calls the copy does not
// make by itself (chat, emoji, leaving) are sent for it at their time. The
// rolls and squares after every turn are then the recorded match's.
#pragma once

#include <vector>

#include "match/replay.h"
#include "match/replay_clock.h"
#include "match/replay_player.h"

namespace qv {

class DiceController;
class ReplayRoomService;
class RoomLink;

class RealtimeReplayPlayer : public ReplayDriver {
 public:
  RealtimeReplayPlayer(DiceController& dice, RoomLink& link, ReplayRoomService& rooms, const Replay& replay);

  void start() override;
  void update() override;
  void late_update() override;

  int turns_done() const override { return done_; }
  int turn_count() const override { return turns_; }
  std::vector<int> position() const override;

 private:
  DiceController& dice_;
  RoomLink& link_;
  ReplayRoomService& rooms_;
  int turns_ = 0;
  ReplayClock clock_;
  double played_out_at_s_ = -1;
  int rolled_ = 0;  ///< rolls accepted by the copy so far
  int done_ = 0;
  bool was_rolled_ = false;
  bool held_ = false;
};

}  // namespace qv
