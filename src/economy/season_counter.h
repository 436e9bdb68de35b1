// The one rule by which the matches feed the season track: each counting event
// of a match (a start, a win, a ladder climb) bumps one season counter, and a
// counter that reaches its target moves the mission pointer on.
//
// Every mode calls this with its own (key, mission, target, next) from its
// table; only the counter of the mission that is current counts.
#pragma once

#include <string_view>

namespace qv {

class Preferences;

/// One row of the season counter table: counter key, its mission, target and next pointer.
struct SeasonCounter {
  std::string_view key;
  int mission = 0;
  int target = 0;
  int next = 0;
};

/// If `key` is missing stores 0 under it; then, only if "SeasonMission" equals
/// `mission`, adds 1 to `key` and, if it now equals `target` exactly, stores
/// `next` under "SeasonMission". A missing "SeasonMission" reads as 0.
void BumpSeasonCounter(Preferences& prefs, std::string_view key, int mission, int target, int next);

/// The same for one table row.
inline void BumpSeasonCounter(Preferences& prefs, const SeasonCounter& c) {
  BumpSeasonCounter(prefs, c.key, c.mission, c.target, c.next);
}

}  // namespace qv
