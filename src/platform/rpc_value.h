// Arguments of a remote call and values of a player's custom properties.
//
// The match messages carry only 32-bit integers, texts and (for future use)
// floats, flags and integer lists, so a small closed variant is enough and keeps
// the interfaces free of any JSON library. How a value travels on the wire is the
// room service implementation's business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv {

/// One argument or property value. Write float literals as `1.5f` and integers as
/// `std::int32_t`; a string literal becomes a std::string.
using RpcValue = std::variant<std::int32_t, float, bool, std::string, std::vector<std::int32_t>>;

/// The ordered arguments of one remote call.
using RpcArgs = std::vector<RpcValue>;

/// A player's custom properties by name ("PicNo").
using RoomProperties = std::map<std::string, RpcValue, std::less<>>;

/// Argument `index` as an integer, or nullopt when it is missing or of another type.
std::optional<std::int32_t> rpc_int(const RpcArgs& args, std::size_t index);

/// Argument `index` as a text (valid while `args` lives), or nullopt when it is
/// missing or of another type.
std::optional<std::string_view> rpc_string(const RpcArgs& args, std::size_t index);

}  // namespace qv
