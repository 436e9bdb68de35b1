// What one copy of a realtime match did with the calls it did not act on,
// counted where it decides so (the die, the tokens, the chat, the room link),
// for the simulator and the tests: a reworded log line changes no figure.
// One per match scene, on its RoomLink; nothing is class-wide.
#pragma once

namespace qv {

struct CallCounts {
  /// Calls the rules cannot produce here (forged, or a fault of the peer or of
  /// this copy), dropped before the match was over.
  long dropped = 0;
  /// Calls that came once the match was over here (on a slow link the other
  /// device's last steps do), dropped as the rules say.
  long dropped_after_the_end = 0;
  /// Move requests of a roll that had been tested already: the master client's
  /// second one of each yellow roll, early or after the automatic click.
  long repeated_move_requests = 0;
  /// Of those, the ones that came after the roll had been played.
  long late_move_requests = 0;
  /// The other device's hand-over request arriving after this copy had handed over.
  long late_hand_overs = 0;
  /// Other calls of a turn (its value, move request, automatic click, move
  /// permission) arriving after this copy had handed that turn over.
  long late_calls = 0;
};

}  // namespace qv
