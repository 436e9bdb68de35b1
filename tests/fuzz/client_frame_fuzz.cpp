// The room client's decoder of server frames on any bytes: messages it keeps and
// problems it describes, never a crash or an exception.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/remote/decode_server_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view frame(reinterpret_cast<const char*>(data), size);
  const qv::remote::ServerFrame decoded = qv::remote::decode_server_frame(frame);
  for (const auto& problem : decoded.problems)
    if (problem.empty()) std::abort();  // a problem always says what it is
  return 0;
}
