// The limits a room server enforces, with their defaults (docs/protocol.md §9).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv::server {

struct Limits {
  std::size_t max_frame_bytes = 64 * 1024;  ///< one WebSocket message
  /// Token bucket refill per connection. A realtime match sends about 20 calls a roll,
  /// so this is ample for a game; the burst covers a rejoin's re-sent calls.
  double max_msgs_per_s = 200;
  double msg_burst = 2048;                             ///< token bucket size
  std::int64_t idle_timeout_ms = 60000;                ///< no traffic from the client this long: closed
  std::size_t max_send_queue_bytes = 4 * 1024 * 1024;  ///< queued to a client, not yet written
  std::size_t max_connections = 20000;                 ///< TCP connections, upgraded or not
  std::size_t max_rooms = 10000;
  std::size_t max_nickname_bytes = 128;
  std::size_t max_properties = 32;
  std::size_t max_property_bytes = 1024;  ///< key + JSON value
  std::int32_t max_players = 16;          ///< per room; also what 0 asks for
  std::int64_t max_player_ttl_ms = 300000;
  std::size_t max_kept_calls = 1024;         ///< per player, unacknowledged or kept
  std::size_t max_kept_bytes = 1024 * 1024;  ///< per player
  /// A recipient whose oldest unacknowledged call was sent this long ago is behind on
  /// its acks: a full queue of kept calls is then its own fault, not its senders'.
  std::int64_t ack_grace_ms = 5000;
  // Server-wide budgets: what all connections and rooms together may hold.
  std::size_t max_total_kept_bytes = 64 * 1024 * 1024;        ///< kept calls of every slot
  std::size_t max_total_send_queue_bytes = 64 * 1024 * 1024;  ///< output queued to every client
  // Per client address (the TCP peer, or the trusted proxy's forwarded address).
  std::size_t max_connections_per_address = 256;
  double creates_per_min_per_address = 30;  ///< token bucket; the burst is the same number
  double creates_per_min_per_conn = 10;     ///< token bucket; the burst is the same number
  // The HTTP edge.
  std::int64_t handshake_timeout_ms = 5000;  ///< TCP accept to WebSocket upgrade (TLS included)
  std::size_t max_http_body_bytes = 1024;    ///< request bodies beyond this: 413
};

}  // namespace qv::server
