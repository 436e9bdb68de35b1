/*
 * Keeps typed settings in a map in memory and mirrors each change to an SQLite table. Opening goes
 * from a look at the raw file through read-only checks, set-up and statement preparation to
 * loading the rows; when the file cannot be used, the reason is logged and an in-memory database
 * takes its place. Reads are answered from the map alone. Writes change the map first and then
 * join a set of pending changes, which is emptied only when a whole transaction commits. A write
 * that fails or meets a lock is tried again by later reads, writes, a flush or the destructor.
 */
#include "platform/desktop/sqlite_preferences.h"

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>
#include <thread>

namespace qv {

namespace fs = std::filesystem;

namespace {

// Stored in the type column, so they must match the CHECK list in kCreateTable: a changed word
// would be refused on insert, and load_all would take rows with the old one for strings.
constexpr std::string_view kInt = "int";
constexpr std::string_view kFloat = "float";
constexpr std::string_view kString = "string";

// The value column has no declared type, so SQLite applies no conversion and a number or a text
// comes back in the form it was bound.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')),"
    " value)";
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";
// Type and value are replaced together, so a key that held an int can take a text in one statement
// and no row pairs a value with a stale type.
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
    // The reset must come first, as bindings belong to a statement that is not running; clearing
    // then drops the pointers bind_text lent, which may dangle once the caller's texts are gone.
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

/// SQLite's own integrity check, read-only: SQLITE_OK with `ok` telling whether
/// "ok" was its one answer row, or the error that kept it from running.
int quick_check(sqlite3* db, bool& ok) {
  ok = false;
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  // A healthy database answers with the single row "ok", a damaged one with rows describing the
  // damage, so the first row settles it.
  rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    ok = text != nullptr && std::strcmp(text, "ok") == 0;
    rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  return rc;
}

/// Read-only: true when the database holds no table but this store's `prefs`
/// with its three columns, so that nothing is changed in someone else's file.
bool schema_is_ours(sqlite3* db, int& rc, std::string& why) {
  sqlite3_stmt* stmt = nullptr;
  // Names starting with "sqlite_" are SQLite's own, such as the automatic index behind the TEXT
  // primary key, and do not count as foreign.
  rc =
      sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%'", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return false;
  bool ours = true;
  bool has_prefs = false;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    if (type == "table" && name == "prefs") {
      has_prefs = true;
    } else if (!(type == "index" && name.starts_with("sqlite_autoindex_prefs"))) {
      ours = false;
      why = "it holds the " + type + " \"" + name + "\", which is not this store's";
    }
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return false;
  // The caller tells two kinds of false apart by this code: still OK means the schema is foreign
  // and `why` is filled, anything else means that reading it failed.
  rc = SQLITE_OK;
  // A new database has no entries at all: `ours` is still true, and the column check is skipped
  // because the table is created later.
  if (!ours || !has_prefs) return ours;
  std::string columns;
  // Ordered by position, the names of this store's table join to "key,type,value"; a table with a
  // further column "note" would give "key,type,value,note" and be refused.
  rc = sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return false;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
    columns += std::string(columns.empty() ? "" : ",") + reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return false;
  rc = SQLITE_OK;
  if (columns != "key,type,value") {
    why = "its table \"prefs\" has the columns " + columns + ", not key,type,value";
    return false;
  }
  return true;
}

// Extended codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
// 0xff is 5, SQLITE_BUSY.
bool is_lock_error(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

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
  // A file shorter than the header sets both eof and fail, so the byte count decides: 0 at the end
  // of the file is an empty file, 5 is a file that cannot be a database.
  in.read(header.data(), header.size());
  const auto got = in.gcount();
  if (got == 0 && in.eof()) return FileCheck::Usable;  // empty: SQLite starts a new database in it
  if (in.bad()) {
    *why = "read error";
    return FileCheck::Unreadable;
  }
  // The length is tested as well because the array starts zeroed: a 15-byte file holding just
  // "SQLite format 3" would otherwise match, its last byte being the zero already there.
  if (got != static_cast<std::streamsize>(header.size()) ||
      std::memcmp(header.data(), "SQLite format 3\0", header.size()) != 0) {
    *why = "it does not start with the SQLite header";
    return FileCheck::NotADatabase;
  }
  return FileCheck::Usable;
}

}  // namespace

// The statements a connection reuses for its whole life. They refer to the prefs table, so prepare
// must run after kCreateTable, and they must be finalized before the connection can really close.
struct SqlitePreferences::Statements {
  sqlite3_stmt* select_all = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* checkpoint = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;

