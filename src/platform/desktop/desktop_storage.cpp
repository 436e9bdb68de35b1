#include "platform/desktop/desktop_storage.h"

#include "platform/desktop/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace qv {

namespace fs = std::filesystem;

namespace {

std::string errno_text(int err) { return std::strerror(err); }

// Matches the names WriteFileAtomic builds: for "save" it makes one like ".save.tmp-812-5000-0",
// with a leading dot and the marker. A file named "notes.tmp-1" has no leading dot and is left
// alone.
bool is_our_temporary(const std::string& name) {
  return name.size() > 1 && name.front() == '.' && name.find(kTempMarker) != std::string::npos;
}

}  // namespace

namespace {

/// A relative folder is taken against the working folder once, so that nothing
/// later joins it twice; nullopt when the working folder cannot be named.
std::optional<fs::path> made_absolute(const fs::path& dir) {
  std::error_code ec;
  fs::path absolute = fs::absolute(dir, ec);
  if (ec) return std::nullopt;
  // Works on the text alone, so "/a/b/../c" becomes "/a/c" without following links.
  return absolute.lexically_normal();
}

}  // namespace

std::optional<fs::path> resolve_data_dir(const fs::path& data_dir_flag, const char* xdg_data_home, const char* home) {
  // The flag wins over the environment; if it cannot be made absolute the result is nullopt, with
  // no fallback to the variables.
  if (!data_dir_flag.empty()) return made_absolute(data_dir_flag);
  // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
  if (xdg_data_home != nullptr && *xdg_data_home != '\0' && fs::path(xdg_data_home).is_absolute()) {
    return fs::path(xdg_data_home) / "quorvane";
  }
  if (home != nullptr && *home != '\0') return made_absolute(fs::path(home) / ".local" / "share" / "quorvane");
  return std::nullopt;
}

std::optional<fs::path> resolve_data_dir(const fs::path& data_dir_flag) {
  return resolve_data_dir(data_dir_flag, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

DesktopStorage::DesktopStorage(std::optional<fs::path> data_dir, Log& log, FileCalls calls)
    : log_(log), calls_(std::move(calls)) {
  if (!data_dir) {
    log_.error(
        "data folder: neither XDG_DATA_HOME nor HOME is set; start with --data-dir DIR to keep "
        "progress (this run keeps nothing)");
    return;
  }
  if (auto absolute = made_absolute(*data_dir)) {
    data_dir_ = std::move(*absolute);
  } else {
    // data_dir_ is still empty here, so the message uses the folder as it was given.
    log_.error("data folder " + data_dir->string() + " cannot be made absolute (the working folder is gone); start " +
               "with an absolute --data-dir DIR; this run keeps nothing");
    return;
  }
  prepare_folder();
}

// Returns an empty string when the folder can be used, otherwise the reason as a phrase for the
// log. Missing folders on the way are created as a side effect.
std::string data_dir_problem(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return "it cannot be created (" + ec.message() + ")";
  if (!fs::is_directory(dir, ec)) return ec ? ec.message() : "it is not a folder";
  // Root ignores permission bits, so ask the kernel rather than look at them.
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return "it is not writable (" + errno_text(errno) + ")";
  return {};
}

void DesktopStorage::prepare_folder() {
  if (const std::string why = data_dir_problem(data_dir_); !why.empty()) {
    // data_dir_ keeps its value here, so relative paths still resolve below it; only writable_
    // stays unset and the cleanup is skipped.
    log_.error("data folder " + data_dir_.string() + " cannot be used: " + why +
               "; fix it or start with --data-dir DIR; this run keeps nothing");
    return;
  }
  writable_ = true;
  remove_stale_temporaries();
}

void DesktopStorage::remove_stale_temporaries() {
  // One game per folder (the folder lock), so a temporary seen now is a crash's leftover.
  std::error_code ec;
  // The error_code forms of the constructor and increment report trouble through ec instead of
  // throwing, so an unreadable folder just ends the cleanup.
  for (fs::directory_iterator it(data_dir_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!is_our_temporary(name) || !it->is_regular_file(ec)) continue;
    std::error_code remove_ec;
    if (fs::remove(it->path(), remove_ec)) {
      log_.info("removed " + it->path().string() + ", left by an interrupted save");
    } else if (remove_ec) {
      // remove also returns false when the file is already gone; remove_ec is then clear and
      // nothing is logged.
      log_.warn("cannot remove the leftover " + it->path().string() + ": " + remove_ec.message());
    }
  }
}

// Callers rule out an empty data_dir_ with a relative path first; otherwise the result would be
// relative to the working folder.
fs::path DesktopStorage::full_path(const fs::path& path) const { return path.is_absolute() ? path : data_dir_ / path; }

std::optional<std::string> DesktopStorage::read_file(const fs::path& path) {
  if (data_dir_.empty() && path.is_relative()) return std::nullopt;  // no folder this run
  const fs::path full = full_path(path);
  // Non-blocking, so that a FIFO put where a file should be cannot hang the start.
  const int fd = calls_.open(full.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) log_.warn("cannot read " + full.string() + ": " + errno_text(errno));
    return std::nullopt;
  }
  // Only a regular file of a sane size is read: a device (a link to /dev/zero or /dev/urandom)
  // or a huge file would fill the memory before anything could tell it is not ours.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    log_.warn("cannot read " + full.string() + ": it is not a regular file; it is left as it is");
    ::close(fd);
    return std::nullopt;
  }
  if (st.st_size > static_cast<off_t>(kMaxReadBytes)) {
    log_.warn("cannot read " + full.string() + ": " + std::to_string(st.st_size) + " bytes, more than the " +
              std::to_string(kMaxReadBytes) + " any file of the game holds; it is left as it is");
    ::close(fd);
    return std::nullopt;
  }
  std::string text;
  char buffer[16 * 1024];
  for (;;) {
    const ssize_t n = calls_.read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n > 0 && text.size() + static_cast<std::size_t>(n) > kMaxReadBytes) {
      log_.warn("cannot read " + full.string() + ": it grew past " + std::to_string(kMaxReadBytes) +
                " bytes while being read; it is left as it is");
      ::close(fd);
      return std::nullopt;
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      // A read cut short is not the file's text: say what happened, not that it is damaged.
      log_.warn("error while reading " + full.string() + ": " + errno_text(errno));
      ::close(fd);
      return std::nullopt;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

bool DesktopStorage::write_file_atomic(const fs::path& path, std::string_view text) {
  if (data_dir_.empty() && path.is_relative()) {
    log_.error("cannot save " + path.string() + ": there is no data folder this run");
    return false;
  }
  return WriteFileAtomic(full_path(path), text, log_, calls_);
}

// Asks with stat and does not open the file, so one that exists but denies reading still counts as
// Present. A missing file and a run without a data folder give the same default result; Unreadable
// is for other stat errors and carries their text.
FileProbe DesktopStorage::probe(const fs::path& path) {
  if (data_dir_.empty() && path.is_relative()) return {};
  struct stat st {};
  if (calls_.stat(full_path(path).c_str(), &st) == 0) return {FileState::Present, {}};
  const int err = errno;
  if (err == ENOENT || err == ENOTDIR) return {};
  return {FileState::Unreadable, errno_text(err)};
}

}  // namespace qv
