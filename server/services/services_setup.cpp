/*
 * Opens the store, then builds the services on it; ServicesSetup declares the store first, so on
 * destruction the services go before it.
 */
#include "server/services/services_setup.h"

namespace qv::server {

std::optional<ServicesSetup> open_services(const std::filesystem::path& data_dir, GameServicesConfig config,
                                           const LogFn& log) {
  ServicesSetup setup;
  setup.store = SqliteScoreStore::open(data_dir / kStoreFileName, log);
  if (!setup.store) return std::nullopt;
  setup.services = std::make_unique<GameServicesCore>(*setup.store, std::move(config), log);
  return setup;
}

}  // namespace qv::server
