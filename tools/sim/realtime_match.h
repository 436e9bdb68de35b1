// `quorvane-sim match --mode realtime`: two headless games per match, each with
// its own room client (RemoteRoomService), meeting in a room of the real room
// server core through the in-process hub, with seeded delivery delays. Both
// games run on one virtual clock; the hub is advanced on it before each frame.
//
// The games reach the match in code, not through the menu: the first creates a
// room (two players, 10 s time-to-live, as the rooms menu makes it), the second
// joins it by name, the creator closes and hides it, and both open scene 4 at
// once. Each starts the match with 5,000 coins, so the 500 stake is always
// affordable. The games and the hub live for the whole run; each match is a new
// room and a new scene.
//
// A device rolls (the die's own tap handler) whenever its side is to move and
// the die is free, as a player who taps at once would. The dice are the fair
// ones of every realtime match: each game's secrets come from its seed.
#pragma once

#include <array>
#include <cstdint>

namespace qv::sim {

struct RealtimeRunOptions {
  long matches = 1;
  std::uint64_t seed = 1;
  double frame_s = 1.0 / 30.0;    ///< virtual frame of both games
  std::int64_t min_delay_ms = 0;  ///< each frame's delivery delay, drawn per frame
  std::int64_t max_delay_ms = 300;
  double limit_s = 3600;  ///< virtual seconds after which a match counts as unfinished
};

struct RealtimeTotals {
  long yellow_wins = 0;
  long red_wins = 0;
  long unfinished = 0;
  long rolls = 0;               ///< rolls played or lost, as the master client's copy accepted them
  std::array<long, 6> faces{};  ///< of those, how many showed 1 … 6
  /// Rolls the master client's copy checked against both devices' dice links
  /// (every roll: the games run with fair dice).
  long verified_rolls = 0;
  long lost_rolls = 0;  ///< rolls that did not fit within 100
  long ladders = 0;     ///< climbs, by either token
  long snakes = 0;      ///< bites, by either token
  /// Hand-overs after which, once both devices had made them, the two copies'
  /// tokens (PinFinalvalue, PinCurrentNumber) or side to move differed.
  long copies_disagree = 0;
  /// Finished matches whose ends differ: tokens, or panels and prizes that do
  /// not match one winner (victory and 2,000 coins on one device, defeat on the other).
  long ends_disagree = 0;
  /// Move requests of a roll that had been tested already: the master client's
  /// second one of each yellow roll, early or after the automatic click.
  long repeated_move_requests = 0;
  /// Of those, the ones that came after the automatic click had played the roll
  /// (the race the design warns of: it must change nothing).
  long late_move_requests = 0;
  /// The other device's hand-over request arriving after this one had handed over.
  long late_hand_overs = 0;
  /// Other calls of a turn (its value, move request, automatic click, second
  /// move permission) arriving after the receiver had handed that turn over.
  long late_calls = 0;
  /// Calls an honest peer sent that a receiver dropped as forged (must be 0;
  /// calls arriving after the finish are not counted: the match is over).
  long honest_calls_dropped = 0;
  /// Times a game's room client had to reconnect (the hub drops nothing: 0).
  long reconnects = 0;
};

/// Adds another run's totals (a block of matches) to these.
RealtimeTotals& operator+=(RealtimeTotals& sum, const RealtimeTotals& more);

/// Plays `options.matches` realtime matches; progress problems go to standard error.
RealtimeTotals RunRealtimeMatches(const RealtimeRunOptions& options);

}  // namespace qv::sim
