// Jumping over idle frames: the engine finds the next frame at which a routine's
// wait, a scheduled step or a visual tween's callback is due, components that
// say nothing keep it frame by frame, and a run that jumps fires every callback
// at the frame, and with the clocks and floats, of a run frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/tween.h"

namespace qv::test {
namespace {

constexpr double kFrame_s = 1.0 / 30.0;

/// Sums the frame's game time into a float every frame, as a turn timer does,
/// and says so: idle for ever, caught up frame by frame.
class Accumulator : public Component {
 public:
  float sum = 0;
  void update() override { sum += static_cast<float>(engine().clock().delta_s()); }
  std::int64_t idle_frames(double, std::int64_t max) const override { return max; }
  void catch_up(std::int64_t frames, double game_dt_s) override {
    for (std::int64_t i = 0; i < frames; ++i) sum += static_cast<float>(game_dt_s);
  }
};

/// Updates every frame and says nothing about it.
class Silent : public Component {
 public:
  int updates = 0;
  void update() override { ++updates; }
};

/// One engine with a scene of timed things; every callback logs the frame and
/// the clocks it ran at.
struct World {
  Engine engine{11};
  std::vector<std::string> log;
  Node* tweened = nullptr;
  Accumulator* accumulator = nullptr;

  void note(const std::string& what) {
    char line[160];
    std::snprintf(line, sizeof line, "%s frame %llu game %.17g real %.17g", what.c_str(),
                  static_cast<unsigned long long>(engine.clock().frame()), engine.clock().now_s(TimeKind::Game),
                  engine.clock().now_s(TimeKind::Real));
    log.emplace_back(line);
  }

  Routine waits(Node& owner) {
    co_await wait(TimeKind::Real, 0.5);
    note("routine after 0.5 s real");
    co_await wait(TimeKind::Game, 1.25);
    note("routine after 1.25 s game");
    owner.set_local_x(40);  // a move: the frames after it are stepped until things rest
    co_await wait(TimeKind::Game, 0.1);
    note("routine after 0.1 s game");
  }

  /// `seating_area`: the area's stay puts the body back on its centre, and says when that would change nothing.
  explicit World(bool with_silent = false, bool seating_area = false) {
    engine.scenes().register_scene(1, "Timed", [this, with_silent, seating_area](Scene& s) {
      Node& holder = s.root().add_child("Holder");
      accumulator = &holder.add_component<Accumulator>();
      if (with_silent) holder.add_component<Silent>();
      tweened = &s.root().add_child("Pulse");
      Node& area = s.root().add_child("Area");
      area.add_trigger({50, 50}, false).is_static = true;
      area.trigger()->on_stay = [](Node&) {};  // a resting body's stays change nothing
      if (seating_area) {
        area.trigger()->on_stay = [this](Node& body) {
          if (body.local_position().x == 0) return;
          body.set_local_x(0);
          note("seated");
        };
        area.trigger()->stay_changes_nothing = [](const Node& body) { return body.local_position().x == 0; };
      }
      Node& body = s.root().add_child("Body");
      body.add_trigger({10, 10}, true);
      body.trigger()->on_enter = [this](Node&) { note("enter"); };
      body.trigger()->on_exit = [this](Node&) { note("exit"); };
    });
    engine.scenes().load(1);
    engine.end_frame();
    Scene& s = *engine.scenes().active();
    Node& holder = *s.find("Holder");
    engine.start_routine(holder, waits(*s.find("Body")));
    engine.invoke(holder, "Step", 0.7, [this] { note("invoke after 0.7 s"); });
    engine.invoke_repeating(
        holder, "Tick", 0.2, 0.9, [this] { note("tick"); }, TimeKind::Real);
    engine.tweens()
        .sequence(*tweened)
        .append(*tweened, TweenProperty::Scale, 2.0f, 0.8)
        .append_callback([this] { note("pulse halfway"); })
        .append(*tweened, TweenProperty::Scale, 1.0f, 0.6)
        .delay(0.3)
        .visual()
        .on_complete([this] { note("pulse done"); });
  }

