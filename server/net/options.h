// Command-line options of quorvane-server: parsing and the --help text. Plain C++.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "server/net/net_server.h"

namespace qv::server {

struct ServerOptions {
  NetOptions net;
  bool help = false;
  bool version = false;
  LogLevel log_level = LogLevel::Info;        ///< lines below it are not written (--quiet: Notice)
  std::filesystem::path data_dir;             ///< the game services' store; empty: the default folder
  std::set<std::string, std::less<>> boards;  ///< leaderboard ids; empty: the default one
  bool no_services = false;                   ///< rooms only
};

/// The default data folder: $XDG_DATA_HOME/quorvane-server, else ~/.local/share/quorvane-server.
std::filesystem::path default_server_data_dir();

/// Parses `args` (without the program name). Nullopt with `error` set on a bad option.
std::optional<ServerOptions> parse_options(const std::vector<std::string>& args, std::string& error);

/// The --help text.
std::string options_help();
/// What --version prints: "quorvane-server VERSION".
std::string options_version();

}  // namespace qv::server
