// A game for the simulator: an App with no window, on virtual time, with
// services that keep everything in memory (preferences, the data folder),
// count analytics instead of writing them, and log only warnings. Nothing is
// written to the player's real data folder.
#pragma once

#include <cstdint>
#include <memory>

#include "app/app.h"

namespace qv::sim {

class HeadlessGame {
 public:
  /// `seed` drives every random draw of the run, so a seed replays the same matches.
  explicit HeadlessGame(std::uint64_t seed);
  ~HeadlessGame();

  App& app() { return *app_; }
  Context& ctx() { return app_->context(); }
  Engine& engine() { return app_->engine(); }

  /// Opens scene `number` at once (no loading screen) and builds it.
  void load_scene(int number);
  /// One frame of `dt_s` virtual seconds: the App's frame, except that an empty
  /// service queue is not swapped out (that costs an allocation every frame).
  void frame(double dt_s);

 private:
  std::unique_ptr<App> app_;
};

}  // namespace qv::sim
