// One connection to Redis as the room directory sees it: commands in, replies out.
// The hiredis client on the node's Asio loop implements it (net/hiredis_link.h);
// tests can put a scripted one in its place.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qv::server {

/// A Redis reply in plain values.
struct RedisReply {
  enum class Kind { Disconnected, Error, Nil, Integer, String, Array };
  Kind kind = Kind::Disconnected;
  std::string text;  ///< a string, a status ("OK") or an error message
  long long integer = 0;
  std::vector<RedisReply> elements;  ///< of an array (a range of a sorted set, the fields of a hash)
  bool ok() const { return kind != Kind::Disconnected && kind != Kind::Error; }
};

class RedisLink {
 public:
  virtual ~RedisLink() = default;
  /// The connection is up (commands sent now are answered unless it drops).
  virtual bool connected() const = 0;
  /// Sends one command, each argument binary-safe as it is (nothing is formatted into
  /// the command text). `done` runs once, later, on the thread that drives the core;
  /// with `Disconnected` when the link is down or drops before the answer.
  virtual void command(std::vector<std::string> argv, std::function<void(const RedisReply&)> done) = 0;
};

}  // namespace qv::server
