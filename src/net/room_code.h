// The room code: the seven decimal digits that name a room on the room
// service, drawn from the game's random source so that tests replay it.
#pragma once

#include <string>
#include <string_view>

namespace qv {

class Random;

inline constexpr int kRoomCodeLow = 1000000;   ///< smallest code drawn
inline constexpr int kRoomCodeHigh = 9999999;  ///< never drawn: the draw is [low, high)

/// A uniform code in [1000000, 9999999) as seven decimal digits.
std::string DrawRoomCode(Random& random);

/// True for exactly seven decimal digits (what DrawRoomCode makes).
bool IsRoomCode(std::string_view text);

}  // namespace qv
