// The connection under the remote room service: text frames to and from the
// room server, whatever carries them (a WebSocket, an in-process hub).
//
// Rules every transport keeps:
// - Events are posted to the MainThreadQueue the transport was made with, so the
//   service handles them on the main thread, between frames.
// - One connection at a time. Its events come in this order: `opened`, any number
//   of `frame`, then `closed` once; a connection that could not be made gets
//   `closed` alone.
// - After `close()` or a new `connect()`, nothing more of the old connection is
//   delivered, not even events already posted.
// - Frames of one connection are delivered and sent in order.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qv::remote {

class RoomTransport {
 public:
  struct Events {
    std::function<void()> opened;
    std::function<void(std::string_view frame)> frame;
    /// The connection ended or could not be made; `cause` is for the log.
    std::function<void(std::string_view cause)> closed;
  };

  virtual ~RoomTransport() = default;
  /// Opens a connection to `address` (e.g. "ws://127.0.0.1:7641"), ending any
  /// earlier one silently.
  virtual void connect(std::string_view address, Events events) = 0;
  /// Queues one text frame (one JSON message or array); dropped when not open.
  virtual void send(std::string frame) = 0;
  /// Ends the connection; no event follows.
  virtual void close() = 0;
};

}  // namespace qv::remote
