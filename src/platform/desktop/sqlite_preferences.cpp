#include "platform/desktop/sqlite_preferences.h"

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kInt = "int";
constexpr std::string_view kFloat = "float";
constexpr std::string_view kString = "string";

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')),"
    " value)";
constexpr const char* kSelect = "SELECT type, value FROM prefs WHERE key = ?1";
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kCheckpoint = "PRAGMA wal_checkpoint(TRUNCATE)";

/// Binds a text without copying; the statement is reset before the text goes away.
int bind_text(sqlite3_stmt* stmt, int index, std::string_view text) {
  // A null data pointer would bind SQL NULL; an empty text must stay a text.
  return sqlite3_bind_text(stmt, index, text.data() != nullptr ? text.data() : "", static_cast<int>(text.size()),
                           SQLITE_STATIC);
}

/// Resets and unbinds a reused statement when the scope ends.
struct ResetOnExit {
  sqlite3_stmt* stmt;
  ~ResetOnExit() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
};

/// Runs a statement that returns rows to completion; SQLITE_DONE on success.
int run_to_end(sqlite3_stmt* stmt) {
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  return rc;
}

/// Runs one fixed statement, for set-up.
bool exec_fixed(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return false;
  const int rc = run_to_end(stmt);
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE;
}

/// SQLite's own integrity check, read-only: "ok" as its one answer row.
bool quick_check_ok(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr) != SQLITE_OK) return false;
  bool ok = false;
  if (sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    ok = text != nullptr && std::strcmp(text, "ok") == 0;
  }
  sqlite3_finalize(stmt);
  return ok;
}

enum class FileCheck { Usable, NotADatabase, Unreadable };

/// Looks at the file before SQLite may write to it: missing or empty files are new
/// stores; anything else must start with SQLite's 16-byte header.
FileCheck check_file(const fs::path& file, std::string* why) {
  std::error_code ec;
  const auto status = fs::status(file, ec);
  // A path under a missing folder, or under a file, names no file: nothing to protect.
  if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
    *why = ec.message();
    return FileCheck::Unreadable;
  }
  if (!fs::exists(status)) return FileCheck::Usable;
  if (!fs::is_regular_file(status)) {
    *why = "it is not a regular file";
    return FileCheck::NotADatabase;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *why = std::strerror(errno);
    return FileCheck::Unreadable;
  }
  std::array<char, 16> header{};
  in.read(header.data(), header.size());
  const auto got = in.gcount();
  if (got == 0 && in.eof()) return FileCheck::Usable;  // empty: SQLite starts a new database in it
  if (in.bad()) {
    *why = "read error";
    return FileCheck::Unreadable;
  }
  if (got != static_cast<std::streamsize>(header.size()) ||
      std::memcmp(header.data(), "SQLite format 3\0", header.size()) != 0) {
    *why = "it does not start with the SQLite header";
    return FileCheck::NotADatabase;
  }
  return FileCheck::Usable;
}

}  // namespace

struct SqlitePreferences::Statements {
  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* checkpoint = nullptr;

  ~Statements() {
    sqlite3_finalize(select);
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    sqlite3_finalize(checkpoint);
  }
  bool prepare(sqlite3* db) {
    return sqlite3_prepare_v2(db, kSelect, -1, &select, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db, kUpsert, -1, &upsert, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db, kDelete, -1, &remove, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db, kCheckpoint, -1, &checkpoint, nullptr) == SQLITE_OK;
  }
};

SqlitePreferences::SqlitePreferences(sqlite3* db, std::unique_ptr<Statements> statements, bool persistent, Log& log)
    : db_(db), stmts_(std::move(statements)), persistent_(persistent), log_(log) {}

SqlitePreferences::~SqlitePreferences() {
  stmts_.reset();  // statements first: a connection with live statements does not close
  sqlite3_close_v2(db_);
}

std::unique_ptr<SqlitePreferences> SqlitePreferences::open_connection(const std::string& name, bool persistent,
                                                                      Log& log, std::string* error) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  auto fail = [&](std::string_view step) -> std::unique_ptr<SqlitePreferences> {
    *error = std::string(step) + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close_v2(db);
    return nullptr;
  };
  if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) != SQLITE_OK) return fail("open");
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 1000);  // another copy of the game may hold the write lock briefly
  // Read-only check before anything may write: a damaged file is left untouched.
  if (persistent && !quick_check_ok(db)) return fail("integrity check");
  if (persistent && !exec_fixed(db, "PRAGMA journal_mode = WAL")) return fail("journal mode");
  // Each commit is atomic and survives a crash of the game; `flush` syncs to the disk.
  if (!exec_fixed(db, "PRAGMA synchronous = NORMAL")) return fail("synchronous mode");
  if (!exec_fixed(db, kCreateTable)) return fail("creating the table");
  auto stmts = std::make_unique<Statements>();
  if (!stmts->prepare(db)) return fail("preparing statements");
  return std::unique_ptr<SqlitePreferences>(new SqlitePreferences(db, std::move(stmts), persistent, log));
}

