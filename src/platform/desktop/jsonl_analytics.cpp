#include "platform/desktop/jsonl_analytics.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace qv {

JsonlAnalytics::JsonlAnalytics(std::filesystem::path file, Log& log, WallClock now)
    : file_(std::move(file)), log_(log), now_(std::move(now)) {}

JsonlAnalytics::~JsonlAnalytics() {
  if (out_ != nullptr) std::fclose(out_);
}

void JsonlAnalytics::note_failure(std::string_view what) {
  if (failure_logged_) return;
  failure_logged_ = true;
  log_.warn("analytics: cannot " + std::string(what) + " " + file_.string() + " (" + std::strerror(errno) +
            "); events are not recorded");
}

void JsonlAnalytics::log_event(std::string_view name) {
  if (out_ == nullptr) {
    out_ = std::fopen(file_.c_str(), "ae");  // append, close-on-exec
    if (out_ == nullptr) {
      note_failure("open");
      return;
    }
  }
  // Ordered so that the time comes first; invalid UTF-8 in a name is replaced, not thrown.
  nlohmann::ordered_json line;
  line["time"] = format_utc_iso8601(now_());
  line["event"] = std::string(name);
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  text += '\n';
  if (std::fwrite(text.data(), 1, text.size(), out_) != text.size() || std::fflush(out_) != 0) {
    note_failure("write to");
    std::fclose(out_);
    out_ = nullptr;  // reopen at the next event: the disk may have room again
  }
}

}  // namespace qv
