// SQLite tables of the game services and the rank aggregate kept beside them.
#include "server/services/sqlite_score_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <utility>

namespace qv::server {

namespace {

// Runs on every open, so IF NOT EXISTS leaves existing tables as they are; a column added here
// would not reach an older file. The index has the same order as the `top` query and holds all the
// columns it reads.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS users (
  user_id TEXT PRIMARY KEY,
  salt TEXT NOT NULL,
  secret_hash TEXT NOT NULL,
  name TEXT NOT NULL,
  avatar INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS scores (
  board TEXT NOT NULL,
  user_id TEXT NOT NULL,
  score INTEGER NOT NULL,
  PRIMARY KEY (board, user_id)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS scores_by_rank ON scores (board, score DESC, user_id);
)sql";

/// The store holds every user's salted secret hash, so its files are the
/// server's alone (0600) whatever the umask: the file is made (or tightened)
/// before SQLite opens it, and SQLite gives the -wal and -shm files it creates
/// the main file's mode; those an older server left are tightened as well.
void keep_owner_only(const std::filesystem::path& path) {
  // The mode given to open counts only for a new file and the umask can only narrow it, so fchmod
  // sets 0600 on an existing file too.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::fchmod(fd, 0600);
    ::close(fd);
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    // The error code is ignored because these files are often absent, for example on the first
    // start.
    std::error_code ec;
    std::filesystem::permissions(path.string() + suffix,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
  }
}

/// A prepared statement reset after each use.
class Stmt {
 public:
  Stmt() = default;
  // Finalizing a null statement does nothing, so a Stmt that was never prepared, or failed to
  // prepare, can be destroyed as well.
  ~Stmt() { sqlite3_finalize(s_); }
  // A copy would finalize the same handle twice.
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  // Call it once per Stmt: a second call would overwrite s_ without finalizing the first
  // statement. The tables named in the SQL must already exist.
  bool prepare(sqlite3* db, const char* sql) { return sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) == SQLITE_OK; }
  sqlite3_stmt* get() { return s_; }
  // Parameters count from 1, while the columns read below count from 0. SQLITE_TRANSIENT makes
  // SQLite copy the bytes at once, so the view need not live until step().
  Stmt& text(int i, std::string_view v) {
    sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& integer(int i, std::int64_t v) {
    sqlite3_bind_int64(s_, i, v);
    return *this;
  }
  int step() { return sqlite3_step(s_); }
  // sqlite3_reset alone keeps the bound values, so they are cleared too and the next user of the
  // statement starts with none.
  void reset() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  // Copies the text, since SQLite's pointer is good only until the next step or reset. The length
  // is asked for after the text, so it counts the UTF-8 bytes just returned; a NULL column gives
  // an empty string.
  std::string column_text(int i) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, i));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, i))) : std::string();
  }
  std::int64_t column_int(int i) { return sqlite3_column_int64(s_, i); }

 private:
  sqlite3_stmt* s_ = nullptr;
};

/// Resets a statement when the scope ends, whatever path leaves it.
struct ResetOnExit {
  Stmt& s;
  // Runs after the return expression is evaluated, so `return fail(...)` still reads the error of
  // the failed step before the reset.
  ~ResetOnExit() { s.reset(); }
};

}  // namespace

// One statement per operation, compiled once in prepare() and shared by all calls. A statement
// must be reset before its next use, and two calls cannot be inside the same one at once.
struct SqliteScoreStore::Statements {
  Stmt find_user, add_user, set_profile, profile, best, insert_score, update_score, top, begin, commit, rollback;
};

SqliteScoreStore::SqliteScoreStore(sqlite3* db, LogFn log)
    : db_(db), log_(std::move(log)), st_(std::make_unique<Statements>()) {}

SqliteScoreStore::~SqliteScoreStore() {
  // sqlite3_close refuses to close a connection that still has unfinalized statements, which would
  // leave the file open and locked.
  st_.reset();  // statements before the connection
  sqlite3_close(db_);
}

