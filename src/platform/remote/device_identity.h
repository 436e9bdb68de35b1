// The device's identity for the game services: a user id ("d" + 32 hex digits,
// public: it is shown in leaderboard rows) and a secret (64 hex digits, 256 bits
// from the system's random source) that proves the id to quorvane-server. Both
// are made together, once, and kept in one file of the data folder that only its
// owner may read (0600): losing it loses the account, never half of it. The
// secret is never logged.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qv {

class Log;

namespace remote {

/// The identity file's name inside the data folder.
inline constexpr const char* kDeviceIdentityFileName = "game_services_identity";

struct DeviceIdentity {
  std::string user_id;
  std::string secret;
};

/// The identity kept at `path`, made and stored first when there is none. A file
/// others could read is narrowed to 0600 (logged). Nullopt (logged) when none can
/// be kept: the game then plays without game services.
std::optional<DeviceIdentity> LoadOrCreateDeviceIdentity(const std::filesystem::path& path, Log& log);

}  // namespace remote
}  // namespace qv
