// The quick-match queue in Redis: one script takes the oldest live entry or adds ours.
#include "server/rooms/redis_match_queue.h"

#include "server/rooms/metrics_text.h"

#include <utility>
#include <vector>

namespace qv::server {
namespace {

// KEYS[1] the list of the app version. ARGV: 1 prefix, 2 our room, 3 our entry value,
// 4 lease ms, 5 our user id, 6 seat secret, 7 seat ms, 8 our address.
// Returns 0 (added: we wait) or {room, address, value} of the entry taken.
constexpr const char* kPairOrWaitScript = R"(
local skipped = {}
local found = nil
while true do
  local id = redis.call('LPOP', KEYS[1])
  if not id then break end
  local key = ARGV[1] .. 'qentry:' .. id
  local v = redis.call('GET', key)
  if v then
    local nl = string.find(v, '\n', 1, true)
    if nl and string.sub(v, nl + 1) ~= ARGV[5] then
      redis.call('DEL', key)
      found = {id, string.sub(v, 1, nl - 1), v}
      break
    end
    table.insert(skipped, id)
  end
end
for i = #skipped, 1, -1 do redis.call('LPUSH', KEYS[1], skipped[i]) end
if found then
  if found[2] ~= ARGV[8] then
    redis.call('SET', ARGV[1] .. 'seat:' .. ARGV[6], found[1] .. '\n' .. ARGV[5], 'PX', ARGV[7])
  end
  return found
end
redis.call('SET', ARGV[1] .. 'qentry:' .. ARGV[2], ARGV[3], 'PX', ARGV[4])
redis.call('RPUSH', KEYS[1], ARGV[2])
return 0
)";

// Puts an entry back at the front, unless it is there again already.
// KEYS[1] the entry, KEYS[2] the list; ARGV: 1 value, 2 lease ms, 3 room.
constexpr const char* kPutBackScript =
    "if redis.call('SET', KEYS[1], ARGV[1], 'NX', 'PX', ARGV[2]) then "
    "redis.call('LPUSH', KEYS[2], ARGV[3]) return 1 end return 0";

/// A taken entry as the core keeps it to give back: the list key's length, ':', the
/// list key, then the entry's value.
std::string pack(const std::string& list_key, const std::string& value) {
  return std::to_string(list_key.size()) + ":" + list_key + value;
}
bool unpack(const std::string& packed, std::string& list_key, std::string& value) {
  const auto colon = packed.find(':');
  if (colon == std::string::npos) return false;
  std::size_t n = 0;
  for (std::size_t i = 0; i < colon; ++i) {
    if (packed[i] < '0' || packed[i] > '9') return false;
    n = n * 10 + static_cast<std::size_t>(packed[i] - '0');
  }
  if (packed.size() < colon + 1 + n) return false;
  list_key = packed.substr(colon + 1, n);
  value = packed.substr(colon + 1 + n);
  return true;
}

}  // namespace

RedisMatchQueue::RedisMatchQueue(RedisLink& link, RedisMatchQueueConfig config, LogFn log)
    : link_(link), config_(std::move(config)), log_(std::move(log)) {}

void RedisMatchQueue::pair_or_wait(const Entry& mine, std::function<void(Outcome, Partner)> done) {
  if (!link_.connected()) return done(Outcome::Unavailable, {});
  std::string list_key = config_.prefix + "queue:" + mine.app_version;
  std::string value = config_.advertised_address + "\n" + mine.user_id;
  std::string seat = random_hex(random_, 16);
  std::string room = mine.room;
  link_.command(
      {"EVAL", kPairOrWaitScript, "1", list_key, config_.prefix, room, value, std::to_string(config_.lease_ms),
       mine.user_id, seat, std::to_string(config_.seat_ms), config_.advertised_address},
      [this, list_key, value, seat, room, done = std::move(done)](const RedisReply& r) {
        if (r.kind == RedisReply::Kind::Integer) {
          ++metrics_.entries_added;
          entries_[room] = Held{list_key, value, 0};
          return done(Outcome::Waiting, {});
        }
        if (r.kind == RedisReply::Kind::Array && r.elements.size() == 3) {
          ++metrics_.pairs_taken;
          const std::string& address = r.elements[1].text;
          Partner p{r.elements[0].text, {}, {}, pack(list_key, r.elements[2].text)};
          if (address != config_.advertised_address) {
            p.address = address;
            p.seat = seat;
          }
          return done(Outcome::Paired, std::move(p));
        }
        ++metrics_.redis_failures;
        if (log_) log_("queue: take-or-add failed: " + (r.text.empty() ? "no answer" : r.text));
        done(Outcome::Unavailable, {});
      });
}

