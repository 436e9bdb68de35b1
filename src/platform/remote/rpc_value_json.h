// Call arguments and player properties in their wire form (docs/protocol.md §2).
//
// Each of the five value kinds has a JSON form of its own, so an integer is never
// read back as a float: integers are plain numbers, floats are {"f":x}.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/rpc_value.h"

namespace qv::remote {

/// Appends `value` as JSON. Texts are repaired to valid UTF-8; a float that is
/// not finite (JSON has no form for it) is written as 0.
void append_rpc_value(std::string& out, const RpcValue& value);

/// Appends `args` as a JSON array.
void append_rpc_args(std::string& out, const RpcArgs& args);

/// Appends `props` as a JSON object.
void append_properties(std::string& out, const RoomProperties& props);

/// The value whose checked JSON text is `raw`; nullopt (and `why`) when it is not
/// one of the five kinds.
std::optional<RpcValue> read_rpc_value(std::string_view raw, std::string& why);

}  // namespace qv::remote
