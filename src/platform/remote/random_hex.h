// Hex digits from the kernel's random source (getrandom), for what the room and
// game-services clients make secret: the device's identity, the rejoin token a
// client chooses for its slot.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace qv::remote {

/// `digits` lowercase hex digits (4 random bits each); nothing if the kernel's source fails.
std::optional<std::string> RandomHex(std::size_t digits);

}  // namespace qv::remote
