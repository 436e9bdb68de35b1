// Sign-in, score reports and loads: the rules between the wire and the store.
#include "services/game_services_core.h"

#include <utility>

#include "services/secret_hash.h"

namespace qv::server {

namespace {

void write_row(JsonWriter& w, const RankedScore& row) {
  w.begin_object().field("user_id", row.user_id).field("rank", row.rank).field("score", row.score).end_object();
}

}  // namespace

GameServicesCore::GameServicesCore(ScoreStore& store, GameServicesConfig config, LogFn log)
    : store_(store), config_(std::move(config)), log_(std::move(log)) {}

void GameServicesCore::log(const std::string& line) {
  if (log_) log_(line);
}

void GameServicesCore::error(JsonWriter& reply, ErrorCode code, std::string_view text, std::string_view ref) {
  reply.begin_object()
      .field("t", "error")
      .field("code", static_cast<std::int32_t>(code))
      .field("name", error_name(code))
      .field("message", text)
      .field("ref", ref)
      .end_object();
}

void GameServicesCore::handle(ConnId conn, const Decoded& msg, std::int64_t now_ms, JsonWriter& reply) {
  auto it = sessions_.find(conn);
  if (it == sessions_.end())
    it = sessions_.emplace(conn, Session{"", TokenBucket(config_.sign_ins_per_s, config_.sign_in_burst, now_ms)}).first;
  Session& s = it->second;
  if (const auto* m = std::get_if<SignInMsg>(&msg)) return sign_in(s, *m, now_ms, reply);
  if (const auto* m = std::get_if<ReportScoreMsg>(&msg)) return report(s, *m, now_ms, reply);
  if (const auto* m = std::get_if<LoadScoresMsg>(&msg)) return load_scores(s, *m, reply);
  if (const auto* m = std::get_if<LoadUsersMsg>(&msg)) return load_users(s, *m, reply);
  error(reply, ErrorCode::UnknownType, "not a game services message", "");
}

void GameServicesCore::closed(ConnId conn) { sessions_.erase(conn); }

void GameServicesCore::sign_in(Session& s, const SignInMsg& m, std::int64_t now_ms, JsonWriter& reply) {
  if (!s.sign_ins.take(1, now_ms)) return error(reply, ErrorCode::TooManyRequests, "too many sign-ins", "sign_in");
  UserRecord user;
  StoreStatus found = store_.find_user(m.user_id, user);
  if (found == StoreStatus::NotFound) {
    user = {m.user_id, make_salt(), "", m.name, m.avatar};
    if (!user.salt.empty()) user.secret_hash = hash_secret(user.salt, m.secret);
    if (user.secret_hash.empty()) return error(reply, ErrorCode::StoreFailed, "no random source", "sign_in");
    found = store_.add_user(user);
    if (found == StoreStatus::Ok) {
      log("user " + m.user_id + " registered");
    } else if (found == StoreStatus::Exists) {
      // Registered by someone else in between (a shared store): check against theirs.
      found = store_.find_user(m.user_id, user);
    }
  }
  if (found == StoreStatus::Failed || found == StoreStatus::NotFound || found == StoreStatus::Exists)
    return error(reply, ErrorCode::StoreFailed, "the store failed; try again later", "sign_in");
  if (!same_hash(hash_secret(user.salt, m.secret), user.secret_hash)) {
    // The user id is someone else's: this connection stays signed out (or as it was).
    log("sign-in refused for user " + m.user_id + ": wrong device secret");
    return error(reply, ErrorCode::BadCredentials, "this user id belongs to another device", "sign_in");
  }
  if ((user.name != m.name || user.avatar != m.avatar) &&
      store_.set_profile(m.user_id, m.name, m.avatar) == StoreStatus::Failed)
    return error(reply, ErrorCode::StoreFailed, "the store failed; try again later", "sign_in");
  s.user_id = m.user_id;
  reply.begin_object()
      .field("t", "signed_in")
      .field("user_id", m.user_id)
      .field("name", m.name)
      .field("avatar", m.avatar)
      .end_object();
}

void GameServicesCore::report(Session& s, const ReportScoreMsg& m, std::int64_t now_ms, JsonWriter& reply) {
  constexpr std::string_view ref = "report_score";
  if (s.user_id.empty()) return error(reply, ErrorCode::NotSignedIn, "sign in first", ref);
  if (config_.boards.find(m.board) == config_.boards.end())
    return error(reply, ErrorCode::UnknownBoard, "no leaderboard '" + m.board + "'", ref);
  auto bucket = report_buckets_.find(s.user_id);
  if (bucket == report_buckets_.end())
    bucket = report_buckets_.emplace(s.user_id, TokenBucket(config_.reports_per_s, config_.report_burst, now_ms)).first;
  if (!bucket->second.take(1, now_ms)) return error(reply, ErrorCode::TooManyRequests, "too many score reports", ref);
  if (m.name || m.avatar) {
    UserRecord user;
    if (store_.find_user(s.user_id, user) != StoreStatus::Ok)
      return error(reply, ErrorCode::StoreFailed, "the store failed; try again later", ref);
    const std::string name = m.name.value_or(user.name);
    const std::int32_t avatar = m.avatar.value_or(user.avatar);
    if ((name != user.name || avatar != user.avatar) && store_.set_profile(s.user_id, name, avatar) != StoreStatus::Ok)
      return error(reply, ErrorCode::StoreFailed, "the store failed; try again later", ref);
  }
  std::int64_t best = 0;
  if (store_.submit_score(m.board, s.user_id, m.score, best) != StoreStatus::Ok)
    return error(reply, ErrorCode::StoreFailed, "the store failed; try again later", ref);
  reply.begin_object().field("t", "score_reported").field("board", m.board).field("best", best).end_object();
}

void GameServicesCore::load_scores(Session& s, const LoadScoresMsg& m, JsonWriter& reply) {
  constexpr std::string_view ref = "load_scores";
  if (s.user_id.empty()) return error(reply, ErrorCode::NotSignedIn, "sign in first", ref);
  if (config_.boards.find(m.board) == config_.boards.end())
    return error(reply, ErrorCode::UnknownBoard, "no leaderboard '" + m.board + "'", ref);
  RankedScore own;
  const StoreStatus own_status = store_.entry(m.board, s.user_id, own);
  std::vector<RankedScore> rows;
  if (own_status == StoreStatus::Failed || store_.top(m.board, m.count, rows) != StoreStatus::Ok)
    return error(reply, ErrorCode::StoreFailed, "the store failed; try again later", ref);
  reply.begin_object().field("t", "scores").field("board", m.board).key("player");
  if (own_status == StoreStatus::Ok)
    write_row(reply, own);
  else
    reply.null();
  reply.key("rows").begin_array();
  for (const RankedScore& row : rows) write_row(reply, row);
  reply.end_array().end_object();
}

void GameServicesCore::load_users(Session& s, const LoadUsersMsg& m, JsonWriter& reply) {
  constexpr std::string_view ref = "load_users";
  if (s.user_id.empty()) return error(reply, ErrorCode::NotSignedIn, "sign in first", ref);
  std::vector<Profile> found;
  if (store_.profiles(m.user_ids, found) != StoreStatus::Ok)
    return error(reply, ErrorCode::StoreFailed, "the store failed; try again later", ref);
  reply.begin_object().field("t", "users").key("users").begin_array();
  for (const Profile& p : found)
    reply.begin_object().field("user_id", p.user_id).field("name", p.name).field("avatar", p.avatar).end_object();
  reply.end_array().end_object();
}

}  // namespace qv::server
