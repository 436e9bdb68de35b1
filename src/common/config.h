// Build settings: identifiers, addresses and tunables that are configuration,
// not logic. Read from "quorvane.conf" in the resources folder (key = value
// lines, '#' comments), then overridden from the command line (--set key=value).
//
// The common ones are typed fields; a subsystem's own tunables are read from
// `values` with a default, so adding one needs no change here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

class Log;

struct Config {
  std::string app_version = "1.0.0";
  std::string app_identifier = "com.quorvane.game";
  std::string save_file_name = "playerData.json";       ///< the player record's file in the data folder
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

  /// Every key = value read, including the typed ones above.
  std::map<std::string, std::string, std::less<>> values;

  /// Applies one "key=value" (typed fields and `values`); false for a malformed line.
  bool set(std::string_view key, std::string_view value);
  /// Reads a settings file; missing file is fine (defaults), bad lines are logged.
  void load_file(const std::filesystem::path& path, Log& log);

  std::string get_string(std::string_view key, std::string_view fallback) const;
  std::int32_t get_int(std::string_view key, std::int32_t fallback) const;
  double get_double(std::string_view key, double fallback) const;
};

}  // namespace qv
