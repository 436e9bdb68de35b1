#include "platform/desktop/atomic_file.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <system_error>

namespace qv {

namespace fs = std::filesystem;

namespace {

std::string errno_text(int err) { return std::strerror(err); }

/// Syncs a folder so that a rename inside it survives a power cut.
bool sync_dir(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

bool WriteFileAtomic(const fs::path& named, std::string_view text, Log& log, const FileCalls& calls) {
  fs::path target = named;
  std::error_code ec;
  // A file that is a link stays a link: the file it points to is replaced.
  if (fs::is_symlink(fs::symlink_status(named, ec))) {
    target = fs::weakly_canonical(named, ec);
    if (ec) {
      log.error("cannot save " + named.string() + ": its link cannot be followed (" + ec.message() +
                "); the previous file is kept");
      return false;
    }
  }
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string temp;

  auto fail = [&](std::string_view step, int err, bool remove_temp) {
    if (remove_temp) ::unlink(temp.c_str());
    log.error("cannot save " + named.string() + ": " + std::string(step) + " failed (" + errno_text(err) +
              "); the previous file is kept");
    return false;
  };

  // Created with 0666 so that the umask decides, as for any file the player makes;
  // O_EXCL with a name of this process and moment never takes over another file.
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = (dir / ("." + target.filename().string() + std::string(kTempMarker) + std::to_string(::getpid()) + "-" +
                   std::to_string(stamp) + "-" + std::to_string(attempt)))
               .string();
    fd = calls.open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return fail("creating a temporary file", errno, false);
  // A file being replaced keeps the permissions the player gave it.
  struct stat old {};
  if (calls.stat(target.c_str(), &old) == 0 && calls.fchmod(fd, old.st_mode & 07777) != 0)
    log.warn("saving " + named.string() + ": cannot keep its permissions (fchmod: " + errno_text(errno) + ")");
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = calls.write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return fail("writing", err, true);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (calls.fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    return fail("syncing", err, true);
  }
  if (::close(fd) != 0) return fail("closing", errno, true);
  if (calls.rename(temp.c_str(), target.c_str()) != 0) return fail("replacing the old file", errno, true);
  // The new file is in place; a failed folder sync only weakens durability.
  if (!sync_dir(dir)) log.warn("saved " + named.string() + " but could not sync its folder: " + errno_text(errno));
  return true;
}

}  // namespace qv
