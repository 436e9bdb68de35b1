// The application's persistent data folder and safe file writes inside it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

/// What looking for a file found. Only a definite "no such file" is Missing: any
/// other failure to look (an I/O error, no permission, too many links) is
/// Unreadable, so a file that is there but cannot be seen is never taken for none.
enum class FileState { Missing, Present, Unreadable };

struct FileProbe {
  FileState state = FileState::Missing;
  std::string error;  ///< why it is Unreadable; empty otherwise
};

class Storage {
 public:
  virtual ~Storage() = default;
  /// The persistent data folder (exists once the storage is made, if it can).
  virtual std::filesystem::path data_dir() const = 0;
  /// Whole file as text, or nullopt when it is missing or unreadable (logged).
  virtual std::optional<std::string> read_file(const std::filesystem::path& path) = 0;
  /// Replaces `path` with `text` atomically: a temporary file beside it is written,
  /// flushed and renamed over it, and the folder synced. On failure the old file
  /// stays whole and false is returned (logged).
  virtual bool write_file_atomic(const std::filesystem::path& path, std::string_view text) = 0;
  virtual FileProbe probe(const std::filesystem::path& path) = 0;
  bool exists(const std::filesystem::path& path) { return probe(path).state == FileState::Present; }
};

}  // namespace qv
