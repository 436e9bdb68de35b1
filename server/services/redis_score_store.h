// The game services' store shared by several quorvane-server nodes, in Redis.
//
//   RedisScoreStore store(link, log);   // link: the node's RedisLink
//   GameServicesCore services(store, config, log);
//
// Keys (under `prefix`, "qv:" by default):
//   lb:<board>   a sorted set: member the user id, score its best. A report goes
//                through a small Lua script that writes only a higher score (ZADD GT
//                is missing from older Redis), so concurrent nodes never lower a best.
//   user:<id>    a hash: salt, hash (of salt + device secret, never the secret),
//                name, avatar. Registration is one script that writes only when the
//                key is missing, so two nodes cannot both register an id.
// A rank is 1 + the players with a strictly higher score (ZCOUNT over the sorted
// set's skip list, logarithmic: no row is counted). Every command goes argument by
// argument: no client text is part of a command or script text. With Redis away
// every operation answers Failed (logged), later, on the link's thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "server/rooms/redis_link.h"
#include "server/services/score_store.h"

namespace qv::server {

class RedisScoreStore final : public ScoreStore {
 public:
  using LogFn = std::function<void(const std::string&)>;
  /// `link` must outlive the store.
  RedisScoreStore(RedisLink& link, LogFn log, std::string prefix = "qv:");

  void find_user(std::string_view user_id, UserDone done) override;
  void add_user(const UserRecord& user, StatusDone done) override;
  void set_profile(std::string_view user_id, std::string_view name, std::int32_t avatar, StatusDone done) override;
  void profiles(const std::vector<std::string>& user_ids, ProfilesDone done) override;
  void submit_score(std::string_view board, std::string_view user_id, std::int64_t score, BestDone done) override;
  void entry(std::string_view board, std::string_view user_id, RowDone done) override;
  void top(std::string_view board, std::int32_t count, RowsDone done) override;

 private:
  std::string user_key(std::string_view user_id) const;
  std::string board_key(std::string_view board) const;
  /// Sends `argv`; `on_reply` gets the answer only when it is a usable one and the
  /// store is still there; otherwise `on_fail` runs (after the failure is logged).
  void send(const char* what, std::vector<std::string> argv, std::function<void(const RedisReply&)> on_reply,
            std::function<void()> on_fail);
  void log(const std::string& line) const;

  RedisLink& link_;
  LogFn log_;
  std::string prefix_;
  /// Answers that arrive after the store is gone see it expired.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace qv::server
