/*
 * Sends one datagram to a Unix socket and reports failure as text, with an empty string when
 * nothing went wrong. The one-argument overload takes the socket name from the environment and
 * hands it to the two-argument one, which checks the name, builds the address and sends.
 */
#include "server/net/service_notify.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace qv::server {

std::string notify_service_manager(std::string_view state) {
  const char* socket_name = std::getenv("NOTIFY_SOCKET");
  if (socket_name == nullptr || *socket_name == '\0') return {};
  return notify_service_manager(socket_name, state);
}

std::string notify_service_manager(std::string_view socket_name, std::string_view state) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socket_name.empty() || (socket_name[0] != '/' && socket_name[0] != '@'))
    return "NOTIFY_SOCKET \"" + std::string(socket_name) + "\" is neither a path nor an abstract name";
  // The strict bound leaves at least one zero byte after a path, since the address starts zeroed.
  if (socket_name.size() >= sizeof address.sun_path) return "NOTIFY_SOCKET is too long for a socket address";
  std::memcpy(address.sun_path, socket_name.data(), socket_name.size());
  socklen_t length = sizeof address;
  if (socket_name[0] == '@') {
    // An abstract name begins with a zero byte and is exactly as long as given.
    address.sun_path[0] = '\0';
    // With the full structure size, the trailing zeros would become part of the abstract name.
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + socket_name.size());
  }
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::string("no socket: ") + std::strerror(errno);
  const ssize_t sent =
      ::sendto(fd, state.data(), state.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), length);
  // Saved first because close may overwrite errno.
  const int error = errno;
  ::close(fd);
  if (sent < 0) return std::string(socket_name) + ": " + std::strerror(error);
  if (static_cast<std::size_t>(sent) != state.size()) return std::string(socket_name) + ": sent in part";
  return {};
}

}  // namespace qv::server
