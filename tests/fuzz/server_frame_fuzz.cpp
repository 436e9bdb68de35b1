// The server's decoder of client frames on any bytes: nothing thrown or read out
// of bounds, and every raw span of a call lies inside the frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "server/protocol/decode.h"

namespace {

bool inside(std::string_view part, std::string_view whole) {
  return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view frame(reinterpret_cast<const char*>(data), size);
  const auto decoded = qv::server::decode(frame);
  for (const qv::server::Decoded& d : decoded) {
    if (const auto* call = std::get_if<qv::server::CallMsg>(&d)) {
      if (!inside(call->raw_obj, frame) || !inside(call->raw_method, frame)) std::abort();
      if (call->raw_args != "[]" && !inside(call->raw_args, frame)) std::abort();
    }
  }
  return 0;
}
