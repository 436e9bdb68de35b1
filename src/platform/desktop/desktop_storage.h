// The desktop's data folder and its crash-safe file writes.
//
// The folder is `--data-dir` when given, else $XDG_DATA_HOME/quorvane, else
// ~/.local/share/quorvane; it is created on construction. When it cannot be
// created or written, one log line names it and says what to do, `writable()`
// turns false and the game still starts: its callers fall back (preferences in
// memory, no save file). The folder is made absolute once, here, so the paths
// built from `data_dir()` are taken as they are; relative paths given to the file
// operations are taken inside it. Temporary files a crash left beside the files
// are removed when the folder is prepared.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/desktop/file_calls.h"
#include "platform/log.h"
#include "platform/storage.h"

namespace qv {

/// Where the data folder is: `data_dir_flag` if not empty, else from the
/// environment values given (null when unset; a relative XDG_DATA_HOME is ignored,
/// as the XDG rules say), made absolute against the working folder. Nullopt when
/// none gives an answer.
std::optional<std::filesystem::path> resolve_data_dir(const std::filesystem::path& data_dir_flag,
                                                      const char* xdg_data_home, const char* home);
/// The same from this process's XDG_DATA_HOME and HOME.
std::optional<std::filesystem::path> resolve_data_dir(const std::filesystem::path& data_dir_flag);

/// Creates `dir` if needed; empty when it is a folder this process can write in,
/// else what is wrong with it ("it is not a folder", "it is not writable (...)").
std::string data_dir_problem(const std::filesystem::path& dir);

class DesktopStorage final : public Storage {
 public:
  /// Creates `data_dir` (from `resolve_data_dir`) and checks it can be written;
  /// nullopt means no folder could be named (logged). `log` must outlive the storage.
  /// `calls` are the system calls it makes (tests inject errors through them).
  DesktopStorage(std::optional<std::filesystem::path> data_dir, Log& log, FileCalls calls = {});

  std::filesystem::path data_dir() const override { return data_dir_; }
  /// False when the folder could not be made or written (already logged).
  bool writable() const { return writable_; }

  /// Files larger than this are refused unread: a player record, a replay or an
  /// identity is a few kilobytes.
  static constexpr std::size_t kMaxReadBytes = 8u << 20;

  /// The whole file; nullopt when it is missing (silently), is not a regular file,
  /// is larger than kMaxReadBytes, or cannot be read to its end (logged).
  std::optional<std::string> read_file(const std::filesystem::path& path) override;
  /// Writes a temporary file in the target's folder, syncs it, renames it over the
  /// target and syncs the folder. A new file gets the umask's permissions, a
  /// replaced one keeps its own; a target that is a symbolic link keeps the link and
  /// the file it points to is replaced. On failure the temporary is removed, the
  /// old file is left as it was, one line is logged and false returned.
  bool write_file_atomic(const std::filesystem::path& path, std::string_view text) override;
  FileProbe probe(const std::filesystem::path& path) override;

 private:
  void prepare_folder();
  void remove_stale_temporaries();
  std::filesystem::path full_path(const std::filesystem::path& path) const;

  std::filesystem::path data_dir_;
  Log& log_;
  FileCalls calls_;
  bool writable_ = false;
};

}  // namespace qv
