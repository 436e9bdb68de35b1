// The preference store: the device's persistent key-value store of int32, float
// and text values under text keys.
//
// Rules the game relies on: a key holds one type at a time (setting it with
// another type replaces value and type); reading a missing key, or a key of
// another type, gives the caller's default (0, 0.0 or "" unless given); every
// set reaches storage at once; `flush` makes sure it is on disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

class Preferences {
 public:
  virtual ~Preferences() = default;

  virtual bool has_key(std::string_view key) = 0;
  virtual std::int32_t get_int(std::string_view key, std::int32_t default_value = 0) = 0;
  virtual float get_float(std::string_view key, float default_value = 0.0f) = 0;
  virtual std::string get_string(std::string_view key, std::string_view default_value = "") = 0;

  virtual void set_int(std::string_view key, std::int32_t value) = 0;
  virtual void set_float(std::string_view key, float value) = 0;
  virtual void set_string(std::string_view key, std::string_view value) = 0;

  virtual void delete_key(std::string_view key) = 0;
  /// Forces everything written so far onto the disk.
  virtual void flush() = 0;
  /// Writes what a store that was busy still holds, when it can do so without
  /// waiting; the frame loop calls it once a frame. Nothing to do for most stores.
  virtual void retry_pending() {}
};

}  // namespace qv