// The order is fixed: file modes before SQLite opens the file, the lock before the tables, the
// tables before the statements that name them, and the ranks last, from the table's rows.
std::unique_ptr<SqliteScoreStore> SqliteScoreStore::open(const std::filesystem::path& path, LogFn log) {
  auto say = [&log](const std::string& line) { log.error(line); };
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  keep_owner_only(path);  // a failure here is SQLite's to report, with its reason
  sqlite3* db = nullptr;
  // NOMUTEX leaves out SQLite's own locking of the connection, so the store must be used by one
  // thread at a time.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    say("cannot open the game services store " + path.string() + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
    // A failed open can still hand back a connection, which carries the error text and has to be
    // closed; closing null does nothing.
    sqlite3_close(db);
    return nullptr;
  }
  // From here the store owns the connection, and each early return below closes it through the
  // destructor. The log is copied, not moved, because `say` still uses it.
  std::unique_ptr<SqliteScoreStore> store(new SqliteScoreStore(db, log));
  char* err = nullptr;
  // The exclusive lock is taken by the first write and kept until close.
  const char* setup =
      "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; BEGIN EXCLUSIVE; COMMIT;";
  // The empty exclusive transaction makes a file held by another process fail here, at start, and
  // not at the first score written later.
  if (sqlite3_exec(db, setup, nullptr, nullptr, &err) != SQLITE_OK) {
    say("cannot open the game services store " + path.string() +
        " (is another server using this data folder?): " + (err ? err : "?"));
    sqlite3_free(err);
    return nullptr;
  }
  if (sqlite3_exec(db, kSchema, nullptr, nullptr, &err) != SQLITE_OK) {
    say("cannot create the tables of " + path.string() + ": " + (err ? err : "?"));
    sqlite3_free(err);
    return nullptr;
  }
  if (!store->prepare() || !store->load_ranks()) {
    say("cannot read the game services store " + path.string() + ": " + sqlite3_errmsg(db));
    return nullptr;
  }
  return store;
}

// The && chain stops at the first statement that fails to compile, so the connection's error text
// still describes that one when open() logs it.
bool SqliteScoreStore::prepare() {
  Statements& s = *st_;
  return s.find_user.prepare(db_, "SELECT salt, secret_hash, name, avatar FROM users WHERE user_id = ?1") &&
         s.add_user.prepare(db_,
                            "INSERT INTO users (user_id, salt, secret_hash, name, avatar) VALUES (?1, ?2, ?3, ?4, ?5) "
                            "ON CONFLICT (user_id) DO NOTHING") &&
         s.set_profile.prepare(db_, "UPDATE users SET name = ?2, avatar = ?3 WHERE user_id = ?1") &&
         s.profile.prepare(db_, "SELECT name, avatar FROM users WHERE user_id = ?1") &&
         s.best.prepare(db_, "SELECT score FROM scores WHERE board = ?1 AND user_id = ?2") &&
         s.insert_score.prepare(db_, "INSERT INTO scores (board, user_id, score) VALUES (?1, ?2, ?3)") &&
         s.update_score.prepare(db_, "UPDATE scores SET score = ?3 WHERE board = ?1 AND user_id = ?2") &&
         s.top.prepare(db_,
                       "SELECT user_id, score FROM scores WHERE board = ?1 ORDER BY score DESC, user_id LIMIT ?2") &&
         s.begin.prepare(db_, "BEGIN") && s.commit.prepare(db_, "COMMIT") && s.rollback.prepare(db_, "ROLLBACK");
}

// Adds every stored score to its board's index. It only adds, so ranks_ must be empty before the
// call or scores would count twice. The time grows with the whole table. A read that stops early
// returns false, leaving the ranks incomplete.
bool SqliteScoreStore::load_ranks() {
  Stmt all;
  if (!all.prepare(db_, "SELECT board, score FROM scores")) return false;
  int rc = SQLITE_ROW;
  while ((rc = all.step()) == SQLITE_ROW) ranks(all.column_text(0)).add(all.column_int(1));
  return rc == SQLITE_DONE;
}

// Finds the board's index, or makes an empty one on first use, even for a mere read. The lookup
// works on the view and builds a string only for a new board. References stay valid when other
// boards are added, as std::map does not move its elements.
RankIndex& SqliteScoreStore::ranks(std::string_view board) {
  auto it = ranks_.find(board);
  if (it == ranks_.end()) it = ranks_.emplace(std::string(board), RankIndex{}).first;
  return it->second;
}

// Call it straight after the failing step: sqlite3_errmsg describes the connection's latest call,
// so another SQLite call in between would replace the reason.
StoreStatus SqliteScoreStore::fail(const char* what) {
  log_.error(std::string("game services store: ") + what + ": " + sqlite3_errmsg(db_));
  return StoreStatus::Failed;
}