  // Finalizing null does nothing, so a set whose prepare stopped halfway is cleaned up the same
  // way.
  ~Statements() {
    for (sqlite3_stmt* s : {select_all, upsert, remove, checkpoint, begin, commit, rollback}) sqlite3_finalize(s);
  }
  bool prepare(sqlite3* db) {
    return sqlite3_prepare_v2(db, kSelectAll, -1, &select_all, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db, kUpsert, -1, &upsert, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db, kDelete, -1, &remove, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db, kCheckpoint, -1, &checkpoint, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db, "ROLLBACK", -1, &rollback, nullptr) == SQLITE_OK;
  }
};

namespace {

/// Runs a reused statement once to its end and resets it; the final result code.
int run_once(sqlite3_stmt* stmt) {
  ResetOnExit reset{stmt};
  return run_to_end(stmt);
}

constexpr auto kRetryEvery = std::chrono::milliseconds(250);
constexpr auto kExitWait = std::chrono::seconds(2);
// Opening may meet a lock for a moment (another copy just writing); it never waits long.
constexpr int kOpenBusyWait_ms = 100;

}  // namespace

SqlitePreferences::SqlitePreferences(sqlite3* db, std::unique_ptr<Statements> statements, bool persistent,
                                     std::string name, Log& log)
    : db_(db), stmts_(std::move(statements)), persistent_(persistent), name_(std::move(name)), log_(log) {}

SqlitePreferences::~SqlitePreferences() {
  if (!pending_.empty()) {
    const auto deadline = Clock::now() + kExitWait;
    // Tries at least once, then about every 20 ms for up to two seconds, but only while the file
    // is locked; another kind of failure ends the wait at once. After success pending_ is empty
    // and the loop below logs nothing.
    while (write_pending() == WriteResult::Locked && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (const auto& [key, value] : pending_)
      log_.error("preference store " + name_ + ": \"" + key + "\" could not be written before exit (" +
                 (lock_logged_ ? "the file stayed locked by another process" : "the writes kept failing") +
                 "); this change is lost");
  }
  stmts_.reset();  // statements first: a connection with live statements does not close
  sqlite3_close_v2(db_);
}

std::unique_ptr<SqlitePreferences> SqlitePreferences::open_connection(const std::string& name, bool persistent,
                                                                      Log& log, std::string* error, int* code) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  // Code and message are read before the close because both belong to the connection. A failed
  // open normally still hands back a handle carrying its error, so a null one means memory ran
  // out. `rc` steps in when the connection itself reports no error.
  auto fail = [&](std::string_view step, int rc = SQLITE_ERROR) -> std::unique_ptr<SqlitePreferences> {
    *code = db != nullptr ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
    if (*code == SQLITE_OK) *code = rc;
    *error = std::string(step) + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close_v2(db);
    return nullptr;
  };
  if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) != SQLITE_OK) return fail("open");
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kOpenBusyWait_ms);
  if (persistent) {
    // Read-only checks before anything may write: a damaged or foreign file is left untouched.
    bool ok = false;
    if (const int rc = quick_check(db, ok); rc != SQLITE_OK || !ok) return fail("integrity check", rc);
    int rc = SQLITE_OK;
    std::string why;
    if (!schema_is_ours(db, rc, why)) {
      if (rc != SQLITE_OK) return fail("reading the schema", rc);
      *code = SQLITE_NOTADB;
      *error = why;
      sqlite3_close_v2(db);
      return nullptr;
    }
    // Switching to WAL is the first step that may change the file, so it has to stay behind both
    // checks.
    if (!exec_fixed(db, "PRAGMA journal_mode = WAL")) return fail("journal mode");
  }
  // Each commit is atomic and survives a crash of the game; `flush` syncs to the disk.
  if (!exec_fixed(db, "PRAGMA synchronous = NORMAL")) return fail("synchronous mode");
  if (!exec_fixed(db, kCreateTable)) return fail("creating the table");
  auto stmts = std::make_unique<Statements>();
  // On failure the connection is closed while `stmts` still holds what was prepared;
  // sqlite3_close_v2 allows that and releases the connection once the last statement is finalized.
  if (!stmts->prepare(db)) return fail("preparing statements");
  auto store = std::unique_ptr<SqlitePreferences>(new SqlitePreferences(db, std::move(stmts), persistent, name, log));
  if (!store->load_all()) {
    *code = sqlite3_extended_errcode(db);
    *error = std::string("reading the values: ") + sqlite3_errmsg(db);
    // The store already owns the connection here. Its statements go first, and clearing db_ leaves
    // the close below as the only one when the store's destructor runs.
    store->stmts_.reset();
    store->db_ = nullptr;
    sqlite3_close_v2(db);
    return nullptr;
  }
  // From here on the main thread never waits for another process's lock.
  sqlite3_busy_timeout(db, 0);
  return store;
}

