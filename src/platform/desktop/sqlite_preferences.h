// The preference store on SQLite: one file in the data folder, one row per key.
//
// Each row holds the key, its type ("int", "float" or "string") and its value, so a
// value read with another type's getter is never reinterpreted: the reader gets its
// default and one log line per key tells the developer. Every set is its own
// committed transaction (the WAL journal keeps that cheap); `flush` checkpoints the
// journal into the main file.
//
// The player's file is never put at risk: a file that is not an SQLite database,
// cannot be read, or fails SQLite's own check is left exactly as it is, one log
// line names it and says to move it away, and the store runs in memory for this
// run so the game still starts. All SQL is fixed text with bound parameters.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/log.h"
#include "platform/preferences.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qv {

/// The file name of the store inside the data folder.
inline constexpr std::string_view kPreferencesFileName = "prefs.sqlite3";

class SqlitePreferences final : public Preferences {
 public:
  /// Opens or creates the store at `file`; falls back to memory as described above.
  /// `log` must outlive the store.
  static std::unique_ptr<SqlitePreferences> open(const std::filesystem::path& file, Log& log);
  /// A store that lives in memory only (no data folder, tests).
  static std::unique_ptr<SqlitePreferences> open_in_memory(Log& log);

  ~SqlitePreferences() override;
  SqlitePreferences(const SqlitePreferences&) = delete;
  SqlitePreferences& operator=(const SqlitePreferences&) = delete;

  /// False when the values live in memory only and are lost at exit.
  bool is_persistent() const { return persistent_; }

  bool has_key(std::string_view key) override;
  std::int32_t get_int(std::string_view key, std::int32_t default_value = 0) override;
  float get_float(std::string_view key, float default_value = 0.0f) override;
  std::string get_string(std::string_view key, std::string_view default_value = "") override;
  void set_int(std::string_view key, std::int32_t value) override;
  void set_float(std::string_view key, float value) override;
  void set_string(std::string_view key, std::string_view value) override;
  void delete_key(std::string_view key) override;
  void flush() override;

 private:
  struct Statements;

  SqlitePreferences(sqlite3* db, std::unique_ptr<Statements> statements, bool persistent, Log& log);
  static std::unique_ptr<SqlitePreferences> open_connection(const std::string& name, bool persistent, Log& log,
                                                            std::string* error);
  /// Runs `stmt` (already bound) to completion; logs the first failure of a series.
  void run_write(sqlite3_stmt* stmt, std::string_view what, std::string_view key);
  /// The reused upsert statement with key and type bound; the caller binds the value (?3).
  sqlite3_stmt* begin_upsert(std::string_view key, std::string_view type);
  /// Logs once per key that it was read with the wrong getter.
  void note_type_mismatch(std::string_view key, std::string_view stored, std::string_view asked);

  sqlite3* db_ = nullptr;
  std::unique_ptr<Statements> stmts_;
  bool persistent_ = false;
  bool write_failing_ = false;
  Log& log_;
  std::set<std::string, std::less<>> mismatch_logged_;
};

}  // namespace qv
