// The desktop's log: each line to standard error and to `quorvane.log` in the
// data folder, stamped with the UTC time and the level.
//
// A player who reports a problem can send the file; it is kept small by moving a
// file over 1 MiB aside to `quorvane.log.1` when the game starts. When the file
// cannot be opened the log still goes to standard error, and says so once.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "platform/desktop/utc_time.h"
#include "platform/log.h"

namespace qv {

/// The file name of the log inside the data folder.
inline constexpr std::string_view kLogFileName = "quorvane.log";

class FileLog final : public Log {
 public:
  /// `file` empty: standard error only. Lines below `min_level` are dropped from both.
  FileLog(const std::filesystem::path& file, WallClock now, LogLevel min_level = LogLevel::Info);
  ~FileLog() override;
  FileLog(const FileLog&) = delete;
  FileLog& operator=(const FileLog&) = delete;

  void write(LogLevel level, std::string_view line) override;
  /// False when lines reach standard error only.
  bool has_file() const { return out_ != nullptr; }

 private:
  WallClock now_;
  LogLevel min_level_;
  std::FILE* out_ = nullptr;
};

}  // namespace qv
