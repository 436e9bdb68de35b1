// Device secrets as the server keeps them: a random salt per user and the
// SHA-256 of salt and secret, compared in constant time. The secret itself is
// never stored or logged. The secret is 256 random bits made by the device, so
// a fast hash is enough: there is no password to guess from a dictionary.
#pragma once

#include <string>
#include <string_view>

namespace qv::server {

/// A fresh salt: 16 bytes from the system's random source, as 32 hex digits.
/// Empty when the system has no random source (the caller refuses the sign-in).
std::string make_salt();

/// The lowercase hex SHA-256 (64 digits) of `salt` followed by `secret`; empty on
/// a failure of the hash library.
std::string hash_secret(std::string_view salt, std::string_view secret);

/// True when the two hashes are equal and not empty; the time taken does not
/// depend on where they differ.
bool same_hash(std::string_view a, std::string_view b);

}  // namespace qv::server
