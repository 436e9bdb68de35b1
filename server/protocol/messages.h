// The messages a client sends, as the decoder hands them to the room core.
//
// Strings are decoded copies, except in `CallMsg`, whose object, method and
// arguments stay raw JSON spans of the received frame (checked, passed on byte
// for byte): a CallMsg is valid only while that frame's text lives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "server/protocol/errors.h"

namespace qv::server {

/// Who a call goes to (see docs/protocol.md §7).
enum class Target { All, Others, Master };

/// One property to set; `raw_value` is its checked JSON text, empty to delete it.
struct PropertyChange {
  std::string key;
  std::string raw_value;
};

struct HelloMsg {
  std::string app_version;
  std::optional<std::string> user_id;
  std::optional<std::string> nickname;
  std::vector<PropertyChange> props;
};

struct PlayerMsg {
  std::optional<std::string> nickname;
  std::vector<PropertyChange> props;
};

/// Room options as the client asked for them (checked against limits by the core).
struct RoomOptionsMsg {
  std::int64_t max_players = 0;
  std::int64_t player_ttl_ms = 0;
  bool open = true;
  bool visible = true;
};

struct CreateMsg {
  std::string room;
  RoomOptionsMsg options;
  /// The rejoin token the client chose for the slot (32 lowercase hex digits), so
  /// that a connection lost before `joined` arrives can still rejoin.
  std::optional<std::string> token;
};

struct JoinMsg {
  std::string room;
  std::optional<std::string> seat;   ///< a seat reserved by the node that redirected this join
  std::optional<std::string> token;  ///< as for CreateMsg
};

struct RejoinMsg {
  std::string room;
  std::string token;
  std::uint64_t ack = 0;  ///< highest server call seq the client has
};

struct LeaveMsg {
  bool inactive = false;
};

struct SetRoomMsg {
  std::optional<bool> open;
  std::optional<bool> visible;
};

struct LoadLevelMsg {
  std::string level;
};

struct CallMsg {
  std::uint64_t seq = 0;
  Target to = Target::All;
  std::string_view raw_obj;     ///< JSON string, quotes included
  std::string_view raw_method;  ///< JSON string, quotes included
  std::string_view raw_args;    ///< JSON array; "[]" when the client sent none
};

struct AckMsg {
  std::uint64_t seq = 0;
};

/// Waits in the quick-match queue for a stranger of the same app version; the
/// options are those of the room the pair is seated in, when this player holds it.
struct QueueMsg {
  RoomOptionsMsg options;
};

/// Leaves the quick-match queue.
struct UnqueueMsg {};

// --- game services (docs/protocol.md §12) ---------------------------------

/// Signs the connection in as `user_id`, proven by the device's `secret`; the
/// first sign-in of an id registers it. Name and avatar become the profile.
struct SignInMsg {
  std::string user_id;
  std::string secret;
  std::string name;
  std::int32_t avatar = -1;
};

/// A score for `board`, for the signed-in player; name and avatar, when given,
/// update the profile.
struct ReportScoreMsg {
  std::string board;
  std::int64_t score = 0;  ///< 0..2^31-1 (checked by the decoder)
  std::optional<std::string> name;
  std::optional<std::int32_t> avatar;
};

/// The top `count` rows of `board` with the signed-in player's own entry.
struct LoadScoresMsg {
  std::string board;
  std::int32_t count = 3;
};

/// Profiles of the given users.
struct LoadUsersMsg {
  std::vector<std::string> user_ids;
};

/// A message that could not be decoded: what was wrong, and the `t` if known.
struct DecodeError {
  ErrorCode code = ErrorCode::BadMessage;
  std::string message;
  std::string ref;
};

/// One decoded message of a frame, or why it could not be.
using Decoded =
    std::variant<DecodeError, HelloMsg, PlayerMsg, CreateMsg, JoinMsg, RejoinMsg, LeaveMsg, SetRoomMsg, LoadLevelMsg,
                 CallMsg, AckMsg, QueueMsg, UnqueueMsg, SignInMsg, ReportScoreMsg, LoadScoresMsg, LoadUsersMsg>;

}  // namespace qv::server
