// The App's factory of the remote room service.
#include "platform/remote/make_remote_room_service.h"

#include "platform/remote/beast_transport.h"
#include "platform/remote/remote_room_service.h"

namespace qv {

// Wraps the caller's settings in a RemoteRoomConfig and builds the room service around a new
// BeastTransport that posts to the same queue the service uses; the service takes ownership of the
// transport and the clock function.
std::unique_ptr<RoomService> MakeRemoteRoomService(const RoomServiceSettings& settings, Log& log,
                                                   MainThreadQueue& queue, std::function<double()> real_now_s) {
  remote::RemoteRoomConfig config;
  config.settings = settings;
  return std::make_unique<remote::RemoteRoomService>(config, std::make_unique<remote::BeastTransport>(queue), log,
                                                     queue, std::move(real_now_s));
}

}  // namespace qv
