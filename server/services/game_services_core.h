// The game services of quorvane-server: sign-in with a device secret, best
// scores per leaderboard, the top rows with the player's own rank, profiles.
// It answers the services messages the room core hands it (docs/protocol.md §12)
// and keeps its data in a ScoreStore.
//
//   SqliteScoreStore store = ...;
//   GameServicesCore services(store, GameServicesConfig{{"quorvane_coins"}}, log);
//   ServerCore core(CoreConfig{limits, nullptr, log, &services});
//
// Rules:
// - Sign-in is per connection. The first sign-in of a user id registers it with
//   a salted hash of its secret; later ones must show the same secret. The
//   scores a connection reports are always its signed-in user's: a message names
//   no user for a score.
// - A refused message (unknown board, score out of range, bad name, too many
//   reports, not signed in, wrong secret) gets an `error` answer, stores
//   nothing, and the connection goes on.
// - Reports are limited per user (not per connection, so a second connection
//   gains nothing), sign-ins per connection.
// - Single-threaded, like the core that calls it.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

#include "rooms/server_core.h"
#include "rooms/service_handler.h"
#include "rooms/token_bucket.h"
#include "services/score_store.h"

namespace qv::server {

struct GameServicesConfig {
  std::set<std::string, std::less<>> boards = {"quorvane_coins"};  ///< the leaderboard ids served
  double reports_per_s = 1;                                        ///< score reports per user, refill
  double report_burst = 10;                                        ///< score reports per user, bucket size
  double sign_ins_per_s = 0.2;                                     ///< sign-in attempts per connection, refill
  double sign_in_burst = 5;                                        ///< sign-in attempts per connection, bucket size
};

class GameServicesCore final : public ServiceHandler {
 public:
  /// `store` must outlive the services.
  GameServicesCore(ScoreStore& store, GameServicesConfig config, LogFn log);

  void handle(ConnId conn, const Decoded& msg, std::int64_t now_ms, JsonWriter& reply) override;
  void closed(ConnId conn) override;

 private:
  struct Session {
    std::string user_id;  ///< empty until signed in
    TokenBucket sign_ins;
  };

  void sign_in(Session& s, const SignInMsg& m, std::int64_t now_ms, JsonWriter& reply);
  void report(Session& s, const ReportScoreMsg& m, std::int64_t now_ms, JsonWriter& reply);
  void load_scores(Session& s, const LoadScoresMsg& m, JsonWriter& reply);
  void load_users(Session& s, const LoadUsersMsg& m, JsonWriter& reply);
  void error(JsonWriter& reply, ErrorCode code, std::string_view text, std::string_view ref);
  void log(const std::string& line);

  ScoreStore& store_;
  GameServicesConfig config_;
  LogFn log_;
  std::unordered_map<ConnId, Session> sessions_;
  std::unordered_map<std::string, TokenBucket> report_buckets_;  ///< by user id
};

}  // namespace qv::server
