/*
 * Passes log lines on to standard error or to other logs, one at a time under a lock or to several
 * in turn. A separate helper escapes and shortens text meant for such a line.
 */
#include "platform/log.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace qv {

void StderrLog::write(LogLevel level, std::string_view line) {
  if (level < min_level_) return;
  static constexpr const char* kNames[] = {"debug", "info", "warning", "error"};
  std::fprintf(stderr, "[%s] %.*s\n", kNames[static_cast<int>(level)], static_cast<int>(line.size()), line.data());
}

std::string LogExcerpt(std::string_view text, std::size_t max_bytes) {
  std::string out;
  // The limit counts input bytes before escaping: 80 control characters become 320 characters of
  // output.
  const std::size_t shown = std::min(text.size(), max_bytes);
  out.reserve(shown + 24);
  for (std::size_t i = 0; i < shown; ++i) {
    // Unsigned, because where char is signed, bytes from 0x80 up would compare below 0x20 and be
    // escaped.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (shown < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

void LockedLog::write(LogLevel level, std::string_view line) {
  const std::lock_guard<std::mutex> lock(mutex_);
  inner_->write(level, line);
}

TeeLog::TeeLog(std::unique_ptr<Log> first) { add(std::move(first)); }

void TeeLog::add(std::unique_ptr<Log> more) {
  // Null is skipped here so that write can call every entry unchecked.
  if (more) logs_.push_back(std::move(more));
}

void TeeLog::write(LogLevel level, std::string_view line) {
  for (const auto& log : logs_) log->write(level, line);
}

}  // namespace qv