// `out` is written only on Ok; NotFound and Failed leave it as the caller passed it.
StoreStatus SqliteScoreStore::find_user(std::string_view user_id, UserRecord& out) {
  Stmt& s = st_->find_user;
  ResetOnExit reset{s};
  s.text(1, user_id);
  const int rc = s.step();
  if (rc == SQLITE_DONE) return StoreStatus::NotFound;
  if (rc != SQLITE_ROW) return fail("find user");
  out.user_id = std::string(user_id);
  out.salt = s.column_text(0);
  out.secret_hash = s.column_text(1);
  out.name = s.column_text(2);
  out.avatar = static_cast<std::int32_t>(s.column_int(3));
  return StoreStatus::Ok;
}

StoreStatus SqliteScoreStore::add_user(const UserRecord& user) {
  Stmt& s = st_->add_user;
  ResetOnExit reset{s};
  s.text(1, user.user_id).text(2, user.salt).text(3, user.secret_hash).text(4, user.name).integer(5, user.avatar);
  if (s.step() != SQLITE_DONE) return fail("add user");
  // An id already present is not an error to SQLite: DO NOTHING ends in SQLITE_DONE with 0 changed
  // rows, which means Exists, and the stored user stays untouched.
  return sqlite3_changes(db_) == 1 ? StoreStatus::Ok : StoreStatus::Exists;
}

StoreStatus SqliteScoreStore::set_profile(std::string_view user_id, std::string_view name, std::int32_t avatar) {
  Stmt& s = st_->set_profile;
  ResetOnExit reset{s};
  s.text(1, user_id).text(2, name).integer(3, avatar);
  if (s.step() != SQLITE_DONE) return fail("set profile");
  // SQLite counts a matched row as changed even when the new values equal the old ones, so 0 can
  // only mean an unknown user.
  return sqlite3_changes(db_) == 1 ? StoreStatus::Ok : StoreStatus::NotFound;
}

// Unknown ids are skipped, so `out` may be shorter than `user_ids` and must be matched by id, not
// by position. A failure midway leaves the profiles read so far in `out`.
StoreStatus SqliteScoreStore::profiles(const std::vector<std::string>& user_ids, std::vector<Profile>& out) {
  out.clear();
  Stmt& s = st_->profile;
  for (const std::string& id : user_ids) {
    ResetOnExit reset{s};
    s.text(1, id);
    const int rc = s.step();
    if (rc == SQLITE_DONE) continue;
    if (rc != SQLITE_ROW) return fail("load profiles");
    out.push_back({id, s.column_text(0), static_cast<std::int32_t>(s.column_int(1))});
  }
  return StoreStatus::Ok;
}

// Keeps the higher of the stored and the new score and returns it in `best`. With 40 stored, 25
// writes nothing and gives 40; 55 updates the row, swaps 40 for 55 in the index and gives 55. A
// first score is inserted, even a negative one.
StoreStatus SqliteScoreStore::submit_one(std::string_view board, std::string_view user_id, std::int64_t score,
                                         std::int64_t& best) {
  std::optional<std::int64_t> old;
  {
    // The inner block resets the lookup before the write begins, so no read stays open on the row
    // about to change.
    Stmt& s = st_->best;
    ResetOnExit reset{s};
    s.text(1, board).text(2, user_id);
    const int rc = s.step();
    if (rc == SQLITE_ROW)
      old = s.column_int(0);
    else if (rc != SQLITE_DONE)
      return fail("read best score");
  }
  // An equal score returns here too, which saves a write and leaves the index alone.
  if (old && *old >= score) {
    best = *old;
    return StoreStatus::Ok;
  }
  Stmt& w = old ? st_->update_score : st_->insert_score;
  ResetOnExit reset{w};
  w.text(1, board).text(2, user_id).integer(3, score);
  if (w.step() != SQLITE_DONE) return fail("write score");
  // The aggregate follows the table only once the row is written.
  RankIndex& index = ranks(board);
  // The old score must leave the index, or the user would count twice and push others down.
  if (old) index.remove(*old);
  index.add(score);
  best = score;
  return StoreStatus::Ok;
}

StoreStatus SqliteScoreStore::submit_score(std::string_view board, std::string_view user_id, std::int64_t score,
                                           std::int64_t& best) {
  // With no BEGIN around it, the write commits by itself.
  return submit_one(board, user_id, score, best);
}

