// The desktop's log file: each line to `quorvane.log` in the data folder,
// stamped with the UTC time and the level. The game tees it with standard error
// (TeeLog), so a terminal sees the same lines.
//
// A player who reports a problem can send the file; it is kept small by moving a
// file that has grown past 1 MiB aside to `quorvane.log.1` (over the older one),
// both when the game starts and as lines are written, so a long session does not
// grow it without end. When the file cannot be opened, `has_file()` is false and
// `open_error()` says why; the owner says so once on its other log.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/desktop/utc_time.h"
#include "platform/log.h"

namespace qv {

/// The file name of the log inside the data folder.
inline constexpr std::string_view kLogFileName = "quorvane.log";
/// A log file past this size is moved to `<file>.1`, in bytes.
inline constexpr std::uintmax_t kLogRotateAboveBytes = std::uintmax_t{1} << 20;

class FileLog final : public Log {
 public:
  /// Opens `file` for appending (moved aside first if past `rotate_above_bytes`).
  /// Lines below `min_level` are dropped.
  FileLog(const std::filesystem::path& file, WallClock now, LogLevel min_level = LogLevel::Info,
          std::uintmax_t rotate_above_bytes = kLogRotateAboveBytes);
  ~FileLog() override;
  FileLog(const FileLog&) = delete;
  FileLog& operator=(const FileLog&) = delete;

  void write(LogLevel level, std::string_view line) override;
  /// False when the file could not be opened: lines go nowhere.
  bool has_file() const { return out_ != nullptr; }
  /// Why the file could not be opened (empty while it is open).
  const std::string& open_error() const { return open_error_; }

 private:
  void open();
  void rotate();

  std::filesystem::path file_;
  WallClock now_;
  LogLevel min_level_;
  std::uintmax_t rotate_above_bytes_;
  std::uintmax_t bytes_ = 0;  ///< size of the open file
  std::FILE* out_ = nullptr;
  std::string open_error_;
};

}  // namespace qv
