/*
 * Builds platform services that keep their state in memory and touch neither disk nor network.
 * Preferences and files live in two separate maps, analytics events only raise a counter, and
 * reachability has a fixed answer. The factory moves each service into the overrides, whose owner
 * then holds the only copy, so the stored data goes when the services do.
 */
#include "app/in_memory_services.h"

#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/analytics.h"
#include "platform/preferences.h"
#include "platform/reachability.h"
#include "platform/storage.h"

namespace qv {

namespace {

/// Preferences in a map: every set "reaches storage" at once by definition.
class MemoryPreferences final : public Preferences {
 public:
  bool has_key(std::string_view key) override { return values_.find(key) != values_.end(); }
  std::int32_t get_int(std::string_view key, std::int32_t d) override { return get<std::int32_t>(key, d); }
  float get_float(std::string_view key, float d) override { return get<float>(key, d); }
  std::string get_string(std::string_view key, std::string_view d) override {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(d);
    const auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(d);
  }
  void set_int(std::string_view key, std::int32_t v) override { values_[std::string(key)] = v; }
  void set_float(std::string_view key, float v) override { values_[std::string(key)] = v; }
  void set_string(std::string_view key, std::string_view v) override { values_[std::string(key)] = std::string(v); }
  void delete_key(std::string_view key) override {
    // Found first, then erased by iterator, because erasing by string_view key needs C++23.
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
  }
  void flush() override {}

 private:
  // The stored type must match exactly, with no conversion: after set_float("k", 2), get_int("k",
  // 7) gives 7, though has_key("k") is true. A later set of another type replaces both value and
  // type.
  template <class T>
  T get(std::string_view key, T d) {
    auto it = values_.find(key);
    if (it == values_.end()) return d;
    const T* v = std::get_if<T>(&it->second);
    return v ? *v : d;
  }
  // std::less<> lets find take a string_view without building a string.
  std::map<std::string, std::variant<std::int32_t, float, std::string>, std::less<>> values_;
};

/// A data folder that exists only in memory.
class MemoryStorage final : public Storage {
 public:
  std::filesystem::path data_dir() const override { return "/quorvane-sim-memory"; }
  std::optional<std::string> read_file(const std::filesystem::path& path) override {
    // Keys are the path's text, not normalised: "a/b" and "a/./b" are two files.
    auto it = files_.find(path.string());
    if (it == files_.end()) return std::nullopt;
    return it->second;
  }
  bool write_file_atomic(const std::filesystem::path& path, std::string_view text) override {
    files_[path.string()] = std::string(text);
    // Writing has no failure case here, so a run on this storage does not exercise a caller's
    // handling of one.
    return true;
  }
  FileProbe probe(const std::filesystem::path& path) override {
    // Only written files are Present; a folder is Missing even when files were written under it.
    return {files_.count(path.string()) > 0 ? FileState::Present : FileState::Missing, {}};
  }

 private:
  std::map<std::string, std::string> files_;
};

class CountingAnalytics final : public Analytics {
 public:
  void log_event(std::string_view) override { ++count_; }

 private:
  long count_ = 0;
};

class AlwaysOnline final : public Reachability {
 public:
  bool is_reachable() override { return true; }
};

}  // namespace

// Fields not set here, such as rooms and audio, stay null, which leaves those services to the App.
PlatformOverrides InMemoryServices(LogLevel min_log_level) {
  PlatformOverrides o;
  o.log = std::make_unique<StderrLog>(min_log_level);
  o.prefs = std::make_unique<MemoryPreferences>();
  o.storage = std::make_unique<MemoryStorage>();
  o.analytics = std::make_unique<CountingAnalytics>();
  o.reachability = std::make_unique<AlwaysOnline>();
  return o;
}

}  // namespace qv
