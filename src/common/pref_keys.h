// The catalogue of every preference-store key the game uses: its exact name,
// its type and its initial value (the value stored when a component creates a
// missing key, or the default a reader passes when the key has no creation
// rule). Every subsystem takes its keys from here so that all agree on names
// and types; the keys are case-sensitive literals shared with saved stores.
//
//   prefs.get_float(keys::kMusic)                 // a key converts to its name
//   keys::CreateIfMissing(prefs, keys::kMusic);   // stores 0.5 when absent
//   prefs.get_string(keys::Board(3))              // "Board3"
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/preferences.h"

namespace qv::keys {

enum class PrefType { Int, Float, Text };

/// An integer key, its initial value and the range of its meaningful values
/// (the whole int32 range unless the key names one; see ReadInRange).
struct IntKey {
  std::string_view name;
  std::int32_t initial = 0;
  std::int32_t min = INT32_MIN;
  std::int32_t max = INT32_MAX;
  constexpr operator std::string_view() const { return name; }
  constexpr bool in_range(std::int32_t v) const { return v >= min && v <= max; }
};
/// A float key and its initial value.
struct FloatKey {
  std::string_view name;
  float initial = 0.0f;
  constexpr operator std::string_view() const { return name; }
};
/// A text key and its initial value.
struct TextKey {
  std::string_view name;
  std::string_view initial;
  constexpr operator std::string_view() const { return name; }
};

// --- fixed keys -----------------------------------------------------------------
inline constexpr FloatKey kMusic{"Music", 0.5f};  ///< music volume 0..1; created by the audio manager
inline constexpr FloatKey kSfx{"Sfx", 1.0f};      ///< effect volume 0..1; created by the audio manager
/// Local start of the running timed spin period, round-trip form "o"; absent while none runs.
inline constexpr TextKey kSpinTimer{"SpinTimer", ""};
inline constexpr IntKey kBet{"Bet", 1};                      ///< bet level 1..6; created by the menu
inline constexpr TextKey kOppName{"oppname", ""};            ///< the computer opponent's display name
inline constexpr IntKey kOppPic{"opppic", 0};                ///< the computer opponent's avatar index
inline constexpr IntKey kGame{"Game", 1};                    ///< room events act only while it holds 1
inline constexpr IntKey kAI{"AI", 1};                        ///< 1: the tic-tac-toe opponent is the computer
inline constexpr IntKey kWhoStarts{"whoStarts", 0};          ///< 0 or 1: who opens the next tic-tac-toe game
inline constexpr IntKey kCurrentDay{"currentDay", 0, 0, 7};  ///< next daily reward day 0..7; created by its panel
inline constexpr IntKey kClaimedno{"Claimedno", 0};          ///< days claimed this week
/// Universal time of the last daily claim, general date-time form; readers default to the smallest date.
inline constexpr TextKey kLastClaimTime{"lastClaimTime", ""};
inline constexpr IntKey kCurrentRewardIndex{"CurrentRewardIndex", 0, 0, 6};  ///< watch-ad rewards taken 0..6
/// Local time the sixth track reward was taken; readers default to now; "" when the track restarts.
inline constexpr TextKey kRewardsCompletionDateTime{"RewardsCompletionDateTime", ""};
inline constexpr IntKey kSeasonMission{"SeasonMission", -1};  ///< mission in progress; -1 before the season
/// Start of the season, general date-time form; created with the current local time by the season panel.
inline constexpr TextKey kStartTime{"StartTime", ""};
inline constexpr IntKey kCurrentBoard{"Current_Board", 0, 0, 9};  ///< 0 default board, 1..9 a bought one
inline constexpr IntKey kCurrentTheme{"Current_Theme", 0, 0, 8};  ///< 0 default theme, 1..8 a bought one
/// The player's own rolls on this device, DiceTally's one-line form; absent before the first roll.
inline constexpr TextKey kDiceTally{"DiceTally", ""};
inline constexpr IntKey kOddsBar{"OddsBar", 0, 0, 1};  ///< 1: the match screens show yellow's chance to win
/// The replay slot the next finished or left match is written to ("replay-07.txt"), 0..19.
inline constexpr IntKey kReplayNext{"ReplayNext", 0, 0, 19};

// --- stem keys ------------------------------------------------------------------
inline constexpr std::string_view kLock = "lock";
inline constexpr std::string_view kUnlock = "unlock";
inline constexpr std::string_view kCompleted = "Completed";
inline constexpr int kBoardKeyFirst = 1, kBoardKeyLast = 9;       ///< "Board1".."Board9", initial "lock"
inline constexpr int kThemeKeyFirst = 1, kThemeKeyLast = 8;       ///< "Theme1".."Theme8", initial "lock"
inline constexpr int kMissionKeyFirst = 0, kMissionKeyLast = 24;  ///< "Mission0".."Mission24", no initial

inline std::string Board(int n) { return "Board" + std::to_string(n); }
inline std::string Theme(int n) { return "Theme" + std::to_string(n); }
inline std::string Mission(int n) { return "Mission" + std::to_string(n); }

// --- season counters: key, the mission whose progress it counts -------------------
struct SeasonCounter {
  std::string_view key;
  std::int32_t mission;
};
/// Each counter is an integer created 0 by the code that counts it.
inline constexpr std::array<SeasonCounter, 24> kSeasonCounters{{
    {"A", 0},  {"B", 1},  {"C", 2},  {"D", 3},  {"E", 4},  {"F", 5},  {"G", 6},  {"H", 7},
    {"I", 8},  {"J", 9},  {"K", 10}, {"L", 11}, {"M", 12}, {"N", 13}, {"O", 14}, {"P", 15},
    {"Q", 16}, {"R", 17}, {"S", 18}, {"T", 19}, {"U", 20}, {"V", 21}, {"W", 22}, {"X", 23},
}};

/// The whole fixed table, for checks that names are unique and types consistent.
struct KeyInfo {
  std::string_view name;
  PrefType type;
};
inline constexpr std::array<KeyInfo, 21> kFixedKeys{{
    {kMusic.name, PrefType::Float},
    {kSfx.name, PrefType::Float},
    {kSpinTimer.name, PrefType::Text},
    {kBet.name, PrefType::Int},
    {kOppName.name, PrefType::Text},
    {kOppPic.name, PrefType::Int},
    {kGame.name, PrefType::Int},
    {kAI.name, PrefType::Int},
    {kWhoStarts.name, PrefType::Int},
    {kCurrentDay.name, PrefType::Int},
    {kClaimedno.name, PrefType::Int},
    {kLastClaimTime.name, PrefType::Text},
    {kCurrentRewardIndex.name, PrefType::Int},
    {kRewardsCompletionDateTime.name, PrefType::Text},
    {kSeasonMission.name, PrefType::Int},
    {kStartTime.name, PrefType::Text},
    {kCurrentBoard.name, PrefType::Int},
    {kCurrentTheme.name, PrefType::Int},
    {kDiceTally.name, PrefType::Text},
    {kOddsBar.name, PrefType::Int},
    {kReplayNext.name, PrefType::Int},
}};

// --- the creation rule: test for the key, store the initial value if missing ----
inline void CreateIfMissing(Preferences& prefs, IntKey key) {
  if (!prefs.has_key(key.name)) prefs.set_int(key.name, key.initial);
}
inline void CreateIfMissing(Preferences& prefs, FloatKey key) {
  if (!prefs.has_key(key.name)) prefs.set_float(key.name, key.initial);
}
inline void CreateIfMissing(Preferences& prefs, TextKey key) {
  if (!prefs.has_key(key.name)) prefs.set_string(key.name, key.initial);
}

}  // namespace qv::keys