StoreStatus SqliteScoreStore::submit_many(std::string_view board,
                                          const std::vector<std::pair<std::string, std::int64_t>>& scores) {
  // On a failure the aggregate is rebuilt from what the table holds after the rollback.
  auto run = [](Stmt& s) {
    const int rc = s.step();
    s.reset();
    return rc == SQLITE_DONE;
  };
  // All or nothing: one failed score undoes the whole list. An empty list commits an empty
  // transaction and returns Ok.
  if (!run(st_->begin)) return fail("begin");
  std::int64_t best = 0;
  for (const auto& [user, score] : scores) {
    if (submit_one(board, user, score, best) != StoreStatus::Ok) {
      run(st_->rollback);
      // submit_one has already put the earlier scores of this list into the index, so after the
      // rollback it is ahead of the table. All boards are dropped and read again.
      ranks_.clear();
      load_ranks();
      return StoreStatus::Failed;
    }
  }
  if (!run(st_->commit)) {
    // The error is logged before the rollback, whose own result would replace the message.
    const StoreStatus status = fail("commit");
    run(st_->rollback);
    ranks_.clear();
    load_ranks();
    return status;
  }
  return StoreStatus::Ok;
}

StoreStatus SqliteScoreStore::entry(std::string_view board, std::string_view user_id, RankedScore& out) {
  Stmt& s = st_->best;
  ResetOnExit reset{s};
  s.text(1, board).text(2, user_id);
  const int rc = s.step();
  if (rc == SQLITE_DONE) return StoreStatus::NotFound;
  if (rc != SQLITE_ROW) return fail("read own score");
  out.user_id = std::string(user_id);
  out.score = s.column_int(0);
  // The score comes from the table and the rank from memory, so the two agree only while each
  // write updates both.
  out.rank = ranks(board).rank_of(out.score);
  return StoreStatus::Ok;
}

StoreStatus SqliteScoreStore::top(std::string_view board, std::int32_t count, std::vector<RankedScore>& out) {
  out.clear();
  Stmt& s = st_->top;
  ResetOnExit reset{s};
  // `count` goes to LIMIT as it is: 0 gives no rows, and a negative number means no limit in
  // SQLite.
  s.text(1, board).integer(2, count);
  const RankIndex& index = ranks(board);
  int rc = SQLITE_ROW;
  // Rows come by falling score, with user_id settling ties, so equal scores are neighbours and
  // comparing with the last row is enough. If 80 ranks 2nd, a second 80 copies that 2 without
  // another lookup.
  while ((rc = s.step()) == SQLITE_ROW) {
    RankedScore row;
    row.user_id = s.column_text(0);
    row.score = s.column_int(1);
    // Equal scores share the rank of the first of them.
    row.rank = !out.empty() && out.back().score == row.score ? out.back().rank : index.rank_of(row.score);
    out.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) return fail("read top scores");
  return StoreStatus::Ok;
}

// --- the store interface: answered at once ---------------------------------

void SqliteScoreStore::find_user(std::string_view user_id, UserDone done) {
  UserRecord out;
  // The extra out argument picks the in-place overload. It has reset its statement by the time
  // `done` runs, so the callback may call the store again. `done` runs before this function
  // returns.
  const StoreStatus status = find_user(user_id, out);
  done(status, std::move(out));
}

void SqliteScoreStore::add_user(const UserRecord& user, StatusDone done) { done(add_user(user)); }

void SqliteScoreStore::set_profile(std::string_view user_id, std::string_view name, std::int32_t avatar,
                                   StatusDone done) {
  done(set_profile(user_id, name, avatar));
}

void SqliteScoreStore::profiles(const std::vector<std::string>& user_ids, ProfilesDone done) {
  std::vector<Profile> out;
  const StoreStatus status = profiles(user_ids, out);
  done(status, std::move(out));
}

void SqliteScoreStore::submit_score(std::string_view board, std::string_view user_id, std::int64_t score,
                                    BestDone done) {
  std::int64_t best = 0;
  const StoreStatus status = submit_score(board, user_id, score, best);
  // On Failed `best` is still 0, so the callback must look at the status first.
  done(status, best);
}

void SqliteScoreStore::entry(std::string_view board, std::string_view user_id, RowDone done) {
  RankedScore out;
  const StoreStatus status = entry(board, user_id, out);
  done(status, std::move(out));
}

void SqliteScoreStore::top(std::string_view board, std::int32_t count, RowsDone done) {
  std::vector<RankedScore> out;
  const StoreStatus status = top(board, count, out);
  done(status, std::move(out));
}

}  // namespace qv::server
