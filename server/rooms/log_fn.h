// How the server's parts write their log: one line, no newline, e.g.
// "conn 7 joined room 1234567 as actor 2". A header of its own so that who only
// hands a log over (the embedded server's caller) needs nothing else of the core.
#pragma once

#include <functional>
#include <string_view>

namespace qv::server {

using LogFn = std::function<void(std::string_view line)>;

}  // namespace qv::server
