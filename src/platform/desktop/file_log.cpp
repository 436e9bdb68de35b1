/*
 * Appends stamped lines to a log file and moves it aside once it grows past a limit. Opening
 * measures the file, each write adds to that count, and passing the limit closes, renames and
 * reopens it, which measures it again.
 */
#include "platform/desktop/file_log.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace qv {

namespace {
// Indexed by the LogLevel value, so the order here must follow the enum.
constexpr const char* kLevelNames[] = {"debug", "info", "warning", "error"};
}  // namespace

FileLog::FileLog(const std::filesystem::path& file, WallClock now, LogLevel min_level,
                 std::uintmax_t rotate_above_bytes)
    : file_(file), now_(std::move(now)), min_level_(min_level), rotate_above_bytes_(rotate_above_bytes) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file_, ec);
  if (!ec && size > rotate_above_bytes_) {
    rotate();
  } else {
    open();
  }
}

FileLog::~FileLog() {
  if (out_ != nullptr) std::fclose(out_);
}

void FileLog::open() {
  out_ = std::fopen(file_.c_str(), "ae");
  if (out_ == nullptr) {
    open_error_ = std::strerror(errno);
    return;
  }
  open_error_.clear();
  std::error_code ec;
  bytes_ = std::filesystem::file_size(file_, ec);
  if (ec) bytes_ = 0;
}

void FileLog::rotate() {
  if (out_ != nullptr) {
    std::fclose(out_);
    out_ = nullptr;
  }
  std::error_code ec;
  // The stream is closed by now, and the rename replaces an older ".1" file, so one earlier log is
  // kept.
  std::filesystem::rename(file_, std::filesystem::path(file_) += ".1", ec);
  // A file that cannot be moved is appended to: a long log beats none.
  open();
}

void FileLog::write(LogLevel level, std::string_view line) {
  if (level < min_level_ || out_ == nullptr) return;
  const std::string stamp = format_utc_iso8601(now_());
  const int written = std::fprintf(out_, "%s [%s] %.*s\n", stamp.c_str(), kLevelNames[static_cast<int>(level)],
                                   static_cast<int>(line.size()), line.data());
  std::fflush(out_);  // the lines that matter most come just before a crash
  // A failed fprintf returns a negative number, which must not reach the unsigned count.
  if (written > 0) bytes_ += static_cast<std::uintmax_t>(written);
  if (bytes_ > rotate_above_bytes_) rotate();
}

}  // namespace qv
