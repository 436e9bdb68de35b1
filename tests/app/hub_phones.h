// Games on the menu, each with its own room client, meeting on one in-process
// room hub, all run frame by frame on one virtual clock: the room-flow tests'
// world.
//
//   HubPhones w(100);                     // seeds of the phones: 100, 101, ...
//   Phone& a = w.add("Asha");
//   w.run(0.5);                           // connected
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/room_phone.h"
#include "common/scenes.h"
#include "platform/remote/hub/in_process_room_hub.h"

namespace qv::test {

class HubPhones {
 public:
  static constexpr double kFrame_s = 1.0 / 60.0;

  /// The n-th phone added without options of its own runs with seed `first_seed` + n.
  explicit HubPhones(std::uint64_t first_seed) : first_seed_(first_seed) {}
  ~HubPhones() { phones_.clear(); }  // the games and their clients before the hub
  HubPhones(const HubPhones&) = delete;
  HubPhones& operator=(const HubPhones&) = delete;

  /// A phone named `name` with `coins`, on the menu (which connects at its start).
  Phone& add(const std::string& name, std::int32_t coins = 5000) {
    return add(name, coins, Phone::options(first_seed_ + phones_.size()));
  }
  Phone& add(const std::string& name, std::int32_t coins, TestGameOptions options) {
    phones_.push_back(std::make_unique<Phone>([this, name](MainThreadQueue& q) { return hub.make_transport(q, name); },
                                              [this] { return static_cast<double>(hub.now_ms()) / 1000.0; }, "ws://hub",
                                              name, coins, std::move(options)));
    phones_.back()->game.load_scene(scene::kMenu);
    return *phones_.back();
  }

  /// One frame: the hub hands over what is due, then every phone runs.
  void frame() {
    now_ms_ += kFrame_s * 1000.0;
    hub.advance_to(static_cast<std::int64_t>(now_ms_));
    for (auto& p : phones_) p->game.frame(kFrame_s);
  }
  void run(double seconds) {
    for (double t = 0; t < seconds; t += kFrame_s) frame();
  }
  /// Frames until `done`; false after `limit_s` of virtual time.
  bool run_until(const std::function<bool()>& done, double limit_s = 5) {
    for (double t = 0; !done(); t += kFrame_s) {
      if (t > limit_s) return false;
      frame();
    }
    return true;
  }

  remote::InProcessRoomHub hub;  // first: it outlives every transport

 private:
  std::uint64_t first_seed_;
  double now_ms_ = 0;
  std::vector<std::unique_ptr<Phone>> phones_;
};

}  // namespace qv::test
