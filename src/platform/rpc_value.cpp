/*
 * Reads one argument by position and exact type, without conversion: a float or bool at the index
 * gives nullopt from rpc_int, as a missing argument does.
 */
#include "platform/rpc_value.h"

namespace qv {

std::optional<std::int32_t> rpc_int(const RpcArgs& args, std::size_t index) {
  if (index >= args.size()) return std::nullopt;
  if (const auto* v = std::get_if<std::int32_t>(&args[index])) return *v;
  return std::nullopt;
}

std::optional<std::string_view> rpc_string(const RpcArgs& args, std::size_t index) {
  if (index >= args.size()) return std::nullopt;
  if (const auto* v = std::get_if<std::string>(&args[index])) return std::string_view(*v);
  return std::nullopt;
}

}  // namespace qv
