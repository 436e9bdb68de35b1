/*
 * Gives the game one random id that survives restarts by reading it from a file in the data
 * folder, or by making one and writing it there. A file that cannot be read, or does not hold an
 * id, leads to a new one.
 */
#include "platform/desktop/device_id.h"

#include <cctype>
#include <random>

#include "platform/log.h"
#include "platform/storage.h"

namespace qv {

namespace {
constexpr const char* kFileName = "device_id";
constexpr std::size_t kHexDigits = 32;

bool looks_like_an_id(const std::string& text) {
  if (text.size() != kHexDigits) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string fresh_id() {
  std::random_device device;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  id.reserve(kHexDigits);
  while (id.size() < kHexDigits) {
    const unsigned word = device();
    // Each 32-bit word yields eight digits, lowest four bits first, so 0x1234abcd gives "dcba4321"
    // and four words fill the id.
    for (int nibble = 0; nibble < 8 && id.size() < kHexDigits; ++nibble)
      id.push_back(kHex[(word >> (4 * nibble)) & 15]);
  }
  return id;
}
}  // namespace

std::string LoadOrCreateDeviceId(Storage& storage, Log& log) {
  const auto path = storage.data_dir() / kFileName;
  if (storage.exists(path)) {
    if (auto text = storage.read_file(path)) {
      // The stored text ends in a newline, which would make 33 characters and fail the length
      // test.
      std::string id = *text;
      while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
      if (looks_like_an_id(id)) return id;
      log.warn("device id: " + path.string() + " does not hold an id; making a new one");
    }
  }
  std::string id = fresh_id();
  if (!storage.write_file_atomic(path, id + "\n"))
    log.warn("device id: cannot keep it in " + path.string() + "; the rooms will not know this device after a restart");
  return id;
}

}  // namespace qv
