// Which TCP connections the edge lets in: every socket counts from its accept, before
// any handshake, in total and per client address, so that neither half-open sockets
// nor one address can take the server's connections. Plain C++ (no sockets): any
// thread may call it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qv::server {

class Admission {
 public:
  enum class Verdict { Admitted, ServerFull, AddressFull };

  Admission(std::size_t max_total, std::size_t max_per_address)
      : max_total_(max_total), max_per_address_(max_per_address) {}

  /// Counts one more connection from `address`; an empty address counts in the total only
  /// (a trusted proxy, whose clients are counted by `move` once their address is known).
  Verdict admit(const std::string& address) {
    std::lock_guard<std::mutex> lock(mu_);
    if (total_ >= max_total_) return Verdict::ServerFull;
    if (!address.empty()) {
      std::size_t& n = per_address_[address];
      if (n >= max_per_address_) {
        if (n == 0) per_address_.erase(address);
        return Verdict::AddressFull;
      }
      ++n;
    }
    ++total_;
    return Verdict::Admitted;
  }

  /// Counts an admitted connection under `to` instead of `from`; false (nothing moved)
  /// when `to` holds its maximum.
  bool move(const std::string& from, const std::string& to) {
    if (from == to) return true;
    std::lock_guard<std::mutex> lock(mu_);
    if (!to.empty()) {
      auto it = per_address_.find(to);
      if (it != per_address_.end() && it->second >= max_per_address_) return false;
      ++per_address_[to];
    }
    drop(from);
    return true;
  }

  /// The connection from `address` is gone.
  void release(const std::string& address) {
    std::lock_guard<std::mutex> lock(mu_);
    drop(address);
    if (total_ > 0) --total_;
  }

  std::size_t total() const {
    std::lock_guard<std::mutex> lock(mu_);
    return total_;
  }
  std::size_t addresses() const {
    std::lock_guard<std::mutex> lock(mu_);
    return per_address_.size();
  }

 private:
  void drop(const std::string& address) {
    if (address.empty()) return;
    auto it = per_address_.find(address);
    if (it == per_address_.end()) return;
    if (--it->second == 0) per_address_.erase(it);
  }

  mutable std::mutex mu_;
  std::size_t max_total_;
  std::size_t max_per_address_;
  std::size_t total_ = 0;
  std::unordered_map<std::string, std::size_t> per_address_;
};

/// The client's address: the TCP peer's, or, when the peer is a trusted proxy, the last
/// entry of its X-Forwarded-For (the one that proxy wrote; earlier ones are the client's
/// word). An entry that is not an address leaves the peer's.
inline std::string client_address(const std::string& peer, const std::vector<std::string>& trusted_proxies,
                                  std::string_view forwarded_for) {
  if (forwarded_for.empty() || std::find(trusted_proxies.begin(), trusted_proxies.end(), peer) == trusted_proxies.end())
    return peer;
  const auto comma = forwarded_for.rfind(',');
  std::string_view last = comma == std::string_view::npos ? forwarded_for : forwarded_for.substr(comma + 1);
  while (!last.empty() && (last.front() == ' ' || last.front() == '\t')) last.remove_prefix(1);
  while (!last.empty() && (last.back() == ' ' || last.back() == '\t')) last.remove_suffix(1);
  const bool address_like = !last.empty() && last.size() <= 45 && std::all_of(last.begin(), last.end(), [](char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F') || ch == '.' || ch == ':';
  });
  return address_like ? std::string(last) : peer;
}

}  // namespace qv::server
