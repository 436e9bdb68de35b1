// The save-file loader on any bytes: it refuses or reads, never crashes, and a
// record it reads survives a save and a reload unchanged, byte for byte the second time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "record/player_data_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const qv::PlayerDataParse first = qv::ParsePlayerData(text);
  if (!first.data) {
    if (first.error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  const std::string saved = qv::SerializePlayerData(*first.data);
  const qv::PlayerDataParse again = qv::ParsePlayerData(saved);
  if (!again.data) std::abort();  // what the game writes it must read back
  // Invalid UTF-8 in a name is replaced on the first save, so compare from there on.
  const std::string resaved = qv::SerializePlayerData(*again.data);
  if (resaved != saved) std::abort();
  qv::PlayerData a = *first.data;
  qv::PlayerData b = *again.data;
  a.name = b.name = a.gender = b.gender = a.country = b.country = "";
  if (!(a == b)) std::abort();  // every number comes back as it was
  return 0;
}
