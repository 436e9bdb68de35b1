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

#include "rooms/server_core.h"
#include "services/rank_index.h"
#include "services/score_store.h"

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

  StoreStatus find_user(std::string_view user_id, UserRecord& out) override;
  StoreStatus add_user(const UserRecord& user) override;
  StoreStatus set_profile(std::string_view user_id, std::string_view name, std::int32_t avatar) override;
  StoreStatus profiles(const std::vector<std::string>& user_ids, std::vector<Profile>& out) override;
  StoreStatus submit_score(std::string_view board, std::string_view user_id, std::int64_t score,
                           std::int64_t& best) override;
  StoreStatus entry(std::string_view board, std::string_view user_id, RankedScore& out) override;
  StoreStatus top(std::string_view board, std::int32_t count, std::vector<RankedScore>& out) override;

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
