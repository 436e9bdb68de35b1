// Where the desktop game keeps what is not its data folder, by the XDG base
// directory rules: the settings a player or an administrator edits (an upgrade
// replaces the shipped quorvane.conf, never these) and the log.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace qv {

/// The system's settings file, read after the shipped one.
inline constexpr const char* kSystemSettingsFile = "/etc/quorvane/quorvane.conf";

/// The settings files read after the shipped quorvane.conf, in order, a later
/// one winning: the system's, then the player's ($XDG_CONFIG_HOME/quorvane/
/// quorvane.conf, else ~/.config/quorvane/quorvane.conf). The environment
/// values are given (null when unset); a relative XDG_CONFIG_HOME is ignored,
/// as the rules say, and without HOME either there is no player's file.
std::vector<std::filesystem::path> settings_files(const char* xdg_config_home, const char* home);
/// The same from this process's environment.
std::vector<std::filesystem::path> settings_files();

/// The folder of the log: $XDG_STATE_HOME/quorvane, else ~/.local/state/quorvane;
/// nullopt when neither variable is set.
std::optional<std::filesystem::path> resolve_state_dir(const char* xdg_state_home, const char* home);
/// The same from this process's environment.
std::optional<std::filesystem::path> resolve_state_dir();

}  // namespace qv
