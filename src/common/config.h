// Build settings: identifiers, addresses and tunables that are configuration,
// not logic. Read from "quorvane.conf" in the resources folder (key = value
// lines, '#' comments), then overridden from the command line (--set key=value).
//
// Every key the game reads is in one table (config.cpp, `known_settings()`) with
// its type and default, the subsystems' own tunables included, so a misspelt key
// or a value of the wrong form is caught where it is written: the command line
// refuses it, the settings file logs it and keeps the default. A subsystem that
// reads a new key adds a row there.
//
// The common ones are also typed fields; a subsystem reads its own from
// `values` with `get_*` and the same default as the table's row.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class Log;

/// The form a setting's value must have.
enum class SettingType {
  Text,    ///< anything, spaces trimmed
  Int,     ///< a whole number in 32 bits
  Double,  ///< a decimal number
  Flag,    ///< 0, 1, false or true (stored as 0 or 1)
  Reward,  ///< "coins:N" or "gems:N" with N > 0
};

/// One row of the table of known settings.
struct SettingSpec {
  std::string_view key;
  SettingType type = SettingType::Text;
  std::string_view default_value;  ///< as it would be written in the file
};

/// Why a setting was not applied.
struct SettingProblem {
  enum class Kind { NotKeyValue, UnknownKey, BadValue };
  Kind kind = Kind::UnknownKey;
  std::string key;
  std::string value;
  /// One line naming the key and the value and what is wrong, e.g.
  /// `initial_coins = "lots" is not a whole number`.
  std::string message() const;
};

/// Every setting the game reads, in the order of the shipped file.
std::span<const SettingSpec> known_settings();
/// The row of `key`, or nullptr for a key the game does not read.
const SettingSpec* find_setting(std::string_view key);

/// A value of a `Reward` setting.
struct RewardSetting {
  bool gems = false;        ///< coins otherwise
  std::int32_t amount = 0;  ///< positive
};
/// "coins:N" / "gems:N" with 0 < N < 2^31; nullopt for anything else.
std::optional<RewardSetting> parse_reward_setting(std::string_view text);

struct Config {
  std::string app_version = "1.0.0";
  std::string app_identifier = "com.quorvane.game";
  std::string save_file_name = "playerData.json";  ///< the player record's file in the data folder
  std::string leaderboard_id = "quorvane_coins";
  std::string store_page_prefix = "market://details?id=";  ///< ends in the query key; the app id follows
  std::string support_mail = "support@quorvane.invalid";
  std::string ad_unit_id = "quorvane-rewarded-house";
  std::string ad_test_unit_id = "quorvane-rewarded-test";
  bool ads_test_mode = false;
  std::string server_address = "ws://127.0.0.1:7641";

  // The record of a new player.
  std::int32_t initial_avatar = 0;
  std::string initial_name_prefix = "Player";  ///< followed by four random digits
  std::string initial_gender = "NotSpecified";
  std::int32_t initial_coins = 5000;
  std::int32_t initial_gems = 50;
  std::int32_t initial_level = 1;
  std::int32_t initial_spins = 1;

  /// Every key = value applied, including the typed ones above. Only known keys
  /// with values of their type get here.
  std::map<std::string, std::string, std::less<>> values;

  /// Applies one setting (typed field and `values`); nullopt when applied, else
  /// the problem, and nothing changes.
  std::optional<SettingProblem> set(std::string_view key, std::string_view value);
  /// Applies one "key=value" as the command line gives it.
  std::optional<SettingProblem> set_line(std::string_view key_equals_value);
  /// Reads a settings file; a missing file is fine (defaults). A line that is not
  /// "key = value", an unknown key or a bad value is logged with the default kept.
  void load_file(const std::filesystem::path& path, Log& log);
  /// The same for the file's text; `origin` names it in the log lines.
  void load_text(std::string_view text, std::string_view origin, Log& log);

  /// The value set for `key`, else `fallback` (which should be the table's default).
  std::string get_string(std::string_view key, std::string_view fallback) const;
  std::int32_t get_int(std::string_view key, std::int32_t fallback) const;
  double get_double(std::string_view key, double fallback) const;
};

/// Applies each "key=value" of `settings` to a scratch Config and returns the
/// problems, in order; empty when all would apply (for a command line to check
/// before it starts anything).
std::vector<SettingProblem> check_settings(std::span<const std::string> settings);

}  // namespace qv
