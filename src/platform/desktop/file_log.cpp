#include "platform/desktop/file_log.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

namespace qv {

namespace {
constexpr std::uintmax_t kRotateAboveBytes = 1u << 20;
constexpr const char* kLevelNames[] = {"debug", "info", "warning", "error"};
}  // namespace

FileLog::FileLog(const std::filesystem::path& file, WallClock now, LogLevel min_level)
    : now_(std::move(now)), min_level_(min_level) {
  if (file.empty()) return;
  std::error_code ec;
  if (std::filesystem::file_size(file, ec) > kRotateAboveBytes && !ec) {
    std::filesystem::rename(file, std::filesystem::path(file) += ".1", ec);
  }
  out_ = std::fopen(file.c_str(), "ae");
  if (out_ == nullptr) {
    std::fprintf(stderr, "[warning] log file %s cannot be opened (%s); logging to standard error only\n",
                 file.c_str(), std::strerror(errno));
  }
}

FileLog::~FileLog() {
  if (out_ != nullptr) std::fclose(out_);
}

void FileLog::write(LogLevel level, std::string_view line) {
  if (level < min_level_) return;
  const std::string stamp = format_utc_iso8601(now_());
  const char* name = kLevelNames[static_cast<int>(level)];
  const int size = static_cast<int>(line.size());
  std::fprintf(stderr, "%s [%s] %.*s\n", stamp.c_str(), name, size, line.data());
  if (out_ != nullptr) {
    std::fprintf(out_, "%s [%s] %.*s\n", stamp.c_str(), name, size, line.data());
    std::fflush(out_);  // the lines that matter most come just before a crash
  }
}

}  // namespace qv
