// The preference store on SQLite: one file in the data folder, one row per key.
//
// Each row holds the key, its type ("int", "float" or "string") and its value, so a
// value read with another type's getter is never reinterpreted: the reader gets its
// default and one log line per key tells the developer.
//
// The values are read once at opening and kept in memory, which is the truth for
// the run: the main thread never waits on the file. A set is committed at once
// when the file is free; when another process holds its lock, the change is kept
// pending (logged once) and retried, without waiting, by the frame loop's
// `retry_pending` and the next use of the store (at most every quarter second)
// and by `flush`, which also checkpoints the
// journal. At exit the store waits at most 2 s for the lock, then logs each key it
// could not write.
//
// The player's file is never put at risk: a file that is not an SQLite database,
// cannot be read, fails SQLite's own check or holds tables that are not this
// store's is left exactly as it is (checked before anything is written), one log
// line names it and says what happened and what to do, and the store runs in
// memory for this run so the game still starts. All SQL is fixed text with bound
// parameters.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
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

  /// Writes what is still pending, waiting at most 2 s for another process's lock.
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
  /// Writes what is pending and checkpoints the journal, without waiting for a lock.
  void flush() override;
  /// Retries the pending changes, at most every quarter second, without waiting.
  void retry_pending() override { retry_if_due(); }
  /// Changes kept in memory that are not on disk yet (the file is locked or full).
  std::size_t pending_count() const { return pending_.size(); }

 private:
  struct Statements;
  /// One stored value; a float NaN is kept as NaN (SQLite holds it as NULL).
  struct Value {
    enum class Type { Int, Float, String };
    Type type = Type::Int;
    std::int64_t i = 0;
    double f = 0;
    std::string s;
  };
  enum class WriteResult { Done, Locked, Failed };
  using Clock = std::chrono::steady_clock;

  SqlitePreferences(sqlite3* db, std::unique_ptr<Statements> statements, bool persistent, std::string name, Log& log);
  /// Opens the connection; on failure nullptr with `error` set and `code` the SQLite result.
  static std::unique_ptr<SqlitePreferences> open_connection(const std::string& name, bool persistent, Log& log,
                                                            std::string* error, int* code);
  /// Reads every row into memory at opening.
  bool load_all();
  /// Records a change in memory and tries to write it at once.
  void change(std::string_view key, std::optional<Value> value);
  /// Writes every pending change in one transaction, without waiting for a lock.
  WriteResult write_pending();
  /// Retries the pending changes when the last attempt is a while ago.
  void retry_if_due();
  /// Logs once per key that it was read with the wrong getter.
  void note_type_mismatch(std::string_view key, std::string_view stored, std::string_view asked);
  /// The stored value of `key` when it has `type`; nullptr (after the mismatch
  /// note) when it holds another type or is missing.
  const Value* find_typed(std::string_view key, Value::Type type);

  sqlite3* db_ = nullptr;
  std::unique_ptr<Statements> stmts_;
  bool persistent_ = false;
  std::string name_;  ///< the file, for the log lines
  Log& log_;
  std::map<std::string, Value, std::less<>> values_;
  /// Changes not yet on disk, in key order: a value to write, or nullopt to delete.
  std::map<std::string, std::optional<Value>, std::less<>> pending_;
  Clock::time_point last_attempt_{};
  bool lock_logged_ = false;
  bool write_failing_ = false;
  std::set<std::string, std::less<>> mismatch_logged_;
};

}  // namespace qv
