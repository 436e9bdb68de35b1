// The game services (sign-in, scores, profiles) as the room core sees them: the
// core decodes their messages, checks hello, and hands each to a handler that
// writes the answer, at once or later (a store across the network answers
// later). The core knows no store and no leaderboard rule.
#pragma once

#include <cstdint>
#include <functional>

#include "server/protocol/json_writer.h"
#include "server/protocol/messages.h"
#include "server/rooms/room.h"

namespace qv::server {

/// Sends one answer object to the connection a message came from: `write` writes
/// it. Callable at once or later, on the core's thread; a connection that closed
/// meanwhile gets nothing (`write` is then not called).
using ServiceAnswer = std::function<void(const std::function<void(JsonWriter&)>& write)>;

class ServiceHandler {
 public:
  virtual ~ServiceHandler() = default;
  /// One services message (SignInMsg, ReportScoreMsg, LoadScoresMsg or
  /// LoadUsersMsg) of connection `conn` at `now_ms`. Calls `answer` exactly once
  /// (with the answer, or an error), now or later. Runs on the core's thread.
  virtual void handle(ConnId conn, const Decoded& msg, std::int64_t now_ms, ServiceAnswer answer) = 0;
  /// The connection is gone: its sign-in ends.
  virtual void closed(ConnId conn) = 0;
};

}  // namespace qv::server
