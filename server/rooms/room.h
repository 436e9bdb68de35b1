// One room's state: its options, its players' slots in entry order, the master
// client and the level. Plain data plus the rules that pick the master; the
// ServerCore does the messaging around it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/rooms/fifo.h"

namespace qv::server {

/// An in-process connection's id, chosen by the transport; never 0.
using ConnId = std::uint64_t;

/// A player's custom properties: key → checked JSON value text.
using Properties = std::map<std::string, std::string, std::less<>>;

/// A call kept for a player until it acknowledges it: its seq and its encoded message.
struct KeptCall {
  std::uint64_t seq = 0;
  std::string text;
  std::int64_t sent_ms = 0;  ///< when it was handed to the player's connection; 0: not yet
};

/// One player's place in a room; kept while the player is inactive.
struct Slot {
  std::int32_t actor = 0;
  std::string user_id;
  std::string nickname;
  Properties props;
  std::string token;               ///< rejoin secret, sent only to this player
  ConnId conn = 0;                 ///< 0 while inactive
  std::int64_t expires_at_ms = 0;  ///< when an inactive slot is freed
  std::int64_t inactive_since_ms = 0;
  std::uint64_t out_seq = 0;  ///< last call seq given to a call for this player
  Fifo<KeptCall> outbox;      ///< calls not yet acknowledged, in seq order
  std::size_t outbox_bytes = 0;
  std::uint64_t in_seq = 0;  ///< last call seq accepted from this player

  bool active() const { return conn != 0; }
};

class Room {
 public:
  std::string name;
  std::string app_version;
  std::int32_t max_players = 0;
  std::int64_t player_ttl_ms = 0;
  bool open = true;
  bool visible = true;
  std::optional<std::string> level;  ///< the master's last load_level
  std::vector<Slot> slots;           ///< entry order (= actor order)
  std::int32_t next_actor = 1;
  std::int32_t master = 0;  ///< actor number of the master client; 0: none
  /// A hidden quick-match room: the connection waiting in it for a partner (it has
  /// no slot until the partner comes); 0 for every other room.
  ConnId queue_host = 0;

  Slot* find(std::int32_t actor);
  const Slot* find(std::int32_t actor) const;
  Slot* find_token(std::string_view token);
  std::size_t active_count() const;

  /// Applies the master rules after a change (see docs/protocol.md §5.3);
  /// true when the master changed.
  bool settle_master();

  /// Removes the slot of `actor`, if any.
  void erase(std::int32_t actor);
};

}  // namespace qv::server
