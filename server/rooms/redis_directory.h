// The room directory shared by several quorvane-server nodes, kept in Redis.
//
// Keys (under `prefix`, "qv:" by default):
//   room:<name>  the owning node's advertised address, a space and the node's run id;
//                set with NX so that a code taken on any node cannot be created
//                elsewhere, with a lease (PX) that the owner renews every third of it.
//                A node that dies stops renewing: its codes are free once the lease ends.
//   seat:<secret>  "<room>\n<user id>", a seat reserved by the node that redirected a
//                join, for `seat_ms`; the owning node takes it once (GETDEL).
// Renewal and release compare the owner first (a Lua script), so a node never
// extends or deletes a code another node has taken since. With Redis down, claims
// and lookups answer Unavailable at once; rooms already here go on, and their
// leases are renewed (or taken again, if they ran out meanwhile) as soon as the
// link is back; for one lease after that no new code is claimed anywhere, so the
// owners of running rooms have taken theirs again first.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "server/rooms/directory.h"
#include "server/rooms/random_source.h"
#include "server/rooms/redis_link.h"

namespace qv::server {

struct RedisDirectoryConfig {
  std::string advertised_address;  ///< e.g. "ws://10.0.0.5:7641"
  std::int64_t lease_ms = 5000;
  std::int64_t seat_ms = 10000;
  std::string prefix = "qv:";
};

struct RedisDirectoryMetrics {
  std::uint64_t claims = 0;
  std::uint64_t lease_renewals = 0;  ///< leases extended
  std::uint64_t lease_reclaims = 0;  ///< leases that had run out and were taken again
  std::uint64_t leases_lost = 0;     ///< codes another node holds now
  std::uint64_t redis_failures = 0;  ///< commands answered with an error or not at all
  std::uint64_t seats_reserved = 0;
  std::uint64_t seats_taken = 0;
  std::uint64_t seats_refused = 0;
};

class RedisDirectory final : public RoomDirectory {
 public:
  using LogFn = std::function<void(const std::string&)>;
  RedisDirectory(RedisLink& link, RedisDirectoryConfig config, LogFn log);
  /// Sets the address this node is reached at (known once it listens), before any claim.
  void advertise(std::string address);

  void claim(std::string_view name, std::function<void(Claim)> done) override;
  void lookup(std::string_view name, std::function<void(Lookup)> done) override;
  void locate(std::string_view name, std::function<void(Location)> done) override;
  void release(std::string_view name) override;
  void reserve_seat(std::string_view room, std::string_view user_id,
                    std::function<void(std::optional<std::string>)> done) override;
  void take_seat(std::string_view seat, std::string_view room, std::string_view user_id,
                 std::function<void(Seat)> done) override;
  std::string render_metrics() const override;
  /// True once the link is up and settled: claims can succeed.
  bool ready() const override;

  /// Renews the leases when due (every third of the lease, and at once when the link
  /// comes back). Call it often: the node's timer tick does.
  void advance(std::int64_t now_ms);

  const RedisDirectoryMetrics& metrics() const { return metrics_; }
  const std::string& owner() const { return owner_; }
  std::size_t owned() const { return owned_.size(); }

 private:
  std::string room_key(std::string_view name) const;
  std::string secret();
  void renew_all();

  RedisLink& link_;
  RedisDirectoryConfig config_;
  LogFn log_;
  KernelRandom random_;
  std::string run_id_;
  std::string owner_;  ///< the value of our room keys
  /// Codes claimed here and not yet released; the value is true while the lease is held.
  std::map<std::string, bool, std::less<>> owned_;
  std::int64_t next_renew_ms_ = 0;
  std::int64_t now_ms_ = 0;
  /// After the link comes back, no new code is claimed until then: the owners of
  /// running rooms take their codes again first (Redis may have come back empty).
  std::int64_t settle_until_ms_ = 0;
  bool was_connected_ = false;
  bool ever_connected_ = false;
  RedisDirectoryMetrics metrics_;
};

}  // namespace qv::server
