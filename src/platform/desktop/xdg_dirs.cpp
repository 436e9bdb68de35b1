#include "platform/desktop/xdg_dirs.h"

#include <cstdlib>

namespace qv {

namespace fs = std::filesystem;

namespace {

/// `$VARIABLE/quorvane` when the variable is an absolute path, else `$HOME/fallback/quorvane`
/// (a relative HOME taken against the working folder, as for the data folder).
std::optional<fs::path> xdg_folder(const char* variable, const char* home, const char* fallback) {
  if (variable != nullptr && fs::path(variable).is_absolute()) return fs::path(variable) / "quorvane";
  if (home == nullptr || *home == '\0') return std::nullopt;
  std::error_code ec;
  const fs::path absolute_home = fs::absolute(home, ec);
  if (ec) return std::nullopt;
  return (absolute_home / fallback / "quorvane").lexically_normal();
}

}  // namespace

std::vector<fs::path> settings_files(const char* xdg_config_home, const char* home) {
  std::vector<fs::path> files{kSystemSettingsFile};
  if (auto dir = xdg_folder(xdg_config_home, home, ".config")) files.push_back(*dir / "quorvane.conf");
  return files;
}

std::vector<fs::path> settings_files() { return settings_files(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")); }

std::optional<fs::path> resolve_state_dir(const char* xdg_state_home, const char* home) {
  return xdg_folder(xdg_state_home, home, ".local/state");
}

std::optional<fs::path> resolve_state_dir() {
  return resolve_state_dir(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

}  // namespace qv
