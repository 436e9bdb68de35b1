// A compact replay of one match: what it was (mode, board, theme, the run's
// seed, whether it was finished or left) and each side's rolls — or, for
// tic-tac-toe, marks — with the game time at which they came. Plain text, one
// item per line, so a replay file can be read and mended by hand:
//
//   quorvane replay 1
//   mode offline
//   board 0
//   theme 3
//   seed 12345
//   end finished
//   roll YELLOW 4 11.350 0.509591
//   roll RED 6 13.200 0.476120
//   mark X 4 2.500
//
// A roll may carry yellow's chance to win just before it (the odds bar's
// number, six places); a mark carries none.
//
// A realtime match also keeps the calls the device received, in order, with
// their game time, whether they were its own ("here", run inside its own send)
// or the other device's ("peer"), the object and the method, and each
// argument typed: i:INT, f:FLOAT, b:0|1, s:TEXT (percent-escaped: no spaces,
// no line breaks), l:INT,INT,... (an empty list is "l:").
//
//   call 12.500 peer Dice DiceRollMethod i:4
//   call 14.020 here TextChat Chat s:good%20luck
//
// Older files have no call lines and read as before.
//
// A replay may also say when it was played (the device's local time in the
// round-trip form) and whom against (the opponent's name as the match showed
// it, percent-escaped like a text argument); older files have neither.
//
//   played 2027-01-03T13:17:36.0000000+01:00
//   opponent Sniper_77
//
// A file that does not parse is refused whole (the reader says which line).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rpc_value.h"

namespace qv {

struct ReplayMove {
  std::string kind;  ///< "roll" (a die value 1..6) or "mark" (a tic-tac-toe cell 0..8)
  std::string side;  ///< "YELLOW" / "RED" for a roll; for a mark "X" the player, "O" the other side
  int value = 0;
  double game_s = 0;        ///< game time since the match began
  double yellow_odds = -1;  ///< P(yellow wins) before a roll, 0..1; -1: not kept
  bool operator==(const ReplayMove&) const = default;
};

/// One remote call the device received in a realtime match.
struct ReplayCall {
  double game_s = 0;       ///< game time since the match began
  bool from_here = false;  ///< the device's own call (run inside its send), else the other device's
  std::string object_id;   ///< "Dice", "YellowPin", "TextChat", ...
  std::string method;
  RpcArgs args;
  bool operator==(const ReplayCall&) const = default;
};

struct Replay {
  std::string mode;  ///< "offline", "robot", "online", "realtime", "tictac"
  int board = 0;
  int theme = 0;
  std::uint64_t seed = 0;
  bool finished = false;  ///< true: played to the end; false: left before it
  std::vector<ReplayMove> moves;
  std::vector<ReplayCall> calls;  ///< realtime only: the calls received, in order
  std::string played;             ///< when: local time, round-trip form; empty when not kept
  std::string opponent;           ///< whom against; empty when not kept (or two players on one device)
  bool operator==(const Replay&) const = default;
};

/// The side that won a finished replay ("YELLOW" / "RED", or "X" / "O" for
/// tic-tac-toe), or "" for a draw, a match left before its end or a replay
/// without moves. The last roll of a finished match is the winner's; a
/// tic-tac-toe game is won by the side with three in a line.
std::string ReplayWinner(const Replay& replay);

/// The side the recording device's player had: "YELLOW" against the computer,
/// "X" in tic-tac-toe, "" for two players on one device; in a realtime match
/// yellow is the room's master client, who makes the first roll, so the first
/// roll's call says which side the device was.
std::string ReplayLocalSide(const Replay& replay);

std::string FormatReplay(const Replay& replay);

struct ReplayParse {
  std::optional<Replay> replay;
  std::string error;  ///< what was wrong, with the line number, when `replay` is empty
};
ReplayParse ParseReplay(std::string_view text);

}  // namespace qv
