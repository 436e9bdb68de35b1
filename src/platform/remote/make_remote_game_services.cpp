// The App's factory of the remote game services.
#include "platform/remote/make_remote_game_services.h"

#include "platform/remote/beast_transport.h"
#include "platform/remote/device_identity.h"
#include "platform/remote/remote_game_services.h"

namespace qv {

// Builds the service in one call, settling the device identity first, so the identity file is read
// or written before the service exists. A missing identity does not stop the build: the service is
// still returned, and its sign_in then answers NotAvailable.
std::unique_ptr<GameServices> MakeRemoteGameServices(const std::string& server_address, const std::string& app_version,
                                                     const std::filesystem::path& data_dir, Log& log,
                                                     MainThreadQueue& queue) {
  remote::RemoteGameServicesSettings settings;
  settings.server_address = server_address;
  settings.app_version = app_version;
  settings.identity = remote::LoadOrCreateDeviceIdentity(data_dir / remote::kDeviceIdentityFileName, log);
  return std::make_unique<remote::RemoteGameServices>(std::move(settings),
                                                      std::make_unique<remote::BeastTransport>(queue), log, queue);
}

}  // namespace qv
