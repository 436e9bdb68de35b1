// A TestGame for the economy pages: the menu scene on a wall clock that the
// test moves (frames move it too), a fixed zone away from UTC (so a date
// written in the wrong zone shows; a test may choose another offset), fast
// house ads, and no memory check (the memory file is absent, which counts as
// enough memory).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/context.h"
#include "record/data_manager.h"
#include "record/local_clock.h"
#include "shell/game_controller.h"
#include "support/test_game.h"

namespace qv::test {

inline std::vector<std::string> EconomySettings(std::vector<std::string> extra = {}) {
  std::vector<std::string> s = {"ads.meminfo_path=/nonexistent/meminfo", "ads.house.load_latency_s=1",
                                "ads.house.length_s=2", "reward.wait_minutes=30"};
  s.insert(s.end(), extra.begin(), extra.end());
  return s;
}

class EconomyGame {
 public:
  explicit EconomyGame(std::vector<std::string> settings = {}, bool online = true)
      : game_(TestGameOptions{.online = online,
                              .settings = EconomySettings(std::move(settings)),
                              .data_dir = {},
                              .make_game_services = {}}) {
    LocalClock& clock = GetLocalClock(ctx());
    clock.now = [this] {
      const auto real = std::chrono::duration<double>(game_.engine().clock().now_s(TimeKind::Real));
      return base + shift + std::chrono::duration_cast<std::chrono::system_clock::duration>(real);
    };
    clock.utc_offset = [this](TimePoint) { return utc_offset; };
  }

  TestGame& game() { return game_; }
  Context& ctx() { return game_.ctx(); }
  Preferences& prefs() { return game_.prefs(); }
  PlayerData& record() { return ctx().data_manager().playerData; }
  GameController& menu() { return *ctx().game_controller; }
  TimePoint now() { return GetLocalClock(ctx()).now(); }

  /// Opens the menu scene (every economy page is built into it).
  void open_menu() {
    game_.load_scene(1);
    ASSERT_NE(ctx().game_controller, nullptr);
  }
  /// Moves the wall clock without running frames (time spent away).
  template <class D>
  void pass(D d) {
    shift += std::chrono::duration_cast<std::chrono::system_clock::duration>(d);
  }
  void advance(double seconds) { game_.advance(seconds); }
  Node& node(std::string_view name) {
    Node* n = game_.find_any(name);
    EXPECT_NE(n, nullptr) << name;
    return *n;
  }
  Node* active(std::string_view name) { return game_.find(name); }
  std::string text(std::string_view name) {
    Node& n = node(name);
    return n.text() ? n.text()->text : std::string();
  }
  void tap(std::string_view name) { EXPECT_EQ(game_.tap(name), TapResult::Ok) << name; }
  /// Forgets the sounds played so far.
  void clear_sounds() { game_.audio().plays.clear(); }
  /// Sound-effect clips played since the last clear_sounds, in order (music left out).
  std::vector<std::string> sounds() {
    std::vector<std::string> out;
    for (const std::string& clip : game_.audio().clips())
      if (clip.rfind("Sfx/", 0) == 0) out.push_back(clip);
    return out;
  }
  bool toasted(std::string_view text) {
    for (const auto& t : game_.toasts().shown)
      if (t.text == text) return true;
    return false;
  }

  /// The zone's offset from UTC: local = universal + utc_offset.
  std::chrono::seconds utc_offset = std::chrono::hours{-5};
  TimePoint base = std::chrono::sys_days{std::chrono::year{2024} / std::chrono::May / 1} + std::chrono::hours{12};
  std::chrono::system_clock::duration shift{0};

 private:
  TestGame game_;
};

}  // namespace qv::test
