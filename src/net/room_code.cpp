/*
 * Draws room codes as text and checks whether a text has their form.
 */
#include "net/room_code.h"

#include "engine/random.h"

namespace qv {

std::string DrawRoomCode(Random& random) { return std::to_string(random.range(kRoomCodeLow, kRoomCodeHigh)); }

// Leading zeros pass too.
bool IsRoomCode(std::string_view text) {
  if (text.size() != 7) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace qv
