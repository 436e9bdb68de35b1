// Reading a server frame: a pure function, no state, nothing thrown, so a fuzzer
// can drive it with any bytes.
#pragma once

#include <string_view>

#include "platform/remote/server_messages.h"

namespace qv::remote {

/// Decodes one text frame: one message object or an array of them. A message that
/// is malformed (not an object, a field missing or of the wrong type, an unknown
/// type) is left out and described in `problems`; the others are kept. A frame that
/// is not JSON gives no messages and one problem.
ServerFrame decode_server_frame(std::string_view frame);

}  // namespace qv::remote
