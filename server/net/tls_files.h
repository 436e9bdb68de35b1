// Why a TLS certificate or key could not be loaded, in words an operator can
// act on: OpenSSL reports a file it cannot open only as a system error that
// Asio renders as "asio.ssl error", so the file is looked at first.
#pragma once

#include <string>

namespace qv::server {

/// "PATH: REASON": the system's reason when the file cannot be opened or read
/// ("No such file or directory", "Permission denied", "Is a directory"), that
/// it is empty, else
/// OpenSSL's `ssl_message` (a PEM it cannot parse, a key that does not match
/// the certificate), else that the file holds no PEM that OpenSSL can use.
std::string tls_file_problem(const std::string& path, const std::string& ssl_message);

}  // namespace qv::server
