// One data folder, one game: a running game holds an exclusive lock on
// "quorvane.lock" in its data folder, so a second game started on the same
// folder cannot overwrite the first one's record and preferences. The lock is
// the kernel's (flock): it goes when the process ends, however it ends.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace qv {

class DataFolderLock {
 public:
  /// Takes the lock of `data_dir`; null with `why` filled when another game
  /// holds it. A folder where no lock file can be made is not locked (the
  /// game runs in memory there anyway): a lock that does nothing is returned.
  static std::unique_ptr<DataFolderLock> acquire(const std::filesystem::path& data_dir, std::string& why);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

 private:
  explicit DataFolderLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace qv
