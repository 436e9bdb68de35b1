#include "platform/desktop/desktop_storage.h"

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

/// The temporary files of `write_file_atomic`: ".<name>.tmp-<unique>".
constexpr std::string_view kTempMarker = ".tmp-";

bool is_our_temporary(const std::string& name) {
  return name.size() > 1 && name.front() == '.' && name.find(kTempMarker) != std::string::npos;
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

namespace {

/// A relative folder is taken against the working folder once, so that nothing
/// later joins it twice; nullopt when the working folder cannot be named.
std::optional<fs::path> made_absolute(const fs::path& dir) {
  std::error_code ec;
  fs::path absolute = fs::absolute(dir, ec);
  if (ec) return std::nullopt;
  return absolute.lexically_normal();
}

}  // namespace

std::optional<fs::path> resolve_data_dir(const fs::path& data_dir_flag, const char* xdg_data_home, const char* home) {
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
    log_.error("data folder " + data_dir->string() + " cannot be made absolute (the working folder is gone); start " +
               "with an absolute --data-dir DIR; this run keeps nothing");
    return;
  }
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
  remove_stale_temporaries();
}

void DesktopStorage::remove_stale_temporaries() {
  // One game per folder (the folder lock), so a temporary seen now is a crash's leftover.
  std::error_code ec;
  for (fs::directory_iterator it(data_dir_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!is_our_temporary(name) || !it->is_regular_file(ec)) continue;
    std::error_code remove_ec;
    if (fs::remove(it->path(), remove_ec)) {
      log_.info("removed " + it->path().string() + ", left by an interrupted save");
    } else if (remove_ec) {
      log_.warn("cannot remove the leftover " + it->path().string() + ": " + remove_ec.message());
    }
  }
}

fs::path DesktopStorage::full_path(const fs::path& path) const { return path.is_absolute() ? path : data_dir_ / path; }

std::optional<std::string> DesktopStorage::read_file(const fs::path& path) {
  if (data_dir_.empty() && path.is_relative()) return std::nullopt;  // no folder this run
  const fs::path full = full_path(path);
  const int fd = calls_.open(full.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) log_.warn("cannot read " + full.string() + ": " + errno_text(errno));
    return std::nullopt;
  }
  std::string text;
  char buffer[16 * 1024];
  for (;;) {
    const ssize_t n = calls_.read(fd, buffer, sizeof buffer);
    if (n == 0) break;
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
  const fs::path named = full_path(path);
  fs::path target = named;
  std::error_code ec;
  // A save file that is a link stays a link: the file it points to is replaced.
  if (fs::is_symlink(fs::symlink_status(named, ec))) {
    target = fs::weakly_canonical(named, ec);
    if (ec) {
      log_.error("cannot save " + named.string() + ": its link cannot be followed (" + ec.message() +
                 "); the previous file is kept");
      return false;
    }
  }
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string temp;

  auto fail = [&](std::string_view step, int err, bool remove_temp) {
    if (remove_temp) ::unlink(temp.c_str());
    log_.error("cannot save " + named.string() + ": " + std::string(step) + " failed (" + errno_text(err) +
               "); the previous file is kept");
    return false;
  };

  // Created with 0666 so that the umask decides, as for any file the player makes.
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = (dir / ("." + target.filename().string() + std::string(kTempMarker) + std::to_string(::getpid()) + "-" +
                   std::to_string(++temp_counter_)))
               .string();
    fd = calls_.open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return fail("creating a temporary file", errno, false);
  // A file being replaced keeps the permissions the player gave it.
  struct stat old {};
  if (calls_.stat(target.c_str(), &old) == 0 && calls_.fchmod(fd, old.st_mode & 07777) != 0)
    log_.warn("saving " + named.string() + ": cannot keep its permissions (fchmod: " + errno_text(errno) + ")");
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = calls_.write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return fail("writing", err, true);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (calls_.fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    return fail("syncing", err, true);
  }
  if (::close(fd) != 0) return fail("closing", errno, true);
  if (calls_.rename(temp.c_str(), target.c_str()) != 0) return fail("replacing the old file", errno, true);
  // The new file is in place; a failed folder sync only weakens durability.
  if (!sync_dir(dir)) log_.warn("saved " + named.string() + " but could not sync its folder: " + errno_text(errno));
  return true;
}

FileProbe DesktopStorage::probe(const fs::path& path) {
  if (data_dir_.empty() && path.is_relative()) return {};
  struct stat st {};
  if (calls_.stat(full_path(path).c_str(), &st) == 0) return {FileState::Present, {}};
  const int err = errno;
  if (err == ENOENT || err == ENOTDIR) return {};
  return {FileState::Unreadable, errno_text(err)};
}

}  // namespace qv
