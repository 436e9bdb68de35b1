/*
 * Reads a ranged integer preference, repairing the stored value when it is out of range.
 */
#include "common/ranged_read.h"

#include <string>

#include "platform/log.h"
#include "platform/preferences.h"

namespace qv {

std::int32_t ReadInRange(Preferences& prefs, Log& log, keys::IntKey key) {
  // An absent key stays absent: nothing is stored or logged.
  if (!prefs.has_key(key.name)) return key.initial;
  const std::int32_t v = prefs.get_int(key.name, key.initial);
  // Both bounds are inclusive: for `kCurrentDay`, 7 is returned and 8 becomes 0.
  if (key.in_range(v)) return v;
  log.warn("the stored \"" + std::string(key.name) + "\" = " + std::to_string(v) + " is outside " +
           std::to_string(key.min) + ".." + std::to_string(key.max) + "; treating it as missing (" +
           std::to_string(key.initial) + ")");
  prefs.set_int(key.name, key.initial);
  return key.initial;
}

}  // namespace qv
