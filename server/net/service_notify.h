// Tells the service manager how the server is doing (systemd's Type=notify):
// one datagram such as "READY=1" to the socket that $NOTIFY_SOCKET names, a
// path or, with a leading '@', a name in the abstract namespace. Written here
// rather than through libsystemd: the protocol is that one datagram.
#pragma once

#include <string>
#include <string_view>

namespace qv::server {

/// Sends `state` ("READY=1", "STOPPING=1", ...). Empty when sent or when no
/// manager asked for it (no $NOTIFY_SOCKET); else why it could not be sent.
std::string notify_service_manager(std::string_view state);

/// The same to the socket `socket_name` (the value $NOTIFY_SOCKET would hold).
std::string notify_service_manager(std::string_view socket_name, std::string_view state);

}  // namespace qv::server
