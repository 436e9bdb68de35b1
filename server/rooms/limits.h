// The limits a room server enforces, with their defaults (docs/protocol.md §9).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv::server {

struct Limits {
  std::size_t max_frame_bytes = 64 * 1024;             ///< one WebSocket message
  double max_msgs_per_s = 20000;                       ///< token bucket refill per connection
  double msg_burst = 20000;                            ///< token bucket size
  std::int64_t idle_timeout_ms = 60000;                ///< no traffic from the client this long: closed
  std::size_t max_send_queue_bytes = 4 * 1024 * 1024;  ///< queued to a client, not yet written
  std::size_t max_connections = 20000;
  std::size_t max_rooms = 10000;
  std::size_t max_nickname_bytes = 128;
  std::size_t max_properties = 32;
  std::size_t max_property_bytes = 1024;  ///< key + JSON value
  std::int32_t max_players = 16;          ///< per room; also what 0 asks for
  std::int64_t max_player_ttl_ms = 300000;
  std::size_t max_kept_calls = 1024;         ///< per player, unacknowledged or kept
  std::size_t max_kept_bytes = 1024 * 1024;  ///< per player
};

}  // namespace qv::server
