// The WebSocket transport of the remote room service: a client of
// quorvane-server over Boost.Beast, on a network thread of its own.
//
// ws://HOST:PORT[/PATH], or wss:// over TLS (the server's certificate checked
// against the system's trusted ones and the host name). TCP_NODELAY is on, permessage-deflate is
// off, pings are answered by Beast while a read is pending. Messages queued while
// a write is on its way leave together as one JSON array frame. Events reach the
// game through the MainThreadQueue (see room_transport.h). Beast lives only in
// the .cpp: each file that includes it costs half a minute to compile.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/main_thread_queue.h"
#include "platform/remote/room_transport.h"

namespace qv::remote {

class BeastTransport final : public RoomTransport {
 public:
  /// Starts the network thread. `queue` must outlive the transport.
  explicit BeastTransport(MainThreadQueue& queue);
  /// Ends the connection and joins the network thread; safe with events still queued.
  ~BeastTransport() override;
  BeastTransport(const BeastTransport&) = delete;
  BeastTransport& operator=(const BeastTransport&) = delete;

  void connect(std::string_view address, Events events) override;
  void send(std::string frame) override;
  void close() override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

/// The parts of a ws:// address; nullopt-like `ok == false` when it is not one.
struct WsAddress {
  bool ok = false;
  bool tls = false;  ///< wss://
  std::string host;
  std::string port = "80";
  std::string target = "/";
};

/// Splits "ws://host:port/path" or "wss://host:port/path" (port 443 by default).
WsAddress parse_ws_address(std::string_view address);

/// Joins queued messages (JSON objects or arrays of them) into one frame: the
/// message itself when alone, else one array of every message inside.
std::string join_messages(const std::string* messages, std::size_t count);

}  // namespace qv::remote
