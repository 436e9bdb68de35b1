// The game services client: requests in order on one connection, answers matched
// in order, a fresh sign-in after a drop.
#include "platform/remote/remote_game_services.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/remote/utf8_text.h"
#include "server/protocol/name_text.h"

namespace qv::remote {
namespace {

using nlohmann::json;

/// Bounds of the server (docs/protocol.md §12).
constexpr std::size_t kMaxNameBytes = 64;
constexpr std::int32_t kMaxRows = 100;
constexpr std::size_t kMaxIds = 100;

// These two lists decide which messages use up an entry of in_flight_: the four answers, and an
// error whose `ref` names one of the four requests. A type missing here would leave its request at
// the front and shift every later answer onto the wrong one.
bool is_services_answer(std::string_view t) {
  return t == "signed_in" || t == "score_reported" || t == "scores" || t == "users";
}
bool is_services_request(std::string_view t) {
  return t == "sign_in" || t == "report_score" || t == "load_scores" || t == "load_users";
}

// A missing key or a value of another type gives an empty string, so a malformed answer cannot
// throw out of on_frame.
std::string text_of(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}
std::int64_t int_of(const json& j, const char* key, std::int64_t fallback = 0) {
  auto it = j.find(key);
  return it != j.end() && it->is_number_integer() ? it->get<std::int64_t>() : fallback;
}

/// JSON text that never throws: a byte that is not UTF-8 becomes U+FFFD.
std::string to_text(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

LeaderboardScore row_of(const json& j) {
  LeaderboardScore row;
  row.user_id = text_of(j, "user_id");
  // Clamped before narrowing: a rank of 5000000000 becomes 2147483647 and -3 becomes 0, where a
  // bare cast could wrap.
  row.rank = static_cast<std::int32_t>(std::clamp<std::int64_t>(int_of(j, "rank"), 0, INT32_MAX));
  row.value = int_of(j, "score");
  return row;
}

}  // namespace

RemoteGameServices::RemoteGameServices(RemoteGameServicesSettings settings, std::unique_ptr<RoomTransport> transport,
                                       Log& log, MainThreadQueue& queue)
    : settings_(std::move(settings)), transport_(std::move(transport)), log_(log), queue_(queue) {}

RemoteGameServices::~RemoteGameServices() {
  // The handlers given to the transport hold `this`, so the connection is closed before the
  // members go.
  if (transport_) transport_->close();
}

void RemoteGameServices::set_local_profile(std::string_view name, std::int32_t avatar_index) {
  const std::string cut = repair_utf8(cut_utf8(name, kMaxNameBytes));
  const std::int32_t avatar = std::clamp(avatar_index, -1, 1023);
  // Compared after cutting and clamping, so setting the same profile again, even an overlong one,
  // does not mark it for sending.
  if (cut == name_ && avatar == avatar_) return;
  name_ = cut;
  avatar_ = avatar;
  profile_unsent_ = true;
}

std::string RemoteGameServices::sign_in_message() const {
  return to_text(json{{"t", "sign_in"},
                      {"user_id", settings_.identity->user_id},
                      {"secret", settings_.identity->secret},
                      {"name", name_},
                      {"avatar", avatar_}});
}

// Callers during an attempt join its waiters, and only an idle service starts a connection. The
// immediate answers are posted too, so on_done does not run inside this call.
void RemoteGameServices::sign_in(std::function<void(SignInStatus)> on_done) {
  auto answer = [this, &on_done](SignInStatus status) {
    queue_.post([done = std::move(on_done), status] {
      if (done) done(status);
    });
  };
  if (!settings_.identity) return answer(SignInStatus::NotAvailable);
  if (state_ == State::Refused) return answer(SignInStatus::Failed);
  if (state_ == State::Ready) return answer(SignInStatus::Success);
  sign_in_waiters_.push_back(std::move(on_done));
  if (state_ == State::Idle) connect();
}

void RemoteGameServices::connect() {
  state_ = State::Connecting;
  RoomTransport::Events events;
  events.opened = [this] { on_opened(); };
  events.frame = [this](std::string_view frame) { on_frame(frame); };
  events.closed = [this](std::string_view cause) { on_closed(cause); };
  transport_->connect(settings_.server_address, std::move(events));
}

void RemoteGameServices::on_opened() {
  // Both messages go in one frame, but only the sign-in gets an in_flight_ entry: the welcome is
  // skipped in on_frame and must not use one up. The sign-in carries name and avatar, hence the
  // cleared flag.
  state_ = State::SigningIn;
  const std::string hello = to_text(json{{"t", "hello"}, {"app_version", settings_.app_version}});
  transport_->send("[" + hello + "," + sign_in_message() + "]");
  profile_unsent_ = false;
  in_flight_.push_back(Request{"", SignInWait{}});
}

// Before the first successful sign-in a request fails at once. signed_in_ stays true after a drop,
// so later requests wait here and bring the connection back up. An entry joins in_flight_ as its
// message is sent, which keeps the queue in the order of the answers.
void RemoteGameServices::send_or_queue(Request request) {
  if (!signed_in_ || state_ == State::Refused) {
    fail(request.wait);
    return;
  }
  if (state_ == State::Ready) {
    transport_->send(request.message);
    in_flight_.push_back(std::move(request));
    return;
  }
  // The connection dropped after a sign-in: sign in again, then send.
  waiting_.push_back(std::move(request));
  if (state_ == State::Idle) connect();
}

// Gives the waiting callback its empty result: false, a default page or no profiles. It is posted,
// so a callback that issues a new request does not run in the middle of the clearing.
void RemoteGameServices::fail(Wait& wait) {
  if (auto* w = std::get_if<ReportWait>(&wait)) {
    queue_.post([done = std::move(w->done)] {
      if (done) done(false);
    });
  } else if (auto* s = std::get_if<ScoresWait>(&wait)) {
    queue_.post([done = std::move(s->done)] {
      if (done) done(LeaderboardPage{});
    });
  } else if (auto* u = std::get_if<UsersWait>(&wait)) {
    queue_.post([done = std::move(u->done)] {
      if (done) done({});
    });
  } else {
    finish_sign_in(SignInStatus::Failed);
  }
}

void RemoteGameServices::fail_all(std::deque<Request>& requests) {
  // Swapped out first, so the member queue is already empty while the entries are failed.
  std::deque<Request> failed;
  failed.swap(requests);
  for (Request& r : failed) fail(r.wait);
}

void RemoteGameServices::finish_sign_in(SignInStatus status) {
  std::vector<std::function<void(SignInStatus)>> waiters;
  // Emptied before anything is posted, so a sign_in made from one of these callbacks belongs to
  // the next attempt. A second call finds no waiters and does nothing.
  waiters.swap(sign_in_waiters_);
  for (auto& done : waiters)
    queue_.post([done = std::move(done), status] {
      if (done) done(status);
    });
}

void RemoteGameServices::on_closed(std::string_view cause) {
  // Refused must outlast the connection; Idle would let the next sign_in try the rejected identity
  // again.
  if (state_ != State::Refused) state_ = State::Idle;
  if (!in_flight_.empty() || !waiting_.empty())
    log_.warn("game services: the connection to " + settings_.server_address + " ended (" + std::string(cause) + "); " +
              std::to_string(in_flight_.size() + waiting_.size()) + " request(s) failed");
  else
    log_.info("game services: the connection to " + settings_.server_address + " ended (" + std::string(cause) + ")");
  fail_all(in_flight_);
  fail_all(waiting_);
  // Still needed after fail_all: when the connection ends before it opened, no sign-in entry is in
  // flight, and the waiters would otherwise never hear back.
  finish_sign_in(SignInStatus::Failed);
}

void RemoteGameServices::on_frame(std::string_view frame) {
  // With exceptions turned off, bad JSON comes back as a discarded value instead of a throw.
  json parsed = json::parse(frame, nullptr, false);
  if (parsed.is_discarded()) {
    log_.warn("game services: the server sent a frame that is not JSON; ignored");
    return;
  }
  std::vector<json> messages;
  if (parsed.is_array())
    for (json& m : parsed) messages.push_back(std::move(m));
  else
    messages.push_back(std::move(parsed));

  for (const json& m : messages) {
    if (!m.is_object()) continue;
    const std::string t = text_of(m, "t");
    const bool error = t == "error";
    if (!is_services_answer(t) && !(error && is_services_request(text_of(m, "ref")))) {
      if (error) log_.warn("game services: server error " + text_of(m, "name") + ": " + text_of(m, "message"));
      continue;  // welcome, and anything of the rooms' side
    }
    if (in_flight_.empty()) {
      log_.warn("game services: an answer \"" + t + "\" that nothing waits for; ignored");
      continue;
    }
    // Answers carry no request id here, so the oldest entry is taken to be the one answered. An
    // error about a request consumes its entry as well, which keeps the following answers aligned.
    Request request = std::move(in_flight_.front());
    in_flight_.pop_front();
    if (error)
      log_.warn("game services: " + text_of(m, "ref") + " refused: " + text_of(m, "name") + " (" +
                text_of(m, "message") + ")");

    if (std::holds_alternative<SignInWait>(request.wait)) {
      if (t == "signed_in") {
        // Ready must be set before the waiting requests are replayed, or send_or_queue would put
        // them back into waiting_. The swap lets that queue be refilled without disturbing the
        // loop.
        state_ = State::Ready;
        signed_in_ = true;
        log_.info("game services: signed in as " + settings_.identity->user_id);
        finish_sign_in(SignInStatus::Success);
        std::deque<Request> later;
        later.swap(waiting_);
        for (Request& r : later) send_or_queue(std::move(r));
      } else {
        // A refused identity is final for this run; anything else (a store
        // failure, a flood limit) ends this connection and a later request tries again.
        const bool refused = text_of(m, "name") == "bad_credentials";
        // The state is set before the transport closes. Messages left in this frame then find
        // in_flight_ empty and are logged and ignored.
        state_ = refused ? State::Refused : State::Idle;
        transport_->close();
        fail_all(in_flight_);
        fail_all(waiting_);
        finish_sign_in(SignInStatus::Failed);
      }
    } else if (auto* report = std::get_if<ReportWait>(&request.wait)) {
      // Runs directly in the frame handler, unlike failures from fail(), which are posted. An
      // error answer gives false.
      if (report->done) report->done(t == "score_reported");
    } else if (auto* scores = std::get_if<ScoresWait>(&request.wait)) {
      LeaderboardPage page;
      // An error leaves the page as constructed, without setting `valid`; a real answer with no
      // rows sets it and has an empty list. When the server sends no player row, the player's own
      // id is still filled in.
      if (t == "scores") {
        page.valid = true;
        auto player = m.find("player");
        if (player != m.end() && player->is_object())
          page.player = row_of(*player);
        else
          page.player.user_id = settings_.identity->user_id;
        auto rows = m.find("rows");
        if (rows != m.end() && rows->is_array())
          for (const json& r : *rows)
            if (r.is_object()) page.scores.push_back(row_of(r));
      }
      if (scores->done) scores->done(std::move(page));
    } else if (auto* users = std::get_if<UsersWait>(&request.wait)) {
      std::vector<UserProfile> profiles;
      auto list = m.find("users");
      if (t == "users" && list != m.end() && list->is_array())
        for (const json& u : *list)
          if (u.is_object())
            profiles.push_back(
                {text_of(u, "user_id"), server::shown_name(text_of(u, "name")),
                 static_cast<std::int32_t>(std::clamp<std::int64_t>(int_of(u, "avatar", -1), -1, 1023))});
      if (users->done) users->done(std::move(profiles));
    }
  }
}

void RemoteGameServices::report_score(std::string_view leaderboard_id, std::int64_t score,
                                      std::function<void(bool ok)> on_done) {
  json m = {{"t", "report_score"}, {"board", std::string(leaderboard_id)}, {"score", score}};
  // A changed profile rides along with the next score. Before a sign-in the flag is left set,
  // because the request is about to fail and the change would be lost.
  if (profile_unsent_ && signed_in_) {
    m["name"] = name_;
    m["avatar"] = avatar_;
    profile_unsent_ = false;
  }
  send_or_queue(Request{to_text(m), ReportWait{std::move(on_done)}});
}

void RemoteGameServices::load_scores(const LeaderboardQuery& query, std::function<void(LeaderboardPage)> on_done) {
  // The count is forced into the server's range: 0 asks for 1 row and 500 asks for 100.
  const json m = {{"t", "load_scores"},
                  {"board", query.leaderboard_id},
                  {"count", std::clamp<std::int32_t>(query.row_count, 1, kMaxRows)}};
  send_or_queue(Request{to_text(m), ScoresWait{std::move(on_done)}});
}

void RemoteGameServices::load_users(const std::vector<std::string>& user_ids,
                                    std::function<void(std::vector<UserProfile>)> on_done) {
  json ids = json::array();
  // Ids past the hundredth are left out rather than sent in a second request, so on_done runs
  // once, with profiles for the first 100 at most.
  for (std::size_t i = 0; i < user_ids.size() && i < kMaxIds; ++i) ids.push_back(repair_utf8(user_ids[i]));
  if (user_ids.size() > kMaxIds) log_.warn("game services: profiles asked for more than 100 users; the first 100 load");
  send_or_queue(Request{to_text(json{{"t", "load_users"}, {"user_ids", ids}}), UsersWait{std::move(on_done)}});
}

}  // namespace qv::remote
