// The one call the App makes to get the room service of quorvane-server.
#pragma once

#include <functional>
#include <memory>

#include "platform/log.h"
#include "platform/main_thread_queue.h"
#include "platform/room_service.h"

namespace qv {

/// A RemoteRoomService over a BeastTransport to `settings.server_address`.
/// `real_now_s` is the game's real clock (seconds; it times the reconnects).
/// `log` and `queue` must outlive the service.
std::unique_ptr<RoomService> MakeRemoteRoomService(const RoomServiceSettings& settings, Log& log,
                                                   MainThreadQueue& queue, std::function<double()> real_now_s);

}  // namespace qv