std::unique_ptr<SqlitePreferences> SqlitePreferences::open(const fs::path& file, Log& log) {
  std::string why;
  const FileCheck check = check_file(file, &why);
  if (check == FileCheck::Usable) {
    std::error_code ec;
    const bool existed = fs::exists(file, ec);
    if (auto store = open_connection(file.string(), true, log, &why)) return store;
    if (existed) {
      log.error("preference store " + file.string() + " cannot be used (" + why +
                "); it is left as it is. Move it away to start afresh. This run keeps settings in memory only");
    } else {
      log.error("preference store " + file.string() + " cannot be created (" + why +
                "); check that the data folder is writable or start with --data-dir DIR. This run keeps "
                "settings in memory only");
    }
  } else {
    log.error("preference store " + file.string() +
              (check == FileCheck::NotADatabase ? " is not a preference database (" : " cannot be read (") + why +
              "); it is left as it is. Move it away to start afresh. This run keeps settings in memory only");
  }
  return open_in_memory(log);
}

std::unique_ptr<SqlitePreferences> SqlitePreferences::open_in_memory(Log& log) {
  std::string why;
  auto store = open_connection(":memory:", false, log, &why);
  // An in-memory database fails only when memory is gone; nothing sensible is left.
  if (!store) log.error("preference store: cannot even open in memory (" + why + ")");
  return store;
}

bool SqlitePreferences::has_key(std::string_view key) {
  ResetOnExit reset{stmts_->select};
  bind_text(stmts_->select, 1, key);
  return sqlite3_step(stmts_->select) == SQLITE_ROW;
}

void SqlitePreferences::note_type_mismatch(std::string_view key, std::string_view stored, std::string_view asked) {
  if (mismatch_logged_.contains(key)) return;
  mismatch_logged_.emplace(key);
  log_.warn("preference \"" + std::string(key) + "\" holds " + std::string(stored) + ", read as " + std::string(asked) +
            ": the caller's default is used");
}

std::int32_t SqlitePreferences::get_int(std::string_view key, std::int32_t default_value) {
  ResetOnExit reset{stmts_->select};
  bind_text(stmts_->select, 1, key);
  if (sqlite3_step(stmts_->select) != SQLITE_ROW) return default_value;
  const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(stmts_->select, 0));
  if (type == nullptr || type != kInt) {
    note_type_mismatch(key, type != nullptr ? type : "?", kInt);
    return default_value;
  }
  return static_cast<std::int32_t>(sqlite3_column_int64(stmts_->select, 1));
}

float SqlitePreferences::get_float(std::string_view key, float default_value) {
  ResetOnExit reset{stmts_->select};
  bind_text(stmts_->select, 1, key);
  if (sqlite3_step(stmts_->select) != SQLITE_ROW) return default_value;
  const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(stmts_->select, 0));
  if (type == nullptr || type != kFloat) {
    note_type_mismatch(key, type != nullptr ? type : "?", kFloat);
    return default_value;
  }
  // SQLite stores a NaN as NULL; a float row holding NULL was a NaN.
  if (sqlite3_column_type(stmts_->select, 1) == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(sqlite3_column_double(stmts_->select, 1));
}

std::string SqlitePreferences::get_string(std::string_view key, std::string_view default_value) {
  ResetOnExit reset{stmts_->select};
  bind_text(stmts_->select, 1, key);
  if (sqlite3_step(stmts_->select) != SQLITE_ROW) return std::string(default_value);
  const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(stmts_->select, 0));
  if (type == nullptr || type != kString) {
    note_type_mismatch(key, type != nullptr ? type : "?", kString);
    return std::string(default_value);
  }
  const auto* text = static_cast<const char*>(sqlite3_column_blob(stmts_->select, 1));
  const int size = sqlite3_column_bytes(stmts_->select, 1);
  return text != nullptr ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

sqlite3_stmt* SqlitePreferences::begin_upsert(std::string_view key, std::string_view type) {
  bind_text(stmts_->upsert, 1, key);
  bind_text(stmts_->upsert, 2, type);
  return stmts_->upsert;
}

void SqlitePreferences::run_write(sqlite3_stmt* stmt, std::string_view what, std::string_view key) {
  ResetOnExit reset{stmt};
  const int rc = run_to_end(stmt);
  if (rc == SQLITE_DONE) {
    write_failing_ = false;
    return;
  }
  // Log the first failure of a run of failures (a full disk fails every set).
  if (write_failing_) return;
  write_failing_ = true;
  log_.error("preference store: cannot " + std::string(what) + " \"" + std::string(key) + "\": " + sqlite3_errmsg(db_) +
             "; later changes may be lost too");
}

void SqlitePreferences::set_int(std::string_view key, std::int32_t value) {
  sqlite3_stmt* stmt = begin_upsert(key, kInt);
  sqlite3_bind_int64(stmt, 3, value);
  run_write(stmt, "save", key);
}

void SqlitePreferences::set_float(std::string_view key, float value) {
  sqlite3_stmt* stmt = begin_upsert(key, kFloat);
  sqlite3_bind_double(stmt, 3, static_cast<double>(value));
  run_write(stmt, "save", key);
}

void SqlitePreferences::set_string(std::string_view key, std::string_view value) {
  sqlite3_stmt* stmt = begin_upsert(key, kString);
  bind_text(stmt, 3, value);
  run_write(stmt, "save", key);
}

void SqlitePreferences::delete_key(std::string_view key) {
  bind_text(stmts_->remove, 1, key);
  run_write(stmts_->remove, "delete", key);
}

void SqlitePreferences::flush() {
  if (!persistent_) return;
  ResetOnExit reset{stmts_->checkpoint};
  if (run_to_end(stmts_->checkpoint) != SQLITE_DONE) {
    log_.warn(std::string("preference store: checkpoint failed: ") + sqlite3_errmsg(db_) +
              "; the values are safe in the journal");
  }
}

}  // namespace qv
