// Error codes and close reasons of the protocol (docs/protocol.md §8, §9, §12).
#pragma once

#include <cstdint>
#include <string_view>

namespace qv::server {

/// Numbers are part of the wire format: never renumber.
enum class ErrorCode : std::int32_t {
  BadJson = 1,
  BadMessage = 2,
  UnknownType = 3,
  NoHello = 4,
  AlreadyHello = 5,
  NotInRoom = 6,
  NotMaster = 7,
  BadNickname = 8,
  TooManyProperties = 9,
  PropertyTooLarge = 10,
  InRoom = 11,
  Busy = 12,
  BadRoomName = 13,
  BadOptions = 14,
  RoomExists = 15,
  TooManyRooms = 16,
  NoSuchRoom = 17,
  VersionMismatch = 18,
  RoomClosed = 19,
  RoomFull = 20,
  NoActivePlayer = 21,
  UserInRoom = 22,
  BadToken = 23,
  // game services (docs/protocol.md §12)
  NotSignedIn = 24,
  BadCredentials = 25,
  UnknownBoard = 26,
  BadScore = 27,
  BadName = 28,
  TooManyRequests = 29,
  StoreFailed = 30,
  // several nodes (docs/protocol.md)
  DirectoryUnavailable = 31,
  BadSeat = 32,
  // the quick-match queue (docs/protocol.md)
  AlreadyQueued = 33,
  NotQueued = 34,
};

/// The wire name of a code ("room_full").
std::string_view error_name(ErrorCode code);

/// Why the server closes a connection; the WebSocket close code and reason text.
enum class CloseReason {
  Bye,            ///< 1000: the client closed
  Shutdown,       ///< 1001: the server stops
  RateLimit,      ///< 1008
  SendQueueFull,  ///< 1008: the client reads too slowly
  AckOverflow,    ///< 1008: the client does not acknowledge calls
  CallFlood,      ///< 1008: the client sends calls faster than their recipients acknowledge them
  FrameTooLarge,  ///< 1009
  ServerFull,     ///< 1013
  Replaced,       ///< 4000: the slot was rejoined from another connection
  IdleTimeout,    ///< 4001
  Dropped,        ///< the transport went away without a close (no frame is sent)
};

std::uint16_t close_code(CloseReason reason);
std::string_view close_name(CloseReason reason);

}  // namespace qv::server