void RedisMatchQueue::withdraw(std::string_view room) {
  auto it = entries_.find(room);
  if (it == entries_.end()) return;
  entries_.erase(it);
  // Not connected: the lease runs out by itself. The name in the list is skipped later.
  if (!link_.connected()) return;
  link_.command({"DEL", config_.prefix + "qentry:" + std::string(room)}, [this](const RedisReply& r) {
    if (!r.ok()) ++metrics_.redis_failures;
  });
}

void RedisMatchQueue::give_back(const Partner& partner) {
  std::string list_key, value;
  if (!unpack(partner.entry, list_key, value)) return;
  put_back(partner.room, list_key, value);
}

void RedisMatchQueue::put_back(const std::string& room, const std::string& list_key, const std::string& value) {
  if (!link_.connected()) return;
  ++metrics_.given_back;
  link_.command({"EVAL", kPutBackScript, "2", config_.prefix + "qentry:" + room, list_key, value,
                 std::to_string(config_.lease_ms), room},
                [this](const RedisReply& r) {
                  if (!r.ok()) ++metrics_.redis_failures;
                });
}

void RedisMatchQueue::advance(std::int64_t now_ms) {
  now_ms_ = now_ms;
  if (!link_.connected() || now_ms < next_renew_ms_) return;
  const std::int64_t every_ms = std::max<std::int64_t>(1, config_.lease_ms / 3);
  next_renew_ms_ = now_ms + every_ms;
  for (auto& [name, held] : entries_) {
    if (held.taken_ms != 0) {
      // Taken, and the newcomer has had a seat's lifetime to come: it will not.
      if (now_ms - held.taken_ms < config_.seat_ms + every_ms) continue;
      held.taken_ms = 0;
      if (log_) log_("queue: the partner of room " + name + " never came; it waits again");
      put_back(name, held.list_key, held.value);
      continue;
    }
    std::string room = name;
    link_.command({"PEXPIRE", config_.prefix + "qentry:" + name, std::to_string(config_.lease_ms)},
                  [this, room](const RedisReply& r) {
                    auto it = entries_.find(room);
                    if (it == entries_.end()) return;  // seated or withdrawn meanwhile
                    if (r.kind != RedisReply::Kind::Integer) {
                      ++metrics_.redis_failures;
                      return;
                    }
                    if (r.integer == 0 && it->second.taken_ms == 0) it->second.taken_ms = now_ms_;
                  });
  }
}

std::string RedisMatchQueue::render_metrics() const {
  std::string out;
  auto metric = [&out](const char* name, const char* type, const char* help, std::uint64_t value) {
    AppendMetric(out, name, type, help, value);
  };
  const RedisMatchQueueMetrics& m = metrics_;
  metric("qv_queue_entries", "gauge", "Quick-match entries of this node's waiting players in Redis.", entries_.size());
  metric("qv_queue_pairs_taken_total", "counter", "Entries in Redis this node took for a newcomer.", m.pairs_taken);
  metric("qv_queue_entries_added_total", "counter", "Newcomers of this node added to the queue in Redis.",
         m.entries_added);
  metric("qv_queue_given_back_total", "counter", "Taken entries put back at the front of the queue.", m.given_back);
  metric("qv_queue_failures_total", "counter", "Queue commands that failed or got no answer.", m.redis_failures);
  return out;
}

}  // namespace qv::server
