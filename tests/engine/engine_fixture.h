// A small fixture for the engine's tests: one Engine, a scene whose builder
// the test gives, and helpers that run frames of 1/60 s the way the front end
// does (update, then end_frame).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace qv::test {

class EngineTest : public ::testing::Test {
 protected:
  static constexpr double kFrame_s = 1.0 / 60.0;

  /// Makes `builder` scene `number` (in place of the one before, when a test
  /// loads a fresh scene again) and applies the load at once (no frame runs).
  Scene& load(
      std::function<void(Scene&)> builder = [](Scene&) {}, int number = 1) {
    engine.scenes().replace_scene(number, "Scene" + std::to_string(number), std::move(builder));
    engine.scenes().load(number);
    engine.end_frame();
    return *engine.scenes().active();
  }
  Scene& scene() { return *engine.scenes().active(); }

  /// Runs `n` whole frames of `dt_s` real seconds.
  void frames(int n, double dt_s = kFrame_s) {
    for (int i = 0; i < n; ++i) engine.step(dt_s);
  }
  /// Runs whole frames of `dt_s` until `seconds` have passed (rounded to a frame).
  void advance(double seconds, double dt_s = kFrame_s) { frames(static_cast<int>(std::lround(seconds / dt_s)), dt_s); }

  /// Event log for hooks and handlers; declared before the engine, so it outlives
  /// the hooks the engine's own teardown still calls.
  std::vector<std::string> log;
  Engine engine{7};
};

/// Records that it was destroyed, to see a routine's frame go away.
struct DestructionFlag {
  bool* destroyed;
  explicit DestructionFlag(bool* flag) : destroyed(flag) {}
  DestructionFlag(const DestructionFlag&) = delete;
  ~DestructionFlag() { *destroyed = true; }
};

}  // namespace qv::test
