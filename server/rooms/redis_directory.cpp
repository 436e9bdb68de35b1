// The room directory in Redis: atomic claims with leases, lookups, seat reservations.
#include "server/rooms/redis_directory.h"

#include "server/rooms/metrics_text.h"

#include <utility>

namespace qv::server {
namespace {

// Extends our lease; takes the code again when it ran out meanwhile (Redis was away
// longer than the lease); leaves it alone when another node holds it now.
// Returns 1 renewed, 2 taken again, 0 lost.
constexpr const char* kRenewScript =
    "local v = redis.call('GET', KEYS[1]) "
    "if v == ARGV[1] then redis.call('PEXPIRE', KEYS[1], ARGV[2]) return 1 end "
    "if not v then redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2]) return 2 end "
    "return 0";

// Deletes the code only while we hold it.
constexpr const char* kReleaseScript =
    "if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end return 0";

}  // namespace

// secret() draws from random_, so the class must declare random_ ahead of run_id_: members are
// initialised in declaration order. advertise() runs in the body because it builds owner_ from
// run_id_.
RedisDirectory::RedisDirectory(RedisLink& link, RedisDirectoryConfig config, LogFn log)
    : link_(link), config_(std::move(config)), log_(std::move(log)), run_id_(secret().substr(0, 16)) {
  advertise(config_.advertised_address);
}

// Call it before the first claim: the renew and release scripts compare the stored value with
// owner_, so codes claimed under a former address would count as another node's.
void RedisDirectory::advertise(std::string address) {
  config_.advertised_address = std::move(address);
  // The run id tells this run's codes from those a crashed run at the same address left.
  owner_ = config_.advertised_address + " " + run_id_;
}

std::string RedisDirectory::room_key(std::string_view name) const {
  std::string key = config_.prefix;
  key += "room:";
  key += name;
  return key;
}

std::string RedisDirectory::secret() { return random_hex(random_, 16); }

bool RedisDirectory::ready() const { return link_.connected() && was_connected_ && now_ms_ >= settle_until_ms_; }

void RedisDirectory::claim(std::string_view name, std::function<void(Claim)> done) {
  // Until the timer has seen the link up (and while it settles) nothing new is claimed.
  if (!link_.connected() || !was_connected_ || now_ms_ < settle_until_ms_) return done(Claim::Unavailable);
  ++metrics_.claims;
  std::string room(name);
  // NX sets the key only when it is absent, and PX gives it the lease in the same command, so two
  // nodes claiming one name cannot both win. The reply may come after this call returns, hence the
  // copy of the name in `room`.
  link_.command({"SET", room_key(name), owner_, "NX", "PX", std::to_string(config_.lease_ms)},
                [this, room, done = std::move(done)](const RedisReply& r) {
                  if (r.kind == RedisReply::Kind::Nil) return done(Claim::Exists);
                  // If Redis set the key but its reply was lost, the name never enters owned_, so
                  // nothing renews it and it lapses with the lease.
                  if (!r.ok()) {
                    ++metrics_.redis_failures;
                    if (log_)
                      log_("directory: claim of " + room + " failed: " + (r.text.empty() ? "no answer" : r.text));
                    return done(Claim::Unavailable);
                  }
                  // Recorded before `done`, so that a release() made from the callback finds the
                  // name. The value is true while the lease is believed held; renew_all() turns it
                  // false on a loss.
                  owned_[room] = true;
                  done(Claim::Claimed);
                });
}

void RedisDirectory::lookup(std::string_view name, std::function<void(Lookup)> done) {
  locate(name, [done = std::move(done)](Location at) { done(at.where); });
}

void RedisDirectory::locate(std::string_view name, std::function<void(Location)> done) {
  if (!link_.connected()) return done(Location{Lookup::Unavailable, {}});
  link_.command({"GET", room_key(name)}, [this, done = std::move(done)](const RedisReply& r) {
    if (r.kind == RedisReply::Kind::Nil) return done(Location{Lookup::Missing, {}});
    if (r.kind != RedisReply::Kind::String) {
      ++metrics_.redis_failures;
      return done(Location{Lookup::Unavailable, {}});
    }
    if (r.text == owner_) return done(Location{Lookup::Here, {}});
    // The value is address, space, run id. A node that advertises no address stores a value
    // starting with the space: the find gives 0, the address comes out empty, and with nowhere to
    // send the player the room is answered as Missing.
    const auto space = r.text.find(' ');
    std::string address = r.text.substr(0, space);
    if (address.empty()) return done(Location{Lookup::Missing, {}});
    done(Location{Lookup::Elsewhere, std::move(address)});
  });
}

void RedisDirectory::release(std::string_view name) {
  auto it = owned_.find(name);
  if (it == owned_.end()) return;
  // Erased before the script is sent, so a renewal reply that comes later finds no entry and
  // changes nothing.
  owned_.erase(it);
  // Not connected: the lease runs out by itself.
  if (!link_.connected()) return;
  link_.command({"EVAL", kReleaseScript, "1", room_key(name), owner_}, [this](const RedisReply& r) {
    if (!r.ok()) ++metrics_.redis_failures;
  });
}

void RedisDirectory::reserve_seat(std::string_view room, std::string_view user_id,
                                  std::function<void(std::optional<std::string>)> done) {
  if (!link_.connected()) return done(std::nullopt);
  std::string seat = secret();
  // Binds the seat to both room and user; take_seat() builds the same text and compares it whole.
  std::string value(room);
  value += '\n';
  value += user_id;
  link_.command({"SET", config_.prefix + "seat:" + seat, value, "PX", std::to_string(config_.seat_ms)},
                [this, seat, done = std::move(done)](const RedisReply& r) {
                  if (!r.ok()) {
                    ++metrics_.redis_failures;
                    return done(std::nullopt);
                  }
                  ++metrics_.seats_reserved;
                  done(seat);
                });
}

void RedisDirectory::take_seat(std::string_view seat, std::string_view room, std::string_view user_id,
                               std::function<void(Seat)> done) {
  if (!link_.connected()) return done(Seat::Unavailable);
  std::string expected(room);
  expected += '\n';
  expected += user_id;
  // GETDEL reads and removes the seat in one step, so of two joins with the same seat only one
  // gets the value. A seat shown with another room or user is used up as well.
  link_.command({"GETDEL", config_.prefix + "seat:" + std::string(seat)},
                [this, expected, done = std::move(done)](const RedisReply& r) {
                  if (r.kind == RedisReply::Kind::String && r.text == expected) {
                    ++metrics_.seats_taken;
                    return done(Seat::Valid);
                  }
                  if (!r.ok()) {
                    ++metrics_.redis_failures;
                    return done(Seat::Unavailable);
                  }
                  ++metrics_.seats_refused;
                  done(Seat::Invalid);
                });
}

// Must be called regularly: claim() and ready() judge by the time and link state stored here, not
// by a clock of their own.
void RedisDirectory::advance(std::int64_t now_ms) {
  now_ms_ = now_ms;
  const bool up = link_.connected();
  const bool back = up && !was_connected_;
  was_connected_ = up;
  if (!up) return;
  // After a reconnect new claims wait for one lease, so that holders whose leases ran out can take
  // their codes again first. With a lease of 30000 ms and the link seen back at 100000, claims
  // start at 130000. The first connection does not wait, as ever_connected_ is still false here.
  if (back && ever_connected_) settle_until_ms_ = now_ms + config_.lease_ms;
  ever_connected_ = true;
  if (!back && now_ms < next_renew_ms_) return;
  // A third of the lease leaves time to retry after a failed round: 30000 ms gives a renewal every
  // 10000. The lower bound covers leases under 3 ms, where the division gives 0.
  next_renew_ms_ = now_ms + std::max<std::int64_t>(1, config_.lease_ms / 3);
  renew_all();
}

void RedisDirectory::renew_all() {
  for (auto& [name, held] : owned_) {
    std::string room = name;
    link_.command({"EVAL", kRenewScript, "1", room_key(name), owner_, std::to_string(config_.lease_ms)},
                  [this, room](const RedisReply& r) {
                    auto it = owned_.find(room);
                    if (it == owned_.end()) return;  // released meanwhile
                    if (r.kind != RedisReply::Kind::Integer) {
                      ++metrics_.redis_failures;
                      return;
                    }
                    if (r.integer == 1) {
                      ++metrics_.lease_renewals;
                      it->second = true;
                    } else if (r.integer == 2) {
                      ++metrics_.lease_reclaims;
                      it->second = true;
                      if (log_) log_("directory: the lease of room " + room + " had run out; taken again");
                    } else if (it->second) {
                      // Only the change from held to lost is counted and logged, not the later
                      // rounds. The entry stays in owned_, so renewal is still tried and takes the
                      // code again once the other node's key is gone.
                      ++metrics_.leases_lost;
                      it->second = false;
                      if (log_)
                        log_("directory: room " + room +
                             " is registered by another node now; its players here go on, no one new can join");
                    }
                  });
  }
}

std::string RedisDirectory::render_metrics() const {
  std::string out;
  auto metric = [&out](const char* name, const char* type, const char* help, std::uint64_t value) {
    AppendMetric(out, name, type, help, value);
  };
  const RedisDirectoryMetrics& m = metrics_;
  // Uses ready(), so it reads 0 while claims settle after a reconnect, even though the link is up.
  metric("qv_directory_up", "gauge", "1 while the room directory in Redis takes new codes.", ready() ? 1 : 0);
  metric("qv_directory_leases", "gauge", "Room codes this node holds in the directory.", owned_.size());
  metric("qv_directory_claims_total", "counter", "Room codes asked for in the directory.", m.claims);
  metric("qv_directory_lease_renewals_total", "counter", "Leases of room codes renewed.", m.lease_renewals);
  metric("qv_directory_lease_reclaims_total", "counter", "Leases that had run out and were taken again.",
         m.lease_reclaims);
  metric("qv_directory_leases_lost_total", "counter", "Room codes found held by another node.", m.leases_lost);
  metric("qv_directory_failures_total", "counter", "Directory commands that failed or got no answer.",
         m.redis_failures);
  metric("qv_directory_seats_reserved_total", "counter", "Seats reserved for redirected joins.", m.seats_reserved);
  metric("qv_directory_seats_taken_total", "counter", "Reserved seats taken by a join here.", m.seats_taken);
  metric("qv_directory_seats_refused_total", "counter", "Joins whose seat was unknown, used or expired.",
         m.seats_refused);
  return out;
}

}  // namespace qv::server
