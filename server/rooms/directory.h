// Where room names are claimed and found: the seam for a shared directory.
//
// Today rooms live in one process and `InMemoryDirectory` answers at once. A
// later directory (e.g. Redis) answers later, so every operation takes a
// callback. Rules for implementations:
// - `done` is called exactly once, on the thread that drives the ServerCore
//   that asked (post it there if the answer arrives elsewhere);
// - it may be called before the operation returns (as the in-memory one does);
// - the core copes with an answer that arrives after its connection has gone.
#pragma once

#include <functional>
#include <string_view>

namespace qv::server {

class RoomDirectory {
 public:
  enum class Claim { Claimed, Exists };
  enum class Lookup { Here, Missing };

  virtual ~RoomDirectory() = default;
  /// Claims `name` for a new room hosted here.
  virtual void claim(std::string_view name, std::function<void(Claim)> done) = 0;
  /// Finds which server hosts `name` (today: here, or nowhere).
  virtual void lookup(std::string_view name, std::function<void(Lookup)> done) = 0;
  /// Gives a claimed name back (its room was removed). No answer.
  virtual void release(std::string_view name) = 0;
};

}  // namespace qv::server
