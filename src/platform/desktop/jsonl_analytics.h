// The desktop's analytics sink: one JSON line per event in `analytics.jsonl`.
//
// The phone sends events to an analytics platform; here they are appended to a
// file in the data folder, {"time":"<ISO-8601 UTC>","event":"<name>"} per line,
// flushed at once, so a run's events can be read back or shipped later. A file
// that cannot be opened or written is logged once and the game goes on; events
// are then dropped (the sink tries to open the file again at each event).
#pragma once

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "platform/analytics.h"
#include "platform/desktop/utc_time.h"
#include "platform/log.h"

namespace qv {

/// The file name of the sink inside the data folder.
inline constexpr std::string_view kAnalyticsFileName = "analytics.jsonl";

class JsonlAnalytics final : public Analytics {
 public:
  /// Appends to `file`; `now` stamps each line. `log` must outlive the sink.
  JsonlAnalytics(std::filesystem::path file, Log& log, WallClock now);
  ~JsonlAnalytics() override;
  JsonlAnalytics(const JsonlAnalytics&) = delete;
  JsonlAnalytics& operator=(const JsonlAnalytics&) = delete;

  void log_event(std::string_view name) override;

 private:
  void note_failure(std::string_view what);

  std::filesystem::path file_;
  Log& log_;
  WallClock now_;
  std::FILE* out_ = nullptr;
  bool failure_logged_ = false;
};

}  // namespace qv
