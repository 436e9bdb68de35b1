#include "record/player_data_json.h"

#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

namespace qv {

namespace {

using Json = nlohmann::ordered_json;

/// Reads one int32 member; false with `error` set when it is missing or unfit.
bool read_int(const Json& obj, const char* key, std::int32_t& out, std::string& error) {
  const auto it = obj.find(key);
  if (it == obj.end()) {
    error = std::string("member \"") + key + "\" is missing";
    return false;
  }
  if (!it->is_number_integer()) {
    error = std::string("member \"") + key + "\" is not an integer";
    return false;
  }
  // Signed and unsigned JSON integers both arrive here; compare without overflow.
  if (it->is_number_unsigned()) {
    const auto v = it->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
      error = std::string("member \"") + key + "\" is outside the 32-bit range";
      return false;
    }
    out = static_cast<std::int32_t>(v);
    return true;
  }
  const auto v = it->get<std::int64_t>();
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
    error = std::string("member \"") + key + "\" is outside the 32-bit range";
    return false;
  }
  out = static_cast<std::int32_t>(v);
  return true;
}

bool read_text(const Json& obj, const char* key, std::string& out, std::string& error) {
  const auto it = obj.find(key);
  if (it == obj.end()) {
    error = std::string("member \"") + key + "\" is missing";
    return false;
  }
  if (!it->is_string()) {
    error = std::string("member \"") + key + "\" is not a text";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

/// A record is one flat object; nothing the game writes nests deeper than 1.
/// Deeper nesting is refused before parsing so that no text can exhaust the stack.
constexpr int kMaxDepth = 32;

/// True when no array or object in `text` lies deeper than `kMaxDepth`; brackets
/// inside strings (escapes included) do not count.
bool depth_within_limit(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

}  // namespace

std::string SerializePlayerData(const PlayerData& d) {
  Json j;
  j["avatar"] = d.avatar;
  j["name"] = d.name;
  j["gender"] = d.gender;
  j["country"] = d.country;
  j["coins"] = d.coins;
  j["gems"] = d.gems;
  j["level"] = d.level;
  j["totalGames"] = d.totalGames;
  j["winGames"] = d.winGames;
  j["stairsUp"] = d.stairsUp;
  j["snakeBites"] = d.snakeBites;
  j["spinsAvailable"] = d.spinsAvailable;
  // Invalid UTF-8 in a typed name must not throw out of the save: replace it.
  return j.dump(4, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

PlayerDataParse ParsePlayerData(std::string_view text) {
  PlayerDataParse result;
  if (!depth_within_limit(text)) {
    result.error = "the JSON nests deeper than " + std::to_string(kMaxDepth) + " levels";
    return result;
  }
  const Json j = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) {
    result.error = "the text is not JSON";
    return result;
  }
  if (!j.is_object()) {
    result.error = "the JSON is not an object";
    return result;
  }
  PlayerData d;
  std::string& e = result.error;
  if (read_int(j, "avatar", d.avatar, e) && read_text(j, "name", d.name, e) && read_text(j, "gender", d.gender, e) &&
      read_text(j, "country", d.country, e) && read_int(j, "coins", d.coins, e) && read_int(j, "gems", d.gems, e) &&
      read_int(j, "level", d.level, e) && read_int(j, "totalGames", d.totalGames, e) &&
      read_int(j, "winGames", d.winGames, e) && read_int(j, "stairsUp", d.stairsUp, e) &&
      read_int(j, "snakeBites", d.snakeBites, e) && read_int(j, "spinsAvailable", d.spinsAvailable, e))
    result.data = d;
  return result;
}

}  // namespace qv