bool SqlitePreferences::load_all() {
  sqlite3_stmt* stmt = stmts_->select_all;
  ResetOnExit reset{stmt};
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    // Read as bytes with a length, so a text with a zero byte inside is not cut short. SQLite
    // returns null for an empty blob, hence the fallback to "".
    const auto* key = static_cast<const char*>(sqlite3_column_blob(stmt, 0));
    const std::string k(key != nullptr ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
    const auto* type_text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    const std::string_view type = type_text != nullptr ? type_text : "";
    Value v;
    if (type == kInt) {
      v.type = Value::Type::Int;
      v.i = sqlite3_column_int64(stmt, 2);
    } else if (type == kFloat) {
      v.type = Value::Type::Float;
      // SQLite stores a NaN as NULL; a float row holding NULL was a NaN.
      v.f = sqlite3_column_type(stmt, 2) == SQLITE_NULL ? std::numeric_limits<double>::quiet_NaN()
                                                        : sqlite3_column_double(stmt, 2);
    } else {
      v.type = Value::Type::String;
      const auto* text = static_cast<const char*>(sqlite3_column_blob(stmt, 2));
      v.s.assign(text != nullptr ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 2)));
    }
    values_[k] = std::move(v);
  }
  // Any other code means the rows ended early; the caller then discards the store and its partly
  // filled map.
  return rc == SQLITE_DONE;
}

std::unique_ptr<SqlitePreferences> SqlitePreferences::open(const fs::path& file, Log& log) {
  std::string why;
  int code = SQLITE_OK;
  const FileCheck check = check_file(file, &why);
  const std::string in_memory = " This run keeps settings in memory only";
  if (check == FileCheck::Usable) {
    std::error_code ec;
    // Asked before opening, because opening may create the file and the message below must tell an
    // old store from one that could not be made.
    const bool existed = fs::exists(file, ec);
    if (auto store = open_connection(file.string(), true, log, &why, &code)) return store;
    if (is_lock_error(code)) {
      log.error("preference store " + file.string() + " is locked by another process (" + why +
                "); close the other copy of the game or the tool that has it open, then start again." + in_memory);
    } else if ((code & 0xff) == SQLITE_FULL) {
      log.error("preference store " + file.string() + " cannot be written: the disk is full (" + why +
                "); free some space, then start again." + in_memory);
    } else if (existed) {
      log.error("preference store " + file.string() + " cannot be used (" + why +
                "); it is left as it is. Move it away to start afresh." + in_memory);
    } else {
      log.error("preference store " + file.string() + " cannot be created (" + why +
                "); check that the data folder is writable or start with --data-dir DIR." + in_memory);
    }
  } else {
    log.error("preference store " + file.string() +
              (check == FileCheck::NotADatabase ? " is not a preference database (" : " cannot be read (") + why +
              "); it is left as it is. Move it away to start afresh." + in_memory);
  }
  return open_in_memory(log);
}

