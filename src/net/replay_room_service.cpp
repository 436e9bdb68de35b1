/*
 * Plays a recording through the room service interface by walking one list of calls with a cursor
 * and a flag per call. Peer calls run from pump() when their time comes, own calls run from
 * send_remote_call() when the match sends them, and both go through run(), which notifies the
 * listeners.
 */
#include "net/replay_room_service.h"

namespace qv {

ReplayRoomService::ReplayRoomService(const Replay& replay) : calls_(replay.calls), ran_(replay.calls.size(), false) {
  // Yellow is the master client's side.
  master_ = ReplayLocalSide(replay) == "YELLOW";
  local_ = {.actor_number = master_ ? 1 : 2, .nickname = "You", .is_local = true, .is_master_client = master_};
  // The friend's name when the recording kept it.
  other_ = {.actor_number = master_ ? 2 : 1,
            .nickname = replay.opponent.empty() ? "Opponent" : replay.opponent,
            .is_master_client = !master_};
}

// The listeners, the log and both players are kept; only the progress through the calls starts
// over.
void ReplayRoomService::rewind() {
  next_ = 0;
  ran_.assign(calls_.size(), false);
  warned_ = false;
}

std::vector<RoomPlayer> ReplayRoomService::players() const {
  return master_ ? std::vector<RoomPlayer>{local_, other_} : std::vector<RoomPlayer>{other_, local_};
}

// The pointer refers into calls_, which is filled once at construction, so a caller may compare it
// with a later result to see whether the call has run.
const ReplayCall* ReplayRoomService::next_own() const {
  for (std::size_t i = next_; i < calls_.size(); ++i)
    if (calls_[i].from_here && !ran_[i]) return &calls_[i];
  return nullptr;
}

void ReplayRoomService::run(std::size_t index) {
  // Marked before the listeners run, so that a send made from inside a handler looks past this
  // call instead of finding it again.
  ran_[index] = true;
  const ReplayCall& c = calls_[index];
  const RemoteCall call{c.object_id, c.method, c.args,
                        RpcSender{.actor_number = c.from_here ? local_.actor_number : other_.actor_number,
                                  .nickname = c.from_here ? local_.nickname : other_.nickname}};
  listeners_.notify([&call](RoomListener& l) { l.on_remote_call(call); });
  while (next_ < calls_.size() && ran_[next_]) ++next_;
}

void ReplayRoomService::pump(double elapsed_s) {
  while (next_ < calls_.size() && !calls_[next_].from_here && calls_[next_].game_s <= elapsed_s + 1e-9) run(next_);
}

void ReplayRoomService::send_remote_call(std::string_view object_id, std::string_view method, RoomTarget target,
                                         RpcArgs) {
  if (!DeliveryOf(target, master_).runs_on_sender) return;  // the other device's answer to it is in the recording
  // Finds the next own call, stepping over peer calls still waiting. With calls 3 and 4 from the
  // peer and 5 our own, a matching send runs 3, 4 and then 5.
  std::size_t own = next_;
  while (own < calls_.size() && (!calls_[own].from_here || ran_[own])) ++own;
  if (own >= calls_.size() || calls_[own].object_id != object_id || calls_[own].method != method) {
    // Only the first mismatch after a rewind is logged.
    if (!warned_ && log_)
      log_->warn("replay: this copy sent " + std::string(object_id) + "." + std::string(method) +
                 ", which the recording does not have next; such calls are not run");
    warned_ = true;
    return;
  }
  // The calls that came before it came first, whatever their time.
  for (std::size_t i = next_; i < own; ++i)
    if (!ran_[i]) run(i);
  run(own);
}

}  // namespace qv
