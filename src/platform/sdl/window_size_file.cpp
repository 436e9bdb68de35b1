#include "platform/sdl/window_size_file.h"

#include <charconv>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/log.h"

namespace qv {

namespace {

/// Far more than the two numbers need, so a huge or endless file costs nothing.
constexpr std::size_t kMaxFileBytes = 64;
/// Sizes no display has: refused as damage.
constexpr int kMaxSide = 32768;

bool read_int(std::string_view& text, int& out) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (ec != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

}  // namespace

std::optional<WindowSize> ReadWindowSize(const std::filesystem::path& file, Log& log) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (ec || status.type() == std::filesystem::file_type::not_found) return std::nullopt;
  const std::string name = "the kept window size " + file.string();
  // A FIFO or a device would block or never end: only a plain file is read.
  if (status.type() != std::filesystem::file_type::regular) {
    log.warn(name + " is not a plain file; the window opens at its first size");
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::string text(kMaxFileBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  WindowSize size;
  std::string_view rest = text;
  const bool read = text.size() <= kMaxFileBytes && read_int(rest, size.w) && read_int(rest, size.h);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\r' || rest.front() == '\n')) rest.remove_prefix(1);
  if (!read || !rest.empty() || size.w <= 0 || size.h <= 0 || size.w > kMaxSide || size.h > kMaxSide) {
    log.warn(name + " is not a width and a height; the window opens at its first size");
    return std::nullopt;
  }
  return size;
}

bool WriteWindowSize(const std::filesystem::path& file, WindowSize size, Log& log) {
  // Written beside and renamed over: a run stopped midway leaves the old size, never half a line.
  std::filesystem::path part = file;
  part += ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << size.w << ' ' << size.h << '\n';
    out.flush();
    if (!out) {
      log.warn("the window size could not be kept in " + file.string());
      std::error_code ignored;
      std::filesystem::remove(part, ignored);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(part, file, ec);
  if (ec) {
    log.warn("the window size could not be kept in " + file.string() + " (" + ec.message() + ")");
    std::filesystem::remove(part, ec);
    return false;
  }
  return true;
}

}  // namespace qv
