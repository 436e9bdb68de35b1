#include "common/config.h"

#include <charconv>

#include "common/text_trim.h"
#include <fstream>

#include "platform/log.h"

namespace qv {

namespace {
std::optional<std::int32_t> to_int(std::string_view s) {
  std::int32_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}
}  // namespace

bool Config::set(std::string_view key_in, std::string_view value_in) {
  const std::string_view key = trim(key_in);
  const std::string_view value = trim(value_in);
  if (key.empty()) return false;
  values[std::string(key)] = std::string(value);
  auto str = [&](std::string& field) { field = std::string(value); return true; };
  auto num = [&](std::int32_t& field) {
    if (auto v = to_int(value)) {
      field = *v;
      return true;
    }
    return false;
  };
  if (key == "app_version") return str(app_version);
  if (key == "app_identifier") return str(app_identifier);
  if (key == "save_file_name") return str(save_file_name);
  if (key == "leaderboard_id") return str(leaderboard_id);
  if (key == "store_page_prefix") return str(store_page_prefix);
  if (key == "support_mail") return str(support_mail);
  if (key == "ad_unit_id") return str(ad_unit_id);
  if (key == "ad_test_unit_id") return str(ad_test_unit_id);
  if (key == "ads_test_mode") {
    ads_test_mode = value == "1" || value == "true";
    return true;
  }
  if (key == "server_address") return str(server_address);
  if (key == "initial_avatar") return num(initial_avatar);
  if (key == "initial_name_prefix") return str(initial_name_prefix);
  if (key == "initial_gender") return str(initial_gender);
  if (key == "initial_coins") return num(initial_coins);
  if (key == "initial_gems") return num(initial_gems);
  if (key == "initial_level") return num(initial_level);
  if (key == "initial_spins") return num(initial_spins);
  return true;
}

void Config::load_file(const std::filesystem::path& path, Log& log) {
  std::ifstream in(path);
  if (!in) return;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string_view l = trim(line);
    if (l.empty() || l.front() == '#') continue;
    const auto eq = l.find('=');
    if (eq == std::string_view::npos || !set(l.substr(0, eq), l.substr(eq + 1)))
      log.warn(path.string() + ":" + std::to_string(number) + ": ignored setting line (expected key = value)");
  }
}

std::string Config::get_string(std::string_view key, std::string_view fallback) const {
  auto it = values.find(key);
  return it == values.end() ? std::string(fallback) : it->second;
}

std::int32_t Config::get_int(std::string_view key, std::int32_t fallback) const {
  auto it = values.find(key);
  if (it == values.end()) return fallback;
  return to_int(it->second).value_or(fallback);
}

double Config::get_double(std::string_view key, double fallback) const {
  auto it = values.find(key);
  if (it == values.end()) return fallback;
  try {
    std::size_t used = 0;
    const double v = std::stod(it->second, &used);
    return used == it->second.size() ? v : fallback;
  } catch (...) {
    return fallback;
  }
}

}  // namespace qv
