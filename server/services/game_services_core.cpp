// Sign-in, score reports and loads: the rules between the wire and the store.
#include "server/services/game_services_core.h"

#include <utility>

#include "server/services/secret_hash.h"

namespace qv::server {

namespace {

// These names go out as the `ref` of an error answer, so the client can tell which request failed.
// They are string literals that live as long as the program, so a store callback that runs later
// can still pass them on as views.
constexpr std::string_view kReport = "report_score";
constexpr std::string_view kLoadScores = "load_scores";
constexpr std::string_view kLoadUsers = "load_users";

// One leaderboard row as a JSON object; load_scores uses it both for the player's own entry and
// for each row of the top list, so the two have the same shape.
void write_row(JsonWriter& w, const RankedScore& row) {
  w.begin_object().field("user_id", row.user_id).field("rank", row.rank).field("score", row.score).end_object();
}

}  // namespace

GameServicesCore::GameServicesCore(ScoreStore& store, GameServicesConfig config, LogFn log)
    : store_(store), config_(std::move(config)), log_(std::move(log)) {}

void GameServicesCore::log(LogLevel level, const std::string& line) { log_.write(level, line); }

// --- one message at a time per connection ------------------------------------

GameServicesCore::Session* GameServicesCore::session(const Ticket& t) {
  // The serial must match as well as the connection id. If connection 7 closes and a new
  // connection 7 gets its own session, that session has another serial, and a late store answer
  // for the old one finds null here instead of the newcomer's session.
  auto it = sessions_.find(t.conn);
  return it == sessions_.end() || it->second.serial != t.serial ? nullptr : &it->second;
}

// Wraps a store callback so that it may run at any later time. `f` runs only while this object and
// the ticket's session both exist, which is why the callbacks below dereference `session(t)`
// without checking it first.
template <class F>
auto GameServicesCore::later(const Ticket& t, F f) {
  return [this, life = std::weak_ptr<int>(alive_), t, f = std::move(f)](auto&&... args) {
    // This test has to come first: `session` reads members of this object, which may be gone once
    // `alive_` has been released.
    if (life.expired()) return;
    if (!session(t)) return;  // the connection closed meanwhile: nobody to answer
    f(std::forward<decltype(args)>(args)...);
  };
}

// Queues the message and starts it if the connection has nothing running. The session is created
// by the first message, with a full sign-in bucket and a fresh serial.
void GameServicesCore::handle(ConnId conn, const Decoded& msg, std::int64_t now_ms, ServiceAnswer answer) {
  auto it = sessions_.find(conn);
  if (it == sessions_.end()) {
    Session fresh;
    fresh.sign_ins = TokenBucket(config_.sign_ins_per_s, config_.sign_in_burst, now_ms);
    fresh.serial = next_serial_++;
    it = sessions_.emplace(conn, std::move(fresh)).first;
  }
  Session& s = it->second;
  // The message being worked on has already left the queue, so it does not count. With max_waiting
  // 2, one request can run and two wait; the next one is queued as a refusal.
  if (s.waiting.size() < config_.max_waiting) {
    s.waiting.push_back(Waiting{msg, now_ms, std::move(answer)});
  } else {
    // Only the refusal is kept, not the message: it goes out in this message's turn.
    std::string ref = "sign_in";
    if (std::holds_alternative<ReportScoreMsg>(msg)) ref = kReport;
    if (std::holds_alternative<LoadScoresMsg>(msg)) ref = kLoadScores;
    if (std::holds_alternative<LoadUsersMsg>(msg)) ref = kLoadUsers;
    s.waiting.push_back(
        Waiting{DecodeError{ErrorCode::TooManyRequests, "too many requests waiting for the store", std::move(ref)},
                now_ms, std::move(answer)});
  }
  run_next(conn);
}

// Erasing the session drops its waiting messages and makes its outstanding tickets stale, so store
// answers still on their way are ignored.
void GameServicesCore::closed(ConnId conn) { sessions_.erase(conn); }

// Starts the oldest waiting message unless one is still running. Both `handle` and `finish` call
// it, so answers leave in the order the messages came.
void GameServicesCore::run_next(ConnId conn) {
  auto it = sessions_.find(conn);
  if (it == sessions_.end()) return;
  Session& s = it->second;
  if (s.busy || s.waiting.empty()) return;
  // The message is moved out of the queue first, because a store that answers at once can finish
  // it, and start the next, before `dispatch` returns.
  Waiting w = std::move(s.waiting.front());
  s.waiting.pop_front();
  // Set before `dispatch` for the same reason: `finish` may already have cleared it by the time
  // `dispatch` returns, and setting it afterwards would block the queue for good.
  s.busy = true;
  const Ticket t{conn, s.serial, std::move(w.answer)};
  dispatch(s, t, w);
}

void GameServicesCore::dispatch(Session& s, const Ticket& t, const Waiting& w) {
  if (const auto* m = std::get_if<SignInMsg>(&w.msg)) return sign_in(s, t, *m, w.now_ms);
  if (const auto* m = std::get_if<ReportScoreMsg>(&w.msg)) return report(s, t, *m, w.now_ms);
  if (const auto* m = std::get_if<LoadScoresMsg>(&w.msg)) return load_scores(s, t, *m);
  if (const auto* m = std::get_if<LoadUsersMsg>(&w.msg)) return load_users(s, t, *m);
  if (const auto* refused = std::get_if<DecodeError>(&w.msg))
    return error(t, refused->code, refused->message, refused->ref);
  // Even an unexpected message type gets an answer, since only `finish` lets the next message run.
  error(t, ErrorCode::UnknownType, "not a game services message", "");
}

// The one way a request ends: it sends the answer, frees the session and starts the next message.
// Each path through a request must get here exactly once; a path that never does leaves the
// connection busy and its queue stuck.
void GameServicesCore::finish(const Ticket& t, const Write& write) {
  Session* s = session(t);
  if (!s) return;
  t.answer(write);
  // Looked up again because sending the answer can end in `closed`, which erases the session and
  // leaves the earlier pointer dangling.
  s = session(t);
  if (!s) return;
  s->busy = false;
  run_next(t.conn);
}

void GameServicesCore::error(const Ticket& t, ErrorCode code, std::string text, std::string_view ref) {
  // The writer borrows `text` and `ref`, so it has to be run before this call returns.
  finish(t, [code, &text, ref](JsonWriter& reply) {
    reply.begin_object()
        .field("t", "error")
        .field("code", static_cast<std::int32_t>(code))
        .field("name", error_name(code))
        .field("message", text)
        .field("ref", ref)
        .end_object();
  });
}

void GameServicesCore::store_failed(const Ticket& t, std::string_view ref) {
  error(t, ErrorCode::StoreFailed, "the store failed; try again later", ref);
}

// --- sign-in -------------------------------------------------------------------

void GameServicesCore::sign_in(Session& s, const Ticket& t, const SignInMsg& m, std::int64_t now_ms) {
  // The token is taken before the store is asked, so attempts with a wrong secret count against
  // the connection's rate too.
  if (!s.sign_ins.take(1, now_ms)) return error(t, ErrorCode::TooManyRequests, "too many sign-ins", "sign_in");
  // The callback holds its own copy of `m`, because the message belongs to `run_next` and is gone
  // once that returns.
  store_.find_user(m.user_id, later(t, [this, t, m](StoreStatus found, UserRecord user) {
                     if (found == StoreStatus::Ok) return check_secret(*session(t), t, m, user);
                     // Only a definite NotFound leads to registration; any other status says
                     // nothing about whether the user exists.
                     if (found != StoreStatus::NotFound) return store_failed(t, "sign_in");
                     user = {m.user_id, make_salt(), "", m.name, m.avatar};
                     if (!user.salt.empty()) user.secret_hash = hash_secret(user.salt, m.secret);
                     // Catches a missing salt as well as a failed hash, since an empty salt leaves
                     // the hash empty. Nothing has been stored at this point.
                     if (user.secret_hash.empty())
                       return error(t, ErrorCode::StoreFailed, "no random source", "sign_in");
                     store_.add_user(user, later(t, [this, t, m, user](StoreStatus added) {
                                       if (added == StoreStatus::Ok) {
                                         log(LogLevel::Info, "user " + m.user_id + " registered");
                                         // The new record passes the same check as an existing
                                         // one. Its name and avatar come from this message, so no
                                         // profile update follows.
                                         return check_secret(*session(t), t, m, user);
                                       }
                                       if (added != StoreStatus::Exists) return store_failed(t, "sign_in");
                                       // Registered by someone else in between (a shared store): check against theirs.
                                       store_.find_user(m.user_id,
                                                        later(t, [this, t, m](StoreStatus again, UserRecord theirs) {
                                                          // NotFound counts as a failure here, so the lookup
                                                          // and registration cannot go round in a loop.
                                                          if (again != StoreStatus::Ok)
                                                            return store_failed(t, "sign_in");
                                                          check_secret(*session(t), t, m, theirs);
                                                        }));
                                     }));
                   }));
}

void GameServicesCore::check_secret(Session& s, const Ticket& t, const SignInMsg& m, const UserRecord& user) {
  // The offered secret is hashed with the stored salt, as at registration, and only the hashes are
  // compared.
  if (!same_hash(hash_secret(user.salt, m.secret), user.secret_hash)) {
    // The user id is someone else's: this connection stays signed out (or as it was).
    log(LogLevel::Warning, "sign-in refused for user " + m.user_id + ": wrong device secret");
    return error(t, ErrorCode::BadCredentials, "this user id belongs to another device", "sign_in");
  }
  // A returning player with an unchanged name and avatar costs no store write.
  if (user.name == m.name && user.avatar == m.avatar) return signed_in(s, t, m);
  store_.set_profile(m.user_id, m.name, m.avatar, later(t, [this, t, m](StoreStatus set) {
                       if (set == StoreStatus::Failed) return store_failed(t, "sign_in");
                       signed_in(*session(t), t, m);
                     }));
}

void GameServicesCore::signed_in(Session& s, const Ticket& t, const SignInMsg& m) {
  // Set before `finish`, which may start the next waiting message at once: a score report queued
  // behind the sign-in must already find the user id.
  s.user_id = m.user_id;
  finish(t, [&m](JsonWriter& reply) {
    reply.begin_object()
        .field("t", "signed_in")
        .field("user_id", m.user_id)
        .field("name", m.name)
        .field("avatar", m.avatar)
        .end_object();
  });
}

// --- scores --------------------------------------------------------------------

void GameServicesCore::report(Session& s, const Ticket& t, const ReportScoreMsg& m, std::int64_t now_ms) {
  if (s.user_id.empty()) return error(t, ErrorCode::NotSignedIn, "sign in first", kReport);
  // Checked before the rate limit, so a report for an unknown board uses up no token.
  if (config_.boards.find(m.board) == config_.boards.end())
    return error(t, ErrorCode::UnknownBoard, "no leaderboard '" + m.board + "'", kReport);
  // The bucket belongs to the user id, not the connection, so reconnecting or signing in on a
  // second connection does not refill it.
  auto bucket = report_buckets_.find(s.user_id);
  if (bucket == report_buckets_.end())
    bucket = report_buckets_.emplace(s.user_id, TokenBucket(config_.reports_per_s, config_.report_burst, now_ms)).first;
  if (!bucket->second.take(1, now_ms)) return error(t, ErrorCode::TooManyRequests, "too many score reports", kReport);
  if (!m.name && !m.avatar) return submit(t, m, s.user_id);
  // The score goes with the player's user id of this moment, whatever happens to the session.
  const std::string user_id = s.user_id;
  store_.find_user(user_id, later(t, [this, t, m, user_id](StoreStatus found, UserRecord user) {
                     if (found != StoreStatus::Ok) return store_failed(t, kReport);
                     // A field the report leaves out keeps its stored value. With "Ann" and avatar
                     // 3 stored, a report carrying only the name "Bo" writes "Bo" and 3.
                     const std::string name = m.name.value_or(user.name);
                     const std::int32_t avatar = m.avatar.value_or(user.avatar);
                     if (name == user.name && avatar == user.avatar) return submit(t, m, user_id);
                     // The profile is written before the score; if that write fails, the score is
                     // not submitted and the client gets an error.
                     store_.set_profile(user_id, name, avatar, later(t, [this, t, m, user_id](StoreStatus set) {
                                          if (set != StoreStatus::Ok) return store_failed(t, kReport);
                                          submit(t, m, user_id);
                                        }));
                   }));
}

void GameServicesCore::submit(const Ticket& t, const ReportScoreMsg& m, const std::string& user_id) {
  // The answer carries the `best` the store hands back, which need not be the score just sent.
  store_.submit_score(
      m.board, user_id, m.score, later(t, [this, t, board = m.board](StoreStatus status, std::int64_t best) {
        if (status != StoreStatus::Ok) return store_failed(t, kReport);
        finish(t, [&board, best](JsonWriter& reply) {
          reply.begin_object().field("t", "score_reported").field("board", board).field("best", best).end_object();
        });
      }));
}

void GameServicesCore::load_scores(Session& s, const Ticket& t, const LoadScoresMsg& m) {
  if (s.user_id.empty()) return error(t, ErrorCode::NotSignedIn, "sign in first", kLoadScores);
  if (config_.boards.find(m.board) == config_.boards.end())
    return error(t, ErrorCode::UnknownBoard, "no leaderboard '" + m.board + "'", kLoadScores);
  // Two store reads in a row, the player's own entry and then the top list. A score stored between
  // them can show in the rows but not in the player's entry.
  store_.entry(m.board, s.user_id, later(t, [this, t, m](StoreStatus own_status, RankedScore own) {
                 // A player without an entry on this board is no error: the status is carried
                 // along and `player` is written as null.
                 if (own_status == StoreStatus::Failed) return store_failed(t, kLoadScores);
                 store_.top(m.board, m.count,
                            later(t, [this, t, m, own_status, own](StoreStatus status, std::vector<RankedScore> rows) {
                              if (status != StoreStatus::Ok) return store_failed(t, kLoadScores);
                              finish(t, [&](JsonWriter& reply) {
                                reply.begin_object().field("t", "scores").field("board", m.board).key("player");
                                if (own_status == StoreStatus::Ok)
                                  write_row(reply, own);
                                else
                                  reply.null();
                                reply.key("rows").begin_array();
                                for (const RankedScore& row : rows) write_row(reply, row);
                                reply.end_array().end_object();
                              });
                            }));
               }));
}

void GameServicesCore::load_users(Session& s, const Ticket& t, const LoadUsersMsg& m) {
  if (s.user_id.empty()) return error(t, ErrorCode::NotSignedIn, "sign in first", kLoadUsers);
  // The answer lists the profiles the store returned, in its order; a requested id missing from
  // them is left out without an error.
  store_.profiles(m.user_ids, later(t, [this, t](StoreStatus status, std::vector<Profile> found) {
                    if (status != StoreStatus::Ok) return store_failed(t, kLoadUsers);
                    finish(t, [&found](JsonWriter& reply) {
                      reply.begin_object().field("t", "users").key("users").begin_array();
                      for (const Profile& p : found)
                        reply.begin_object()
                            .field("user_id", p.user_id)
                            .field("name", p.name)
                            .field("avatar", p.avatar)
                            .end_object();
                      reply.end_array().end_object();
                    });
                  }));
}

}  // namespace qv::server
