// Keeping the identity: POSIX calls, so the file is born 0600 (never briefly readable).
#include "platform/remote/device_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/log.h"
#include "platform/remote/random_hex.h"

namespace qv::remote {
namespace {

constexpr std::size_t kIdDigits = 32;
constexpr std::size_t kSecretDigits = 64;

// The length must match exactly, so a cut or overlong value fails before its characters are looked
// at. Upper and lower case both pass. The cast matters because isxdigit is undefined for a
// negative char.
bool all_hex(std::string_view text, std::size_t digits) {
  if (text.size() != digits) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

/// "d<32 hex> <64 hex>\n"
std::optional<DeviceIdentity> parse(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  const auto space = text.find(' ');
  if (space == std::string::npos || text.empty() || text[0] != 'd') return std::nullopt;
  // The checks above put 'd' at index 0, so the space is at 1 or later and user_id is never empty;
  // substr(1) below cannot throw. A second space lands in the secret and fails all_hex.
  DeviceIdentity id{text.substr(0, space), text.substr(space + 1)};
  if (!all_hex(std::string_view(id.user_id).substr(1), kIdDigits) || !all_hex(id.secret, kSecretDigits))
    return std::nullopt;
  return id;
}

std::optional<DeviceIdentity> read_identity(const std::filesystem::path& path, Log& log) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  // Mode 0644 & 077 leaves 044, so it is narrowed; 0600 leaves 0. Working on the descriptor rather
  // than the path keeps the check and the change on the file that was opened.
  if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) {
    log.warn("game services: " + path.string() + " was readable by others; it is now readable by its owner only");
    ::fchmod(fd, 0600);
  }
  // A stored identity takes 99 bytes (1 + 32 + 1 + 64 and the newline), so one read into this
  // buffer has room for it.
  char buffer[256];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (n <= 0) return std::nullopt;
  auto id = parse(std::string(buffer, static_cast<std::size_t>(n)));
  if (!id) log.warn("game services: " + path.string() + " does not hold an identity");
  return id;
}

// Writes a sibling file, flushes it and renames it over `path`, so a reader finds either the
// previous content or the whole new line. A short write counts as failure, and the sibling is
// removed on failure. The unlink clears a leftover from an interrupted run, which O_EXCL would
// otherwise refuse.
bool write_identity(const std::filesystem::path& path, const DeviceIdentity& id) {
  const std::filesystem::path temp = path.string() + ".new";
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string text = id.user_id + " " + id.secret + "\n";
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::optional<DeviceIdentity> LoadOrCreateDeviceIdentity(const std::filesystem::path& path, Log& log) {
  if (auto kept = read_identity(path, log)) return kept;
  std::error_code ec;
  if (std::filesystem::exists(path, ec))
    log.warn("game services: making a new identity; this device's earlier scores stay with the old one");
  const std::optional<std::string> digits = RandomHex(kIdDigits);
  const std::optional<std::string> secret = RandomHex(kSecretDigits);
  // Both halves must exist before anything is written, so no id is stored without its secret.
  if (!digits || !secret) {
    log.warn("game services: the kernel's random source failed; playing without the leaderboard");
    return std::nullopt;
  }
  const DeviceIdentity id{"d" + *digits, *secret};
  if (!write_identity(path, id)) {
    log.warn("game services: cannot keep an identity in " + path.string() + " (" + std::strerror(errno) +
             "); playing without the leaderboard");
    return std::nullopt;
  }
  log.info("game services: this device is " + id.user_id);
  return id;
}

}  // namespace qv::remote
