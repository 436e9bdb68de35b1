// The room directory of a single server process: a set of names, answered at once.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "server/rooms/directory.h"

namespace qv::server {

class InMemoryDirectory final : public RoomDirectory {
 public:
  void claim(std::string_view name, std::function<void(Claim)> done) override {
    const bool fresh = names_.emplace(name).second;
    done(fresh ? Claim::Claimed : Claim::Exists);
  }
  void lookup(std::string_view name, std::function<void(Lookup)> done) override {
    done(names_.find(name) != names_.end() ? Lookup::Here : Lookup::Missing);
  }
  void release(std::string_view name) override {
    if (auto it = names_.find(name); it != names_.end()) names_.erase(it);
  }
  std::size_t size() const { return names_.size(); }

 private:
  std::set<std::string, std::less<>> names_;
};

}  // namespace qv::server
