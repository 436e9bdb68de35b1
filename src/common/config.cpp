/*
 * Checks settings against one table of keys, types and defaults, and applies those that pass to a
 * Config. load_file hands its text to load_text, which cuts it into lines; set_line splits a line
 * at the equals sign, and set looks up the key, checks the value and only then writes the typed
 * field and the values map. The getters read that map, so a tunable without a typed field is still
 * reachable. A later setting of the same key replaces the earlier one, so the order of the calls
 * decides which wins.
 */
#include "common/config.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "common/text_trim.h"
#include "engine/assert.h"
#include "platform/log.h"

namespace qv {

namespace {

using T = SettingType;

// Every key the game reads, with the default it uses when the key is not set.
// The typed fields of Config and the subsystems' `get_*` calls use the same
// defaults; a test compares the typed fields with this table.
constexpr SettingSpec kSettings[] = {
    {"app_version", T::Text, "1.0.0"},
    {"app_identifier", T::Text, "com.quorvane.game"},
    {"save_file_name", T::Text, "playerData.json"},
    {"leaderboard_id", T::Text, "quorvane_coins"},
    {"store_page_prefix", T::Text, "market://details?id="},
    {"support_mail", T::Text, "support@quorvane.invalid"},
    {"ad_unit_id", T::Text, "quorvane-rewarded-house"},
    {"ad_test_unit_id", T::Text, "quorvane-rewarded-test"},
    {"ads_test_mode", T::Flag, "0"},
    {"server_address", T::Text, "ws://127.0.0.1:7641"},
    {"render_driver", T::Text, "auto"},
    {"initial_avatar", T::Int, "0"},
    {"initial_name_prefix", T::Text, "Player"},
    {"initial_gender", T::Text, "NotSpecified"},
    {"initial_coins", T::Int, "5000"},
    {"initial_gems", T::Int, "50"},
    {"initial_level", T::Int, "1"},
    {"initial_spins", T::Int, "1"},
    // economy/reward_manager.cpp: the watch-ad reward track and its wait.
    {"reward.track1", T::Reward, "coins:100"},
    {"reward.track2", T::Reward, "gems:10"},
    {"reward.track3", T::Reward, "coins:200"},
    {"reward.track4", T::Reward, "gems:20"},
    {"reward.track5", T::Reward, "coins:300"},
    {"reward.track6", T::Reward, "gems:50"},
    {"reward.wait_minutes", T::Double, "30"},
    // economy/shop.cpp: gem prices of the boards the shop leaves open.
    {"shop.board6_price", T::Int, "3500"},
    {"shop.board7_price", T::Int, "4000"},
    {"shop.board8_price", T::Int, "4500"},
    {"shop.board9_price", T::Int, "5000"},
    // services/ads_manager.cpp and services/house_ads.cpp: rewarded ads.
    {"ads.network", T::Text, "house"},
    {"ads.meminfo_path", T::Text, "/proc/meminfo"},
    {"ads.no_initialization_below_mb", T::Int, "350"},
    {"ads.no_rewarded_below_mb", T::Int, "350"},
    {"ads.house.fill_percent", T::Int, "100"},
    {"ads.house.load_latency_s", T::Double, "1.5"},
    {"ads.house.length_s", T::Double, "5"},
    {"ads.house.show_fail_percent", T::Int, "0"},
    {"ads.house.init_ok", T::Int, "1"},
    // services/gdpr_manager.cpp: the consent request's test device.
    {"consent.test_device_hashed_id", T::Text, "quorvane-desktop-test-device"},
    // app/app.cpp: the desktop review service's days between two rating prompts.
    {"review.interval_days", T::Int, "30"},
    // app/app.cpp: matches the player finishes before each rating prompt of the desktop review service.
    {"review.matches_before_prompt", T::Int, "3"},
};

// from_chars skips no spaces and takes no leading plus, so " 5" and "+5" are refused, as are an
// empty value and one beyond 32 bits.
std::optional<std::int32_t> to_int(std::string_view s) {
  std::int32_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The end pointer must reach the end of the text; otherwise "30x" would pass as 30.
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<double> to_double(std::string_view s) {
  // strtod, as the subsystems have always read decimals (it takes "1.5", "2", "1e3").
  const std::string text(s);
  // For empty text strtod leaves end at the start, which is also the end, so the check below would
  // accept it as 0.
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return v;
}

// Both spellings become one digit because set compares the stored text with "1" only. The match is
// case-sensitive, so "True" is refused. The views returned point at literals and outlive the
// argument.
std::optional<std::string_view> to_flag(std::string_view s) {
  if (s == "1" || s == "true") return "1";
  if (s == "0" || s == "false") return "0";
  return std::nullopt;
}

/// The value as it is stored, or nullopt when it is not of the type.
std::optional<std::string> normalise(SettingType type, std::string_view value) {
  // Numbers and rewards are parsed here only as a check and stored as written; the readers parse
  // them again. Only a flag changes its text.
  switch (type) {
    case T::Text:
      return std::string(value);
    case T::Int:
      if (!to_int(value)) return std::nullopt;
      return std::string(value);
    case T::Double:
      if (!to_double(value)) return std::nullopt;
      return std::string(value);
    case T::Flag:
      if (auto f = to_flag(value)) return std::string(*f);
      return std::nullopt;
    case T::Reward:
      if (!parse_reward_setting(value)) return std::nullopt;
      return std::string(value);
  }
  return std::nullopt;
}

// The wording completes the "is not ..." sentence of SettingProblem::message.
const char* form_of(SettingType type) {
  switch (type) {
    case T::Text:
      return "text";
    case T::Int:
      return "a whole number";
    case T::Double:
      return "a number";
    case T::Flag:
      return "0, 1, false or true";
    case T::Reward:
      return "coins:N or gems:N with N > 0";
  }
  return "?";
}

}  // namespace

std::span<const SettingSpec> known_settings() { return kSettings; }

// The row returned lies in a constant table, so the pointer stays valid for the whole run.
const SettingSpec* find_setting(std::string_view key) {
  for (const SettingSpec& s : kSettings)
    if (s.key == key) return &s;
  return nullptr;
}

std::optional<RewardSetting> parse_reward_setting(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view kind = text.substr(0, colon);
  if (kind != "coins" && kind != "gems") return std::nullopt;
  // Only the first colon splits, so "coins:1:2" fails here on "1:2". "gems:10" gives gems = true
  // and amount 10, while "coins:0" is refused by the next check.
  const auto amount = to_int(text.substr(colon + 1));
  if (!amount || *amount <= 0) return std::nullopt;
  return RewardSetting{.gems = kind == "gems", .amount = *amount};
}

std::string SettingProblem::message() const {
  switch (kind) {
    case Kind::NotKeyValue:
      // For this kind the key is empty and value holds the whole line.
      return "\"" + value + "\" is not key=value";
    case Kind::UnknownKey:
      return "unknown setting " + key + " = \"" + value + "\" (the known keys are listed in quorvane.conf)";
    case Kind::BadValue: {
      const SettingSpec* spec = find_setting(key);
      return "setting " + key + " = \"" + value + "\" is not " + form_of(spec ? spec->type : T::Text);
    }
  }
  return {};
}

std::optional<SettingProblem> Config::set(std::string_view key_in, std::string_view value_in) {
  const std::string_view key = trim(key_in);
  const std::string_view value = trim(value_in);
  const SettingSpec* spec = find_setting(key);
  if (spec == nullptr)
    return SettingProblem{
        .kind = SettingProblem::Kind::UnknownKey, .key = std::string(key), .value = std::string(value)};
  // Checking comes before any write, so a refused value leaves both the typed field and the map as
  // they were.
  std::optional<std::string> stored = normalise(spec->type, value);
  if (!stored)
    return SettingProblem{.kind = SettingProblem::Kind::BadValue, .key = std::string(key), .value = std::string(value)};

  // The to_int dereferences below rely on normalise having parsed the value, which holds only
  // while those keys have type Int in the table. A key with no branch here, such as
  // "reward.track1", goes into the map alone.
  const std::string& v = *stored;
  if (key == "app_version")
    app_version = v;
  else if (key == "app_identifier")
    app_identifier = v;
  else if (key == "save_file_name")
    save_file_name = v;
  else if (key == "leaderboard_id")
    leaderboard_id = v;
  else if (key == "store_page_prefix")
    store_page_prefix = v;
  else if (key == "support_mail")
    support_mail = v;
  else if (key == "ad_unit_id")
    ad_unit_id = v;
  else if (key == "ad_test_unit_id")
    ad_test_unit_id = v;
  else if (key == "ads_test_mode")
    ads_test_mode = v == "1";
  else if (key == "server_address")
    server_address = v;
  else if (key == "initial_avatar")
    initial_avatar = *to_int(v);
  else if (key == "initial_name_prefix")
    initial_name_prefix = v;
  else if (key == "initial_gender")
    initial_gender = v;
  else if (key == "initial_coins")
    initial_coins = *to_int(v);
  else if (key == "initial_gems")
    initial_gems = *to_int(v);
  else if (key == "initial_level")
    initial_level = *to_int(v);
  else if (key == "initial_spins")
    initial_spins = *to_int(v);
  values[std::string(key)] = v;
  return std::nullopt;
}

std::optional<SettingProblem> Config::set_line(std::string_view line) {
  const auto eq = line.find('=');
  if (eq == std::string_view::npos || trim(line.substr(0, eq)).empty())
    return SettingProblem{.kind = SettingProblem::Kind::NotKeyValue, .key = {}, .value = std::string(line)};
  return set(line.substr(0, eq), line.substr(eq + 1));
}

void Config::load_file(const std::filesystem::path& path, Log& log) {
  std::error_code ec;
  // The error_code overload does not throw; a path that cannot be examined counts as missing.
  if (!std::filesystem::exists(path, ec)) return;  // no file: the defaults stand
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  // The test is on the input stream, not on text: an empty file sets the fail bit of text only, so
  // it still loads, as zero lines.
  if (!in || in.bad()) {
    log.warn("settings file " + path.string() + " cannot be read; using the defaults");
    return;
  }
  load_text(text.str(), path.string(), log);
}

void Config::load_text(std::string_view text, std::string_view origin, Log& log) {
  int number = 0;
  for (std::size_t start = 0; start < text.size();) {
    // Without a final newline find gives npos, and min turns that into the text's size. For
    // "a=1\nb=2" the lines are [0,3) and [4,7); start then becomes 8 and the loop ends.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view l = trim(text.substr(start, end - start));
    start = end + 1;
    // Counted before blank lines and '#' comments are skipped, so the logged number matches the
    // file.
    ++number;
    if (l.empty() || l.front() == '#') continue;
    const std::optional<SettingProblem> problem = set_line(l);
    if (!problem) continue;
    std::string line = std::string(origin) + ":" + std::to_string(number) + ": " + problem->message();
    // A line that is not key=value has an empty key, finds no row and is reported as ignored.
    if (const SettingSpec* spec = find_setting(problem->key))
      line += "; using the default \"" + std::string(spec->default_value) + "\"";
    else
      line += "; line ignored";
    log.warn(line);
  }
}

// The fallbacks the subsystems pass are the table's defaults; a read of a key
// that is not in the table would make that key impossible to set.
std::string Config::get_string(std::string_view key, std::string_view fallback) const {
  QV_ASSERT(find_setting(key) != nullptr, "every key the game reads must be in kSettings");
  auto it = values.find(key);
  return it == values.end() ? std::string(fallback) : it->second;
}

std::int32_t Config::get_int(std::string_view key, std::int32_t fallback) const {
  // Fails when the caller's fallback and the table drift apart, and also when the row's default is
  // not a whole number, since an empty optional equals no integer.
  QV_ASSERT(find_setting(key) != nullptr && to_int(find_setting(key)->default_value) == fallback,
            "the default passed must be the table's");
  auto it = values.find(key);
  if (it == values.end()) return fallback;
  return to_int(it->second).value_or(fallback);
}

double Config::get_double(std::string_view key, double fallback) const {
  // Exact comparison works for defaults such as 1.5, because the literal and the parsed text give
  // the same double.
  QV_ASSERT(find_setting(key) != nullptr && to_double(find_setting(key)->default_value) == fallback,
            "the default passed must be the table's");
  auto it = values.find(key);
  if (it == values.end()) return fallback;
  return to_double(it->second).value_or(fallback);
}

// Running the settings through set_line applies the same rules as a real Config. The loop goes on
// after a problem, so one call reports them all.
std::vector<SettingProblem> check_settings(std::span<const std::string> settings) {
  Config scratch;
  std::vector<SettingProblem> problems;
  for (const std::string& s : settings)
    if (auto p = scratch.set_line(s)) problems.push_back(std::move(*p));
  return problems;
}

}  // namespace qv