std::unique_ptr<SqlitePreferences> SqlitePreferences::open_in_memory(Log& log) {
  std::string why;
  int code = SQLITE_OK;
  auto store = open_connection(":memory:", false, log, &why, &code);
  // An in-memory database fails only when memory is gone; nothing sensible is left.
  if (!store) log.error("preference store: cannot even open in memory (" + why + ")");
  return store;
}

// There is no timer: the reads themselves drive the retries, at most one per 250 ms counted from
// the last attempt. After a failed write, a read 100 ms later only looks at the map, while one 300
// ms later tries the write again first.
void SqlitePreferences::retry_if_due() {
  if (pending_.empty() || Clock::now() - last_attempt_ < kRetryEvery) return;
  write_pending();
}

bool SqlitePreferences::has_key(std::string_view key) {
  retry_if_due();
  return values_.find(key) != values_.end();
}

void SqlitePreferences::note_type_mismatch(std::string_view key, std::string_view stored, std::string_view asked) {
  if (mismatch_logged_.contains(key)) return;
  mismatch_logged_.emplace(key);
  log_.warn("preference \"" + std::string(key) + "\" holds " + std::string(stored) + ", read as " + std::string(asked) +
            ": the caller's default is used");
}

// Null stands for both a missing key and one of another type, so nothing is converted: an int 3
// read through get_float gives the caller's default. The pointer leads into values_, and the
// getters copy from it before the map can change.
const SqlitePreferences::Value* SqlitePreferences::find_typed(std::string_view key, Value::Type type) {
  retry_if_due();
  const auto it = values_.find(key);
  if (it == values_.end()) return nullptr;
  if (it->second.type != type) {
    auto name = [](Value::Type t) { return t == Value::Type::Int ? kInt : t == Value::Type::Float ? kFloat : kString; };
    note_type_mismatch(key, name(it->second.type), name(type));
    return nullptr;
  }
  return &it->second;
}

std::int32_t SqlitePreferences::get_int(std::string_view key, std::int32_t default_value) {
  const Value* v = find_typed(key, Value::Type::Int);
  return v != nullptr ? static_cast<std::int32_t>(v->i) : default_value;
}

float SqlitePreferences::get_float(std::string_view key, float default_value) {
  const Value* v = find_typed(key, Value::Type::Float);
  // Every float fits a double exactly, so a value from set_float comes back unchanged after the
  // trip through the file.
  return v != nullptr ? static_cast<float>(v->f) : default_value;
}

std::string SqlitePreferences::get_string(std::string_view key, std::string_view default_value) {
  const Value* v = find_typed(key, Value::Type::String);
  return v != nullptr ? v->s : std::string(default_value);
}

// The map changes before the write, so readers see the new value even when the file is locked. In
// pending_ an empty optional means delete, and each key has one entry: setting 1 and then 2 under
// a lock later writes only the 2.
void SqlitePreferences::change(std::string_view key, std::optional<Value> value) {
  if (value) {
    values_[std::string(key)] = *value;
  } else if (const auto it = values_.find(key); it != values_.end()) {
    values_.erase(it);
  }
  // The value is moved here, so the copy into values_ has to come first.
  pending_[std::string(key)] = std::move(value);
  write_pending();
}

