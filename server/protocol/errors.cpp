// Names of the protocol's error codes and close reasons.
#include "server/protocol/errors.h"

namespace qv::server {

// Turns error codes into wire names, and close reasons into a WebSocket close code and a short
// text. The functions share no state and can be called in any order. A close reason has an entry
// in both close_code and close_name, so a new reason needs a case in each. The names are views of
// string literals, so they stay valid for the whole run and nobody has to own them.
std::string_view error_name(ErrorCode code) {
  switch (code) {
    case ErrorCode::BadJson:
      return "bad_json";
    case ErrorCode::BadMessage:
      return "bad_message";
    case ErrorCode::UnknownType:
      return "unknown_type";
    case ErrorCode::NoHello:
      return "no_hello";
    case ErrorCode::AlreadyHello:
      return "already_hello";
    case ErrorCode::NotInRoom:
      return "not_in_room";
    case ErrorCode::NotMaster:
      return "not_master";
    case ErrorCode::BadNickname:
      return "bad_nickname";
    case ErrorCode::TooManyProperties:
      return "too_many_properties";
    case ErrorCode::PropertyTooLarge:
      return "property_too_large";
    case ErrorCode::InRoom:
      return "in_room";
    case ErrorCode::Busy:
      return "busy";
    case ErrorCode::BadRoomName:
      return "bad_room_name";
    case ErrorCode::BadOptions:
      return "bad_options";
    case ErrorCode::RoomExists:
      return "room_exists";
    case ErrorCode::TooManyRooms:
      return "too_many_rooms";
    case ErrorCode::NoSuchRoom:
      return "no_such_room";
    case ErrorCode::VersionMismatch:
      return "version_mismatch";
    case ErrorCode::RoomClosed:
      return "room_closed";
    case ErrorCode::RoomFull:
      return "room_full";
    case ErrorCode::NoActivePlayer:
      return "no_active_player";
    case ErrorCode::UserInRoom:
      return "user_in_room";
    case ErrorCode::BadToken:
      return "bad_token";
    case ErrorCode::NotSignedIn:
      return "not_signed_in";
    case ErrorCode::BadCredentials:
      return "bad_credentials";
    case ErrorCode::UnknownBoard:
      return "unknown_board";
    case ErrorCode::BadScore:
      return "bad_score";
    case ErrorCode::BadName:
      return "bad_name";
    case ErrorCode::TooManyRequests:
      return "too_many_requests";
    case ErrorCode::StoreFailed:
      return "store_failed";
    case ErrorCode::DirectoryUnavailable:
      return "directory_unavailable";
    case ErrorCode::BadSeat:
      return "bad_seat";
    case ErrorCode::AlreadyQueued:
      return "already_queued";
    case ErrorCode::NotQueued:
      return "not_queued";
  }
  // Reached for a number outside the listed cases, such as 99 cast to ErrorCode. As the switch has
  // no default, compilers can warn when a new enumerator lacks a name.
  return "unknown";
}

// The mapping is not reversible, since several reasons share a number; close_name is what tells
// them apart.
std::uint16_t close_code(CloseReason reason) {
  switch (reason) {
    case CloseReason::Bye:
      return 1000;
    case CloseReason::Shutdown:
      return 1001;
    // These four share 1008, the WebSocket code for a policy violation. AckOverflow, for example,
    // gives 1008 here and "ack_overflow" from close_name.
    case CloseReason::RateLimit:
    case CloseReason::SendQueueFull:
    case CloseReason::AckOverflow:
    case CloseReason::CallFlood:
      return 1008;
    case CloseReason::FrameTooLarge:
      return 1009;
    case CloseReason::ServerFull:
      return 1013;
    // WebSocket leaves 4000 to 4999 to applications, so this code and the next cannot clash with a
    // registered one.
    case CloseReason::Replaced:
      return 4000;
    case CloseReason::IdleTimeout:
      return 4001;
    // WebSocket reserves 1006 for a connection lost without a close frame, so it must not be put
    // into one.
    case CloseReason::Dropped:
      return 1006;
  }
  // A value outside the enum ends up as 1011, the standard's code for an unexpected condition on
  // the server.
  return 1011;
}

std::string_view close_name(CloseReason reason) {
  switch (reason) {
    case CloseReason::Bye:
      return "bye";
    case CloseReason::Shutdown:
      return "shutdown";
    case CloseReason::RateLimit:
      return "rate_limit";
    case CloseReason::SendQueueFull:
      return "send_queue_full";
    case CloseReason::AckOverflow:
      return "ack_overflow";
    case CloseReason::CallFlood:
      return "call_flood";
    case CloseReason::FrameTooLarge:
      return "frame_too_large";
    case CloseReason::ServerFull:
      return "server_full";
    case CloseReason::Replaced:
      return "replaced";
    case CloseReason::IdleTimeout:
      return "idle_timeout";
    case CloseReason::Dropped:
      return "dropped";
  }
  return "unknown";
}

}  // namespace qv::server
