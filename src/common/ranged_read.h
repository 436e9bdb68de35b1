// Reading an integer key whose meaningful values are a range (the daily
// reward's day, the watch-ad track's index, the board and theme in use).
//
// The preference store outlives versions and can be edited by hand, so a
// stored value can be anything an int32 holds. Out of its range such a value
// would overflow on the next claim, close the watch-ad track for ever or name
// a missing picture. It counts as absent instead, as an unparsable date does:
// the reader gets the key's initial value, the key is stored back with it (so
// the line below is logged once, not on every frame), and the log names the
// key and the value found.
#pragma once

#include <cstdint>

#include "common/pref_keys.h"

namespace qv {

class Log;
class Preferences;

/// The value stored under `key`, or the key's initial value when the key is
/// missing or its value lies outside [key.min, key.max]. An out-of-range value
/// is replaced in the store by the initial value, with one log line.
std::int32_t ReadInRange(Preferences& prefs, Log& log, keys::IntKey key);

}  // namespace qv
