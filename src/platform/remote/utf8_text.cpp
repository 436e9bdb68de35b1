// UTF-8 cutting and repair for outgoing texts.
#include "platform/remote/utf8_text.h"

#include "text/utf8.h"

namespace qv::remote {

std::string_view cut_utf8(std::string_view text, std::size_t max_bytes) { return CutUtf8(text, max_bytes); }

std::string repair_utf8(std::string_view text) { return RepairUtf8(text); }

}  // namespace qv::remote
