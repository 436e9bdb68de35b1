// The system calls the desktop storage makes on the player's files, gathered in
// one replaceable table: the tests put an error of their choice (EIO, ENOMEM,
// EMFILE, a failed fchmod, a short read) into one call and see what the game does.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace qv {

struct FileCalls {
  std::function<int(const char*, struct stat*)> stat = [](const char* p, struct stat* st) { return ::stat(p, st); };
  std::function<int(const char*, int, mode_t)> open = [](const char* p, int flags, mode_t mode) {
    return ::open(p, flags, mode);
  };
  std::function<ssize_t(int, void*, size_t)> read = [](int fd, void* buf, size_t n) { return ::read(fd, buf, n); };
  std::function<ssize_t(int, const void*, size_t)> write = [](int fd, const void* buf, size_t n) {
    return ::write(fd, buf, n);
  };
  std::function<int(int, mode_t)> fchmod = [](int fd, mode_t mode) { return ::fchmod(fd, mode); };
  std::function<int(int)> fsync = [](int fd) { return ::fsync(fd); };
  std::function<int(const char*, const char*)> rename = [](const char* from, const char* to) {
    return ::rename(from, to);
  };
};

}  // namespace qv
