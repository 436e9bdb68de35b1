// The one call the App makes to get the game services of quorvane-server.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/game_services.h"
#include "platform/log.h"
#include "platform/main_thread_queue.h"

namespace qv {

/// A RemoteGameServices over a BeastTransport of its own to `server_address`,
/// with the device identity kept in `data_dir` (made there on the first run).
/// `log` and `queue` must outlive the service.
std::unique_ptr<GameServices> MakeRemoteGameServices(const std::string& server_address, const std::string& app_version,
                                                     const std::filesystem::path& data_dir, Log& log,
                                                     MainThreadQueue& queue);

}  // namespace qv
