// The game services' store on one machine: one SQLite file, with a RankIndex
// per board in memory for the ranks.
//
//   auto store = SqliteScoreStore::open(data_dir / "game_services.sqlite", log);
//   if (!store) { /* logged: cannot open, or another server holds the file */ }
//
// Every statement binds its values (no text of a client reaches the SQL). The
// file is held with an exclusive lock while the store is open, so a second
// server on the same data folder fails at start instead of ranking from a stale
// aggregate. WAL journal, synchronous=NORMAL: a power cut may lose the last
// reports, never the file.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "server/rooms/server_core.h"
#include "server/services/rank_index.h"
#include "server/services/score_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qv::server {

class SqliteScoreStore final : public ScoreStore {
 public:
  /// Opens (creating when missing) the store at `path`; null, logged, on failure.
  static std::unique_ptr<SqliteScoreStore> open(const std::filesystem::path& path, LogFn log);
  ~SqliteScoreStore() override;
  SqliteScoreStore(const SqliteScoreStore&) = delete;
  SqliteScoreStore& operator=(const SqliteScoreStore&) = delete;

  void find_user(std::string_view user_id, UserDone done) override;
  void add_user(const UserRecord& user, StatusDone done) override;
  void set_profile(std::string_view user_id, std::string_view name, std::int32_t avatar, StatusDone done) override;
  void profiles(const std::vector<std::string>& user_ids, ProfilesDone done) override;
  void submit_score(std::string_view board, std::string_view user_id, std::int64_t score, BestDone done) override;
  void entry(std::string_view board, std::string_view user_id, RowDone done) override;
  void top(std::string_view board, std::int32_t count, RowsDone done) override;

  // The same operations answered in place: SQLite on this machine answers at once
  // (tools, benchmarks and the store's own tests use these).
  StoreStatus find_user(std::string_view user_id, UserRecord& out);
  StoreStatus add_user(const UserRecord& user);
  StoreStatus set_profile(std::string_view user_id, std::string_view name, std::int32_t avatar);
  StoreStatus profiles(const std::vector<std::string>& user_ids, std::vector<Profile>& out);
  StoreStatus submit_score(std::string_view board, std::string_view user_id, std::int64_t score, std::int64_t& best);
  StoreStatus entry(std::string_view board, std::string_view user_id, RankedScore& out);
  StoreStatus top(std::string_view board, std::int32_t count, std::vector<RankedScore>& out);

  /// Many scores in one transaction, each as `submit_score` (benchmarks and
  /// imports; a million rows take seconds this way instead of minutes).
  StoreStatus submit_many(std::string_view board, const std::vector<std::pair<std::string, std::int64_t>>& scores);

 private:
  struct Statements;
  SqliteScoreStore(sqlite3* db, LogFn log);
  bool prepare();
  bool load_ranks();
  StoreStatus fail(const char* what);
  RankIndex& ranks(std::string_view board);
  StoreStatus submit_one(std::string_view board, std::string_view user_id, std::int64_t score, std::int64_t& best);

  sqlite3* db_ = nullptr;
  LogFn log_;
  std::unique_ptr<Statements> st_;
  std::map<std::string, RankIndex, std::less<>> ranks_;
};

}  // namespace qv::server
