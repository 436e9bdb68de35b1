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
// - The store may answer later. A connection's messages are taken one at a
//   time, in order (a report right after a sign-in sees the sign-in), so its
//   answers go out in the order asked; a connection that closed meanwhile gets
//   nothing, and its waiting messages are dropped. At most `max_waiting` wait
//   in full; those past it are answered too_many_requests in their turn (a
//   stalled store must not make a flooding client's messages pile up).
// - Single-threaded, like the core that calls it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "server/rooms/server_core.h"
#include "server/rooms/service_handler.h"
#include "server/rooms/token_bucket.h"
#include "server/services/score_store.h"

namespace qv::server {

struct GameServicesConfig {
  std::set<std::string, std::less<>> boards = {"quorvane_coins"};  ///< the leaderboard ids served
  double reports_per_s = 1;                                        ///< score reports per user, refill
  double report_burst = 10;                                        ///< score reports per user, bucket size
  double sign_ins_per_s = 0.2;                                     ///< sign-in attempts per connection, refill
  double sign_in_burst = 5;                                        ///< sign-in attempts per connection, bucket size
  std::size_t max_waiting = 16;  ///< messages of one connection kept while the store answers an earlier one
};

class GameServicesCore final : public ServiceHandler {
 public:
  /// `store` must outlive the services.
  GameServicesCore(ScoreStore& store, GameServicesConfig config, LogFn log);

  void handle(ConnId conn, const Decoded& msg, std::int64_t now_ms, ServiceAnswer answer) override;
  void closed(ConnId conn) override;

 private:
  struct Waiting {
    Decoded msg;
    std::int64_t now_ms = 0;
    ServiceAnswer answer;
  };
  struct Session {
    std::string user_id;  ///< empty until signed in
    TokenBucket sign_ins;
    std::uint64_t serial = 0;  ///< tells this session from a later one on a reused id
    bool busy = false;         ///< a message is with the store
    std::deque<Waiting> waiting;
  };
  /// The message being answered: whose, and where its answer goes.
  struct Ticket {
    ConnId conn = 0;
    std::uint64_t serial = 0;
    ServiceAnswer answer;
  };
  using Write = std::function<void(JsonWriter&)>;

  /// The session of `t`, or null when its connection closed meanwhile.
  Session* session(const Ticket& t);
  /// A store callback that runs `f(session, ticket, answer...)` only while the
  /// services and the ticket's connection are still there.
  template <class F>
  auto later(const Ticket& t, F f);
  void run_next(ConnId conn);
  void dispatch(Session& s, const Ticket& t, const Waiting& w);
  void finish(const Ticket& t, const Write& write);

  void sign_in(Session& s, const Ticket& t, const SignInMsg& m, std::int64_t now_ms);
  void check_secret(Session& s, const Ticket& t, const SignInMsg& m, const UserRecord& user);
  void signed_in(Session& s, const Ticket& t, const SignInMsg& m);
  void report(Session& s, const Ticket& t, const ReportScoreMsg& m, std::int64_t now_ms);
  void submit(const Ticket& t, const ReportScoreMsg& m, const std::string& user_id);
  void load_scores(Session& s, const Ticket& t, const LoadScoresMsg& m);
  void load_users(Session& s, const Ticket& t, const LoadUsersMsg& m);
  void error(const Ticket& t, ErrorCode code, std::string text, std::string_view ref);
  void store_failed(const Ticket& t, std::string_view ref);
  void log(LogLevel level, const std::string& line);

  ScoreStore& store_;
  GameServicesConfig config_;
  LogFn log_;
  std::unordered_map<ConnId, Session> sessions_;
  std::unordered_map<std::string, TokenBucket> report_buckets_;  ///< by user id
  std::uint64_t next_serial_ = 1;
  /// Store answers that arrive after the services are gone see it expired.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace qv::server
