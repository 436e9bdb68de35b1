// room_load's floor: a bare WebSocket relay (see minimal_relay.cpp).
#pragma once

namespace qv::bench {

/// Listens on a free loopback port, prints "listening on 127.0.0.1:PORT" and relays
/// until killed; returns only when it cannot listen.
int RunMinimalRelay();

}  // namespace qv::bench
