#include "server/net/tls_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace qv::server {

std::string tls_file_problem(const std::string& path, const std::string& ssl_message) {
  errno = 0;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return path + ": " + std::strerror(errno);
  char byte = 0;
  // A folder opens and fails at the first read; an empty file reads nothing without an error.
  if (std::fread(&byte, 1, 1, file.get()) != 1) {
    if (std::ferror(file.get())) return path + ": " + std::strerror(errno != 0 ? errno : EIO);
    return path + ": the file is empty";
  }
  if (ssl_message.empty() || ssl_message == "asio.ssl error") return path + ": not a PEM file that OpenSSL can use";
  return path + ": " + ssl_message;
}

}  // namespace qv::server
