#include "platform/desktop/desktop_storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace qv {

namespace fs = std::filesystem;

namespace {

std::string errno_text(int err) { return std::strerror(err); }

/// Writes all of `text` to `fd`, retrying short writes and interruptions.
bool write_all(int fd, std::string_view text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

/// Syncs a folder so that a rename inside it survives a power cut.
bool sync_dir(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

std::optional<fs::path> resolve_data_dir(const fs::path& data_dir_flag, const char* xdg_data_home, const char* home) {
  if (!data_dir_flag.empty()) return data_dir_flag;
  // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
  if (xdg_data_home != nullptr && *xdg_data_home != '\0' && fs::path(xdg_data_home).is_absolute()) {
    return fs::path(xdg_data_home) / "quorvane";
  }
  if (home != nullptr && *home != '\0') return fs::path(home) / ".local" / "share" / "quorvane";
  return std::nullopt;
}

std::optional<fs::path> resolve_data_dir(const fs::path& data_dir_flag) {
  return resolve_data_dir(data_dir_flag, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

DesktopStorage::DesktopStorage(std::optional<fs::path> data_dir, Log& log) : log_(log) {
  if (!data_dir) {
    log_.error(
        "data folder: neither XDG_DATA_HOME nor HOME is set; start with --data-dir DIR to keep "
        "progress (this run keeps nothing)");
    return;
  }
  data_dir_ = std::move(*data_dir);
  prepare_folder();
}

void DesktopStorage::prepare_folder() {
  std::error_code ec;
  fs::create_directories(data_dir_, ec);
  if (ec || !fs::is_directory(data_dir_, ec)) {
    log_.error("data folder " + data_dir_.string() + " cannot be created (" +
               (ec ? ec.message() : std::string("not a folder")) +
               "); fix it or start with --data-dir DIR; this run keeps nothing");
    return;
  }
  // Root ignores permission bits, so ask the kernel rather than look at them.
  if (::access(data_dir_.c_str(), W_OK | X_OK) != 0) {
    log_.error("data folder " + data_dir_.string() + " is not writable (" + errno_text(errno) +
               "); fix its permissions or start with --data-dir DIR; this run keeps nothing");
    return;
  }
  writable_ = true;
}

fs::path DesktopStorage::full_path(const fs::path& path) const { return path.is_absolute() ? path : data_dir_ / path; }

std::optional<std::string> DesktopStorage::read_file(const fs::path& path) {
  if (data_dir_.empty() && path.is_relative()) return std::nullopt;  // no folder this run
  const fs::path full = full_path(path);
  std::ifstream in(full, std::ios::binary);
  if (!in) {
    std::error_code ec;
    if (fs::exists(full, ec)) log_.warn("cannot read " + full.string() + ": " + errno_text(errno));
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    log_.warn("error while reading " + full.string());
    return std::nullopt;
  }
  return std::move(text).str();
}

bool DesktopStorage::write_file_atomic(const fs::path& path, std::string_view text) {
  if (data_dir_.empty() && path.is_relative()) {
    log_.error("cannot save " + path.string() + ": there is no data folder this run");
    return false;
  }
  const fs::path target = full_path(path);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string temp = (dir / ("." + target.filename().string() + ".tmp-XXXXXX")).string();

  auto fail = [&](std::string_view step, int err, bool remove_temp) {
    if (remove_temp) ::unlink(temp.c_str());
    log_.error("cannot save " + target.string() + ": " + std::string(step) + " failed (" + errno_text(err) +
               "); the previous file is kept");
    return false;
  };

  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail("creating a temporary file", errno, false);
  // mkstemp makes the file private (0600); a save file is an ordinary document.
  ::fchmod(fd, 0644);
  if (!write_all(fd, text)) {
    const int err = errno;
    ::close(fd);
    return fail("writing", err, true);
  }
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    return fail("syncing", err, true);
  }
  if (::close(fd) != 0) return fail("closing", errno, true);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail("replacing the old file", errno, true);
  // The new file is in place; a failed folder sync only weakens durability.
  if (!sync_dir(dir)) log_.warn("saved " + target.string() + " but could not sync its folder: " + errno_text(errno));
  return true;
}

bool DesktopStorage::exists(const fs::path& path) {
  if (data_dir_.empty() && path.is_relative()) return false;
  std::error_code ec;
  return fs::exists(full_path(path), ec);
}

}  // namespace qv
