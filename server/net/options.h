// Command-line options of quorvane-server: parsing and the --help text. Plain C++.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "net/net_server.h"

namespace qv::server {

struct ServerOptions {
  NetOptions net;
  bool help = false;
  bool quiet = false;  ///< no log line per connection and room event
};

/// Parses `args` (without the program name). Nullopt with `error` set on a bad option.
std::optional<ServerOptions> parse_options(const std::vector<std::string>& args, std::string& error);

/// The --help text.
std::string options_help();

}  // namespace qv::server
