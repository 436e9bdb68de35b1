/*
 * Takes a picture from the render callback to its target in two hops: through a temporary file in
 * the target's folder, then as checked bytes handed to an atomic write. Each failure before that
 * write logs one error and leaves the target untouched.
 */
#include "app/screenshot_file.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/desktop/atomic_file.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

/// A PNG is complete when it starts with the signature and ends with the IEND chunk.
bool is_whole_png(std::string_view bytes) {
  constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
  // The explicit 12 is needed because the literal starts with zero bytes, where a plain C string
  // would end.
  constexpr std::string_view kEnd{"\0\0\0\0IEND\xae\x42\x60\x82", 12};
  // The size test asks for 8 + 12 = 20 bytes, so the two matches cannot overlap.
  return bytes.size() >= kSignature.size() + kEnd.size() && bytes.starts_with(kSignature) && bytes.ends_with(kEnd);
}

}  // namespace

bool SaveScreenshotWhole(const fs::path& target, const RenderPng& render, Log& log) {
  std::error_code ec;
  const fs::file_status status = fs::status(target, ec);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    log.error("screenshot " + target.string() + ": it is not a regular file; name a file to write the picture to");
    return false;
  }
  // The folder must be there already: a mistyped path creates no folders (not even at the root).
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (!fs::is_directory(dir, ec)) {
    log.error("screenshot " + target.string() + ": the folder " + dir.string() +
              " does not exist; create it first or name a file in an existing folder");
    return false;
  }
  // mkstemp needs the six X's at the very end and overwrites them in place, hence a writable
  // string.
  std::string temp = (dir / ("." + target.filename().string() + std::string(kTempMarker) + "XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    log.error("screenshot " + target.string() + ": cannot write in " + dir.string() + " (" + std::strerror(errno) +
              ")");
    return false;
  }
  ::close(fd);
  // The picture is read into memory before the unlink, which comes ahead of both checks so that
  // neither failure return leaves the temporary file behind.
  std::string bytes;
  const bool rendered = render(temp);
  if (rendered) {
    std::ifstream in(temp, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ::unlink(temp.c_str());
  if (!rendered) {
    log.error("screenshot " + target.string() + ": the picture could not be rendered");
    return false;
  }
  if (!is_whole_png(bytes)) {
    log.error("screenshot " + target.string() + ": the picture could not be written whole (is the disk full?)");
    return false;
  }
  return WriteFileAtomic(target, bytes, log);
}

}  // namespace qv