SqlitePreferences::WriteResult SqlitePreferences::write_pending() {
  // Set before the outcome is known, so failed attempts also space out the retries.
  last_attempt_ = Clock::now();
  if (pending_.empty()) return WriteResult::Done;
  // BEGIN IMMEDIATE takes the write lock up front, so another writer normally shows itself here,
  // before any row is touched.
  int rc = run_once(stmts_->begin);
  std::string failed_key;
  if (rc == SQLITE_DONE) {
    for (const auto& [key, value] : pending_) {
      sqlite3_stmt* stmt = value ? stmts_->upsert : stmts_->remove;
      // The texts are bound without a copy; they live in pending_, which stays unchanged until the
      // commit has succeeded.
      bind_text(stmt, 1, key);
      if (value) {
        bind_text(stmt, 2,
                  value->type == Value::Type::Int     ? kInt
                  : value->type == Value::Type::Float ? kFloat
                                                      : kString);
        if (value->type == Value::Type::Int) sqlite3_bind_int64(stmt, 3, value->i);
        if (value->type == Value::Type::Float) sqlite3_bind_double(stmt, 3, value->f);
        if (value->type == Value::Type::String) bind_text(stmt, 3, value->s);
      }
      rc = run_once(stmt);
      if (rc != SQLITE_DONE) {
        // Stays empty when it is the commit that fails; the log line then names the first pending
        // key.
        failed_key = key;
        break;
      }
    }
    if (rc == SQLITE_DONE) rc = run_once(stmts_->commit);
    if (rc != SQLITE_DONE) {
      // Copied now, since the rollback would replace the connection's message.
      const std::string message = sqlite3_errmsg(db_);
      // Undoes the rows already written, so the file holds the whole batch or none of it, and
      // closes the transaction so that the next BEGIN can work. The changes remain in pending_ for
      // that attempt.
      run_once(stmts_->rollback);
      if (!is_lock_error(rc) && !write_failing_) {
        // Log the first failure of a run of failures (a full disk fails every set).
        write_failing_ = true;
        log_.error("preference store: cannot save \"" + (failed_key.empty() ? pending_.begin()->first : failed_key) +
                   "\": " + message + "; the values stay in memory and are written again later");
      }
    }
  }
  if (rc == SQLITE_DONE) {
    if (lock_logged_) log_.info("preference store " + name_ + ": the lock cleared; the kept changes are written");
    // Reached only after a successful commit. Clearing both flags lets the next lock or run of
    // failures be logged anew.
    pending_.clear();
    write_failing_ = false;
    lock_logged_ = false;
    return WriteResult::Done;
  }
  if (!is_lock_error(rc)) return WriteResult::Failed;
  if (!lock_logged_) {
    lock_logged_ = true;
    log_.warn("preference store " + name_ +
              " is locked by another process; changes are kept in memory and written when it is free");
  }
  return WriteResult::Locked;
}

void SqlitePreferences::set_int(std::string_view key, std::int32_t value) {
  // The fields follow the order type, i, f, s; only the one named by the type is ever bound.
  change(key, Value{Value::Type::Int, value, 0, {}});
}

void SqlitePreferences::set_float(std::string_view key, float value) {
  change(key, Value{Value::Type::Float, 0, static_cast<double>(value), {}});
}

void SqlitePreferences::set_string(std::string_view key, std::string_view value) {
  change(key, Value{Value::Type::String, 0, 0, std::string(value)});
}

// Goes through the same pending entry as a set, so a set followed by a delete under a lock leaves
// just the delete to write.
void SqlitePreferences::delete_key(std::string_view key) { change(key, std::nullopt); }

void SqlitePreferences::flush() {
  // A checkpoint makes sense only once the pending changes are committed, and an in-memory store
  // has no journal to move into a file.
  if (write_pending() != WriteResult::Done || !persistent_) return;
  const int rc = run_once(stmts_->checkpoint);
  if (rc != SQLITE_DONE) {
    log_.warn(std::string("preference store: checkpoint failed: ") + sqlite3_errmsg(db_) +
              "; the values are safe in the journal");
  }
}

}  // namespace qv
