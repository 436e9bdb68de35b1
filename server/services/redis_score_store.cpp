// Users and best scores in Redis hashes and sorted sets.
#include "server/services/redis_score_store.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

namespace qv::server {
namespace {

// Registers a user only when the id is free. 1 registered, 0 taken.
constexpr const char* kAddUserScript =
    "if redis.call('EXISTS', KEYS[1]) == 1 then return 0 end "
    "redis.call('HMSET', KEYS[1], 'salt', ARGV[1], 'hash', ARGV[2], 'name', ARGV[3], 'avatar', ARGV[4]) "
    "return 1";

// Sets the profile of a registered user. 1 set, 0 unknown.
constexpr const char* kSetProfileScript =
    "if redis.call('EXISTS', KEYS[1]) == 0 then return 0 end "
    "redis.call('HMSET', KEYS[1], 'name', ARGV[1], 'avatar', ARGV[2]) "
    "return 1";

// Keeps the better of the stored best and the new score; returns the best after.
constexpr const char* kSubmitScript =
    "local cur = redis.call('ZSCORE', KEYS[1], ARGV[1]) "
    "if cur and tonumber(cur) >= tonumber(ARGV[2]) then return cur end "
    "redis.call('ZADD', KEYS[1], ARGV[2], ARGV[1]) "
    "return ARGV[2]";

// The player's score and the number of players strictly above it; nil when the
// player has no score. One script, so both come from the same moment.
constexpr const char* kEntryScript =
    "local s = redis.call('ZSCORE', KEYS[1], ARGV[1]) "
    "if not s then return false end "
    "return {s, redis.call('ZCOUNT', KEYS[1], '(' .. s, '+inf')}";

// The best ARGV[1] members with scores. Among equal scores the board orders by user
// id ascending, while ZREVRANGE orders them descending: so the members strictly
// above the last row's score are taken whole and the ties at it from the low end
// (the caller sorts the rows).
constexpr const char* kTopScript =
    "local n = tonumber(ARGV[1]) "
    "local last = redis.call('ZREVRANGE', KEYS[1], n - 1, n - 1, 'WITHSCORES') "
    "if #last == 0 then return redis.call('ZREVRANGE', KEYS[1], 0, -1, 'WITHSCORES') end "
    "local rows = redis.call('ZREVRANGEBYSCORE', KEYS[1], '+inf', '(' .. last[2], 'WITHSCORES') "
    "local tied = redis.call('ZRANGEBYSCORE', KEYS[1], last[2], last[2], 'WITHSCORES', 'LIMIT', 0, n - #rows / 2) "
    "for i = 1, #tied do rows[#rows + 1] = tied[i] end "
    "return rows";

/// An integer reply, or a string holding an integer (scores come back as text).
std::optional<std::int64_t> as_int(const RedisReply& r) {
  // Integer replies come from script return codes and ZCOUNT, text from ZSCORE and hash fields, so
  // callers need not care which form a value took.
  if (r.kind == RedisReply::Kind::Integer) return r.integer;
  if (r.kind != RedisReply::Kind::String) return std::nullopt;
  std::int64_t v = 0;
  const char* end = r.text.data() + r.text.size();
  const auto [ptr, ec] = std::from_chars(r.text.data(), end, v);
  // The whole text must be a number. "5000" parses, while "12x" or "1e+20" leaves characters over
  // and an empty string sets an error, so all three give no value instead of a partial one.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return v;
}

std::optional<std::int32_t> as_avatar(const RedisReply& r) {
  const auto v = as_int(r);
  // The range is checked while the value is still 64 bits wide: 3000000000 is refused rather than
  // wrapped into some other avatar. A missing field (Nil) also ends up here as no value.
  if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

bool is_text(const RedisReply& r) { return r.kind == RedisReply::Kind::String; }

}  // namespace

RedisScoreStore::RedisScoreStore(RedisLink& link, LogFn log, std::string prefix)
    : link_(link), log_(std::move(log)), prefix_(std::move(prefix)) {}

void RedisScoreStore::log(const std::string& line) const {
  // Calling an empty std::function throws, so a store built without a logger skips the line.
  if (log_) log_(line);
}

// With the prefix "qv:" and the id "u1" the key is "qv:user:u1". Nodes share users only when they
// run with the same prefix.
std::string RedisScoreStore::user_key(std::string_view user_id) const {
  std::string key = prefix_ + "user:";
  key += user_id;
  return key;
}

std::string RedisScoreStore::board_key(std::string_view board) const {
  std::string key = prefix_ + "lb:";
  key += board;
  return key;
}

// `what` is kept as a bare pointer until the reply comes, so it must be a string literal or live
// as long. Exactly one of the two callbacks runs for each reply the link delivers.
void RedisScoreStore::send(const char* what, std::vector<std::string> argv,
                           std::function<void(const RedisReply&)> on_reply, std::function<void()> on_fail) {
  link_.command(std::move(argv), [this, life = std::weak_ptr<int>(alive_), what, on_reply = std::move(on_reply),
                                  on_fail = std::move(on_fail)](const RedisReply& r) {
    // This test comes before any use of `this`. For the same reason an `on_fail` must not touch
    // the store: the ones passed in here capture only the caller's callback or the shared gather
    // state, while an `on_reply` may use `this` freely.
    if (life.expired()) {
      // The store is gone; its caller is told the operation failed.
      on_fail();
      return;
    }
    if (!r.ok()) {
      log(std::string("redis score store: ") + what + " failed: " + (r.text.empty() ? "no answer" : r.text));
      on_fail();
      return;
    }
    on_reply(r);
  });
}

void RedisScoreStore::find_user(std::string_view user_id, UserDone done) {
  // Shared by the link failure and the malformed replies below, so each path answers `done` once.
  auto fail = [done] { done(StoreStatus::Failed, {}); };
  send(
      "find_user", {"HMGET", user_key(user_id), "salt", "hash", "name", "avatar"},
      [this, id = std::string(user_id), done, fail](const RedisReply& r) {
        // HMGET answers one element per requested field, in the order asked, even for a missing
        // key. Another size means the reply cannot be matched to the fields.
        if (r.kind != RedisReply::Kind::Array || r.elements.size() != 4) {
          log("redis score store: find_user: unexpected reply");
          return fail();
        }
        const auto& e = r.elements;
        // A missing key yields Nil for every field, and registration always writes the salt, so a
        // Nil salt is taken as an unknown user. Once a salt is there, any other absent or mistyped
        // field counts as damage and answers Failed, not NotFound.
        if (e[0].kind == RedisReply::Kind::Nil) return done(StoreStatus::NotFound, {});
        const auto avatar = as_avatar(e[3]);
        if (!is_text(e[0]) || !is_text(e[1]) || !is_text(e[2]) || !avatar) {
          log("redis score store: the record of user " + id + " is damaged");
          return fail();
        }
        done(StoreStatus::Ok, UserRecord{id, e[0].text, e[1].text, e[2].text, *avatar});
      },
      fail);
}

// The "1" is EVAL's key count: the next argument becomes KEYS[1] and the rest ARGV[1..4]. Their
// order must match the script, or the salt and hash would land in the wrong fields.
void RedisScoreStore::add_user(const UserRecord& user, StatusDone done) {
  send(
      "add_user",
      {"EVAL", kAddUserScript, "1", user_key(user.user_id), user.salt, user.secret_hash, user.name,
       std::to_string(user.avatar)},
      [done](const RedisReply& r) { done(as_int(r) == 1 ? StoreStatus::Ok : StoreStatus::Exists); },
      [done] { done(StoreStatus::Failed); });
}

// The script's EXISTS test matters because HMSET creates missing keys: without it an unknown id
// would gain a hash with a name and avatar but no salt.
void RedisScoreStore::set_profile(std::string_view user_id, std::string_view name, std::int32_t avatar,
                                  StatusDone done) {
  send(
      "set_profile", {"EVAL", kSetProfileScript, "1", user_key(user_id), std::string(name), std::to_string(avatar)},
      [done](const RedisReply& r) { done(as_int(r) == 1 ? StoreStatus::Ok : StoreStatus::NotFound); },
      [done] { done(StoreStatus::Failed); });
}

void RedisScoreStore::profiles(const std::vector<std::string>& user_ids, ProfilesDone done) {
  // With no ids no command is sent, so no reply would ever trigger the answer; it is given here,
  // before the call returns.
  if (user_ids.empty()) return done(StoreStatus::Ok, {});
  // One HMGET per id, sent together (the link pipelines them); the answer goes
  // out when the last arrives, in the order asked.
  struct Gather {
    std::vector<std::optional<Profile>> found;
    std::size_t left = 0;
    bool failed = false;
    ProfilesDone done;
  };
  // Every reply callback holds a reference, so the state lives until the last of them is done.
  auto g = std::make_shared<Gather>();
  g->found.resize(user_ids.size());
  // The full count is set before the first send, so an early reply cannot bring it to zero while
  // commands are still to go out.
  g->left = user_ids.size();
  g->done = std::move(done);
  // Runs once per id, whether its command succeeded or failed. Even after a failure it waits for
  // the remaining replies, which keeps the final answer to a single call.
  auto one_done = [g] {
    if (--g->left > 0) return;
    if (g->failed) return g->done(StoreStatus::Failed, {});
    std::vector<Profile> out;
    for (auto& p : g->found)
      if (p) out.push_back(std::move(*p));
    g->done(StoreStatus::Ok, std::move(out));
  };
  for (std::size_t i = 0; i < user_ids.size(); ++i) {
    // The id is copied into the callback since the caller's vector may be gone when the reply
    // arrives. Slot `i` keeps the order asked, whatever order the replies come in.
    send(
        "profiles", {"HMGET", user_key(user_ids[i]), "name", "avatar"},
        [this, g, i, id = user_ids[i], one_done](const RedisReply& r) {
          if (r.kind == RedisReply::Kind::Array && r.elements.size() == 2) {
            const auto avatar = as_avatar(r.elements[1]);
            if (is_text(r.elements[0]) && avatar) {
              g->found[i] = Profile{id, r.elements[0].text, *avatar};
            } else if (r.elements[0].kind != RedisReply::Kind::Nil) {
              log("redis score store: the profile of user " + id + " is damaged");
              g->failed = true;
            }
          } else {
            log("redis score store: profiles: unexpected reply");
            g->failed = true;
          }
          one_done();
        },
        [g, one_done] {
          g->failed = true;
          one_done();
        });
  }
}

void RedisScoreStore::submit_score(std::string_view board, std::string_view user_id, std::int64_t score,
                                   BestDone done) {
  send(
      "submit_score", {"EVAL", kSubmitScript, "1", board_key(board), std::string(user_id), std::to_string(score)},
      [this, done](const RedisReply& r) {
        // The script returns the best as text in both branches. With 900 stored, a report of 700
        // leaves the board alone and answers 900; a report of 950 is written and answers 950.
        const auto best = as_int(r);
        if (!best) {
          log("redis score store: submit_score: unexpected reply");
          return done(StoreStatus::Failed, 0);
        }
        done(StoreStatus::Ok, *best);
      },
      [done] { done(StoreStatus::Failed, 0); });
}

void RedisScoreStore::entry(std::string_view board, std::string_view user_id, RowDone done) {
  send(
      "entry", {"EVAL", kEntryScript, "1", board_key(board), std::string(user_id)},
      [this, id = std::string(user_id), done](const RedisReply& r) {
        // The script's `false` reaches the client as Nil, which is how a player without a score is
        // told apart from a bad reply.
        if (r.kind == RedisReply::Kind::Nil) return done(StoreStatus::NotFound, {});
        std::optional<std::int64_t> score, higher;
        if (r.kind == RedisReply::Kind::Array && r.elements.size() == 2) {
          score = as_int(r.elements[0]);
          higher = as_int(r.elements[1]);
        }
        if (!score || !higher) {
          log("redis score store: entry: unexpected reply");
          return done(StoreStatus::Failed, {});
        }
        // Only strictly higher scores are counted, so with 900, 900 and 700 on the board the
        // player at 700 has 2 above and gets rank 3, and both at 900 get rank 1.
        done(StoreStatus::Ok, RankedScore{id, *higher + 1, *score});
      },
      [done] { done(StoreStatus::Failed, {}); });
}

void RedisScoreStore::top(std::string_view board, std::int32_t count, RowsDone done) {
  // For a count of 0 the script would look up index -1, which Redis reads as the last member
  // rather than as none.
  if (count <= 0) return done(StoreStatus::Ok, {});
  send(
      "top", {"EVAL", kTopScript, "1", board_key(board), std::to_string(count)},
      [this, count, done](const RedisReply& r) {
        // The reply is a flat list of id, score, id, score. An even size keeps the `i + 1` below
        // in bounds.
        const bool shaped = r.kind == RedisReply::Kind::Array && r.elements.size() % 2 == 0;
        std::vector<RankedScore> rows;
        for (std::size_t i = 0; shaped && i < r.elements.size(); i += 2) {
          const auto score = as_int(r.elements[i + 1]);
          if (!is_text(r.elements[i]) || !score) break;
          rows.push_back(RankedScore{r.elements[i].text, 0, *score});
        }
        // A bad pair ends the loop early and shows up here: 6 elements should give 3 rows, so
        // stopping after 1 compares 2 with 6 and fails. An empty board passes with 0 equal to 0
        // and answers no rows.
        if (!shaped || rows.size() * 2 != r.elements.size()) {
          log("redis score store: top: unexpected reply");
          return done(StoreStatus::Failed, {});
        }
        // The script's parts arrive in different orders among ties, and the ranks below compare
        // neighbours, so sorting must come first. Rows b 900, a 900, c 700 become a, b, c with
        // ranks 1, 1, 3.
        std::sort(rows.begin(), rows.end(), [](const RankedScore& a, const RankedScore& b) {
          return a.score != b.score ? a.score > b.score : a.user_id < b.user_id;
        });
        if (rows.size() > static_cast<std::size_t>(count)) rows.resize(static_cast<std::size_t>(count));
        // Every player above the last row is among the rows, so ranks follow from them.
        for (std::size_t i = 0; i < rows.size(); ++i)
          rows[i].rank =
              (i > 0 && rows[i].score == rows[i - 1].score) ? rows[i - 1].rank : static_cast<std::int64_t>(i) + 1;
        done(StoreStatus::Ok, std::move(rows));
      },
      [done] { done(StoreStatus::Failed, {}); });
}

}  // namespace qv::server
