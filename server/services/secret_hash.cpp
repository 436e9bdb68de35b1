// SHA-256 through OpenSSL's libcrypto (EVP, the interface OpenSSL 3 keeps).
#include "server/services/secret_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace qv::server {

namespace {
// Each byte becomes two lowercase digits, high half first: 0xAF gives "af".
std::string to_hex(const unsigned char* bytes, std::size_t n) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back(kHex[bytes[i] >> 4]);
    out.push_back(kHex[bytes[i] & 15]);
  }
  return out;
}
}  // namespace

// 16 random bytes give 32 hex characters; an empty string means the generator failed.
std::string make_salt() {
  unsigned char salt[16];
  if (RAND_bytes(salt, sizeof salt) != 1) return {};
  return to_hex(salt, sizeof salt);
}

std::string hash_secret(std::string_view salt, std::string_view secret) {
  std::string input;
  input.reserve(salt.size() + secret.size());
  input.append(salt);
  input.append(secret);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  const bool ok = EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr) == 1;
  // Wipes the joined copy of the secret before either return, so a failed digest clears it too.
  OPENSSL_cleanse(input.data(), input.size());
  if (!ok) return {};
  return to_hex(digest, length);
}

bool same_hash(std::string_view a, std::string_view b) {
  // A failed `hash_secret` returns an empty string, so two empty hashes must not match. Equal
  // sizes also keep the compare in bounds; its time does not depend on where the bytes differ.
  if (a.size() != b.size() || a.empty()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace qv::server
