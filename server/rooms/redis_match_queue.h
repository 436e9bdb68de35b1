// The quick-match queue shared by several quorvane-server nodes, kept in Redis.
//
// Keys (under `prefix`, "qv:" by default, the room directory's):
//   queue:<app version>  a list of hidden room names, oldest first;
//   qentry:<room>        "<node address>\n<user id>": the waiting player's entry, with a
//                        lease (PX) its node renews every third of it. A node that dies
//                        stops renewing: its entries are skipped once the lease ends.
//   seat:<secret>        the seat of the newcomer sent to the waiting player's node, as
//                        the room directory reserves it for a redirected join.
// Take-or-add is one Lua script, so Redis runs it as one step: it pops names until one
// still has its entry (not one of the newcomer's own user), deletes that entry and
// reserves the seat; when none is left it adds the newcomer's entry at the back. No
// entry is taken twice, and two newcomers at the same time never both wait.
// An entry that was taken (its key is gone at a renewal) but whose newcomer has not
// come a seat's lifetime later goes back to the front: the newcomer's node died.
// The scripts touch keys they build from the prefix, so all keys live on one Redis
// (no Redis Cluster), as the room directory's do.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "server/rooms/match_queue.h"
#include "server/rooms/random_source.h"
#include "server/rooms/redis_link.h"

namespace qv::server {

struct RedisMatchQueueConfig {
  std::string advertised_address;  ///< e.g. "ws://10.0.0.5:7641"
  std::int64_t lease_ms = 5000;
  std::int64_t seat_ms = 10000;
  std::string prefix = "qv:";
};

struct RedisMatchQueueMetrics {
  std::uint64_t pairs_taken = 0;     ///< entries this node took for a newcomer
  std::uint64_t entries_added = 0;   ///< newcomers of this node that became entries
  std::uint64_t given_back = 0;      ///< taken entries put back at the front
  std::uint64_t redis_failures = 0;  ///< commands answered with an error or not at all
};

class RedisMatchQueue final : public MatchQueue {
 public:
  using LogFn = std::function<void(const std::string&)>;
  RedisMatchQueue(RedisLink& link, RedisMatchQueueConfig config, LogFn log);
  /// Sets the address this node is reached at (known once it listens), before any entry.
  void advertise(std::string address) { config_.advertised_address = std::move(address); }

  void pair_or_wait(const Entry& mine, std::function<void(Outcome, Partner)> done) override;
  void withdraw(std::string_view room) override;
  void give_back(const Partner& partner) override;
  void advance(std::int64_t now_ms) override;
  std::string render_metrics() const override;

  const RedisMatchQueueMetrics& metrics() const { return metrics_; }
  std::size_t entries() const { return entries_.size(); }

 private:
  /// An entry of a player waiting on this node.
  struct Held {
    std::string list_key;
    std::string value;
    std::int64_t taken_ms = 0;  ///< when a renewal found it taken; 0: not taken
  };
  void put_back(const std::string& room, const std::string& list_key, const std::string& value);

  RedisLink& link_;
  RedisMatchQueueConfig config_;
  LogFn log_;
  KernelRandom random_;
  std::map<std::string, Held, std::less<>> entries_;
  std::int64_t now_ms_ = 0;
  std::int64_t next_renew_ms_ = 0;
  RedisMatchQueueMetrics metrics_;
};

}  // namespace qv::server