  /// Runs `frames` frames, frame by frame or jumping over the idle ones; the
  /// number of frames actually stepped.
  std::int64_t run(std::int64_t frames, bool jump) {
    if (jump) engine.watch_idle(true);
    std::int64_t done = 0, stepped = 0;
    while (done < frames) {
      if (jump) {
        if (const std::int64_t n = engine.idle_frames(kFrame_s, frames - done); n > 0) {
          engine.skip_frames(n, kFrame_s);
          done += n;
          continue;
        }
      }
      engine.step(kFrame_s);
      ++done;
      ++stepped;
    }
    return stepped;
  }
};

TEST(IdleFrames, AJumpingRunFiresEveryCallbackAtTheFrameOfAFrameByFrameRun) {
  World plain, jumped;
  constexpr std::int64_t kFrames = 150;  // 5 s: the routine, the steps, the pulse and its end
  EXPECT_EQ(plain.run(kFrames, false), kFrames);
  const std::int64_t stepped = jumped.run(kFrames, true);
  EXPECT_LT(stepped, kFrames / 2) << "the idle frames were not jumped over";
  EXPECT_EQ(plain.log, jumped.log);
  EXPECT_EQ(plain.log.size(), 13u);  // 3 routine notes, 1 step, 6 ticks, 2 pulse notes, 1 enter
  EXPECT_EQ(plain.engine.clock().frame(), jumped.engine.clock().frame());
  EXPECT_EQ(plain.engine.clock().now_s(TimeKind::Game), jumped.engine.clock().now_s(TimeKind::Game));
  EXPECT_EQ(plain.engine.clock().now_s(TimeKind::Real), jumped.engine.clock().now_s(TimeKind::Real));
  EXPECT_EQ(plain.accumulator->sum, jumped.accumulator->sum);  // summed frame by frame, bit for bit
  EXPECT_EQ(plain.tweened->scale().x, jumped.tweened->scale().x);
}

TEST(IdleFrames, AJumpStopsWhereAVisualTweenWouldBeHalfwayAndShowsItThere) {
  World plain, jumped;
  // Stop inside the pulse's second half, after the runs have jumped within it.
  constexpr std::int64_t kFrames = 40;
  plain.run(kFrames, false);
  jumped.run(kFrames, true);
  EXPECT_EQ(plain.log, jumped.log);
  EXPECT_NE(plain.tweened->scale().x, 1.0f);
  EXPECT_EQ(plain.tweened->scale().x, jumped.tweened->scale().x);
}

TEST(IdleFrames, StaysThatSayTheyChangeNothingLetARunJumpRightAfterAMove) {
  World plain(false, true), jumped(false, true), unsaid;
  constexpr std::int64_t kFrames = 150;
  plain.run(kFrames, false);
  const std::int64_t stepped = jumped.run(kFrames, true);
  EXPECT_EQ(plain.log, jumped.log);
  const bool seated = std::any_of(plain.log.begin(), plain.log.end(),
                                  [](const std::string& line) { return line.rfind("seated", 0) == 0; });
  EXPECT_TRUE(seated);
  EXPECT_EQ(plain.engine.scenes().active()->find("Body")->local_position().x,
            jumped.engine.scenes().active()->find("Body")->local_position().x);
  // Without the handlers' word a frame more must run after each change.
  EXPECT_LT(stepped, unsaid.run(kFrames, true));
}

TEST(IdleFrames, AComponentThatSaysNothingKeepsTheRunFrameByFrame) {
  World world(/*with_silent=*/true);
  EXPECT_EQ(world.run(60, true), 60);
  EXPECT_EQ(world.engine.scenes().active()->find("Holder")->get_component<Silent>()->updates, 60);
}

TEST(IdleFrames, NothingIsJumpedWithoutWatchingOrWhileSomethingMoves) {
  World world;
  EXPECT_EQ(world.engine.idle_frames(kFrame_s, 100), 0);  // not watching
  world.engine.watch_idle(true);
  world.engine.step(kFrame_s);
  world.engine.step(kFrame_s);
  // A tween that is not visual plays: every frame runs.
  Node& pulse = *world.tweened;
  world.engine.tweens().to(pulse, TweenProperty::LocalY, 100, 1.0);
  world.engine.step(kFrame_s);
  EXPECT_EQ(world.engine.idle_frames(kFrame_s, 100), 0);
  world.engine.tweens().kill(pulse);
  // Frame 6 runs the 0.2 s tick; frame 7 is calm again.
  for (int i = 0; i < 4; ++i) world.engine.step(kFrame_s);
  EXPECT_GT(world.engine.idle_frames(kFrame_s, 100), 0);
  // A routine waiting for the next frame, started between frames: the next one runs.
  world.engine.start_routine(pulse, [](Engine& e) -> Routine {
    co_await next_frame();
    e.clock();
  }(world.engine));
  EXPECT_EQ(world.engine.idle_frames(kFrame_s, 100), 0);
}

TEST(IdleFrames, APausedSceneHoldsItsTimesAcrossJumps) {
  World plain, jumped;
  for (World* w : {&plain, &jumped}) {
    w->run(10, w == &jumped);
    w->engine.pause_scene(*w->engine.scenes().active());
  }
  // While the scene is held nothing of it is due: the jumping run jumps it all.
  plain.run(90, false);
  EXPECT_LE(jumped.run(90, true), 2);
  EXPECT_EQ(plain.log, jumped.log);
  for (World* w : {&plain, &jumped}) w->engine.resume_scene(*w->engine.scenes().active());
  plain.run(150, false);
  jumped.run(150, true);
  EXPECT_EQ(plain.log, jumped.log);
  EXPECT_EQ(plain.accumulator->sum, jumped.accumulator->sum);
}

}  // namespace
}  // namespace qv::test
