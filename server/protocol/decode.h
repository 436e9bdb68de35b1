// Decoding client frames: pure functions, no state, no limits of the server.
//
// A frame is one JSON object or an array of them (docs/protocol.md §1). The
// result holds one entry per message, in order; a frame that is not JSON at all
// gives a single BadJson error. Nothing here throws.
#pragma once

#include <string_view>
#include <vector>

#include "server/protocol/messages.h"

namespace qv::server {

/// Every message of a frame, or errors in their places.
std::vector<Decoded> decode(std::string_view frame);

/// As `decode`, into `out` (cleared first) so a caller can reuse its capacity.
void decode_into(std::string_view frame, std::vector<Decoded>& out);

/// One message from the raw JSON text of an object.
Decoded decode_message(std::string_view raw_object);

/// Checks that `raw` is one value of the five kinds (docs/protocol.md §2);
/// on failure says why in `why`.
bool check_value(std::string_view raw, std::string& why);

}  // namespace qv::server
