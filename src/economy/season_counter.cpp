/*
 * Counts one match event toward the current season mission and moves the pointer at the target:
 * the third count of "A" stores 1.
 */
#include "economy/season_counter.h"

#include "platform/preferences.h"

namespace qv {

void BumpSeasonCounter(Preferences& prefs, std::string_view key, int mission, int target, int next) {
  if (!prefs.has_key(key)) prefs.set_int(key, 0);
  if (prefs.get_int("SeasonMission", 0) != mission) return;  // counts of another mission are lost
  const int count = prefs.get_int(key, 0) + 1;
  prefs.set_int(key, count);
  if (count == target) prefs.set_int("SeasonMission", next);
}

}  // namespace qv
