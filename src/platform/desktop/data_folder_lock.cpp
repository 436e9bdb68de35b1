/*
 * Takes the folder lock by opening the lock file and asking for flock without waiting; the
 * returned object then owns the descriptor, and -1 in its place means nothing is locked.
 */
#include "platform/desktop/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qv {

std::unique_ptr<DataFolderLock> DataFolderLock::acquire(const std::filesystem::path& data_dir, std::string& why) {
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  const std::filesystem::path file = data_dir / "quorvane.lock";
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return std::unique_ptr<DataFolderLock>(new DataFolderLock(-1));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because close may change errno.
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      // With the data folder /games/quorvane the message suggests its sibling /games/quorvane-2.
      why = "another game is running on the data folder " + data_dir.string() +
            "; start this one with its own folder, e.g. --data-dir " + (data_dir.parent_path() / "quorvane-2").string();
      return nullptr;
    }
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(-1));  // no locking here: nothing to protect against
  }
  return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

DataFolderLock::~DataFolderLock() {
  // Closing the descriptor is what releases the lock.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace qv
