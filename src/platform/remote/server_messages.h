// The messages quorvane-server sends to a client, as the client's decoder hands
// them over (docs/protocol.md §6). Plain values: strings are decoded copies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/rpc_value.h"

namespace qv::remote {

/// A player object of `joined`, `entered`, `returned` and `player`.
struct WirePlayer {
  std::int32_t actor = 0;
  std::string user_id;
  std::string nickname;
  RoomProperties props;
  bool inactive = false;
};

struct WelcomeMsg {
  std::string user_id;
  std::int32_t protocol = 1;
  std::int64_t max_nickname_bytes = 128;  ///< the server's nickname limit in bytes
  std::int64_t max_frame_bytes = 65536;
};

struct JoinedMsg {
  std::string room;
  std::int32_t actor = 0;
  std::string token;  ///< the rejoin token
  std::int32_t master = 0;
  std::vector<WirePlayer> players;  ///< entry order, the client included
  std::int32_t max_players = 0;
  std::int64_t player_ttl_ms = 0;
  bool open = true;
  bool visible = true;
  std::optional<std::string> level;
  bool rejoin = false;
  std::uint64_t ack = 0;  ///< highest call seq of the client's the server has
  std::uint64_t seq = 0;  ///< highest call seq the server has assigned to the client
};

/// `create_failed`, `join_failed`, `rejoin_failed` or `queue_failed` (which names no room).
struct RefusedMsg {
  enum class Of { Create, Join, Rejoin, Queue };
  Of of = Of::Join;
  std::string room;
  std::int32_t code = 0;
  std::string name;
  std::string message;
};

struct EnteredMsg {
  WirePlayer player;
};
struct ReturnedMsg {
  WirePlayer player;
};
struct PlayerChangedMsg {
  WirePlayer player;
};

struct LeftMsg {
  std::int32_t actor = 0;
  bool inactive = false;
  std::string reason;
};

struct LeftRoomMsg {
  std::string room;
  std::string reason;
};

struct MasterMsg {
  std::int32_t actor = 0;
};

struct RoomFlagsMsg {
  bool open = true;
  bool visible = true;
};

struct LevelMsg {
  std::string level;
};

struct CallMsg {
  std::uint64_t seq = 0;
  std::int32_t from = 0;  ///< the sender's actor number, stamped by the server
  std::string obj;
  std::string method;
  RpcArgs args;
};

struct AckMsg {
  std::uint64_t seq = 0;
};

/// The room lives on another node: connect to `address` and send the join (with
/// `seat`) or the rejoin there.
struct RedirectMsg {
  enum class Op { Join, Rejoin };
  Op op = Op::Join;
  std::string room;
  std::string address;
  std::optional<std::string> seat;
};

/// The answer to `queue`: waiting for a partner.
struct QueuedMsg {};
/// The answer to `unqueue`: out of the queue.
struct UnqueuedMsg {};

struct ErrorMsg {
  std::int32_t code = 0;
  std::string name;
  std::string message;
  std::string ref;  ///< the `t` of the refused message, when the server knew it
};

using ServerMessage =
    std::variant<WelcomeMsg, JoinedMsg, RefusedMsg, EnteredMsg, ReturnedMsg, PlayerChangedMsg, LeftMsg, LeftRoomMsg,
                 MasterMsg, RoomFlagsMsg, LevelMsg, CallMsg, AckMsg, ErrorMsg, RedirectMsg, QueuedMsg, UnqueuedMsg>;

/// Everything read from one text frame: the messages that made sense, in order,
/// and one line for each that did not (or for the frame as a whole).
struct ServerFrame {
  std::vector<ServerMessage> messages;
  std::vector<std::string> problems;
};

}  // namespace qv::remote
