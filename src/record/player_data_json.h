// The save file's format: the twelve PlayerData members as one pretty-printed
// JSON object, in field order, under the field names. Reading is strict: a
// text that is not a JSON object, misses a member, holds a member of the wrong
// type or an integer outside the signed 32-bit range is refused as a whole with
// a reason, so a damaged file never half-replaces the record. Members beyond
// the twelve are ignored.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "record/player_data.h"

namespace qv {

/// The record as the save file's text (4-space indent, trailing newline).
std::string SerializePlayerData(const PlayerData& data);

/// A parsed record, or the reason it was refused.
struct PlayerDataParse {
  std::optional<PlayerData> data;
  std::string error;  ///< e.g. "member \"coins\" is missing"; empty on success
};

PlayerDataParse ParsePlayerData(std::string_view text);

}  // namespace qv
