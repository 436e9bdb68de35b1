// The game services as a server process sets them up: the SQLite store in a
// data folder and the services over it, owned together.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "server/services/game_services_core.h"
#include "server/services/sqlite_score_store.h"

namespace qv::server {

/// The store file's name inside the data folder.
inline constexpr const char* kStoreFileName = "game_services.sqlite";

struct ServicesSetup {
  std::unique_ptr<SqliteScoreStore> store;
  std::unique_ptr<GameServicesCore> services;
};

/// Opens `data_dir`/game_services.sqlite and the services over it; nullopt
/// (logged) when the store cannot be opened.
std::optional<ServicesSetup> open_services(const std::filesystem::path& data_dir, GameServicesConfig config,
                                           const LogFn& log);

}  // namespace qv::server
