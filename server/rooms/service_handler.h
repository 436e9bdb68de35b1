// The game services (sign-in, scores, profiles) as the room core sees them: the
// core decodes their messages, checks hello, and hands each to a handler that
// writes the answer. The core knows no store and no leaderboard rule.
#pragma once

#include <cstdint>

#include "protocol/json_writer.h"
#include "protocol/messages.h"
#include "rooms/room.h"

namespace qv::server {

class ServiceHandler {
 public:
  virtual ~ServiceHandler() = default;
  /// One services message (SignInMsg, ReportScoreMsg, LoadScoresMsg or
  /// LoadUsersMsg) of connection `conn` at `now_ms`. Writes exactly one answer
  /// object (the answer, or an error) with `reply`. Runs on the core's thread.
  virtual void handle(ConnId conn, const Decoded& msg, std::int64_t now_ms, JsonWriter& reply) = 0;
  /// The connection is gone: its sign-in ends.
  virtual void closed(ConnId conn) = 0;
};

}  // namespace qv::server
