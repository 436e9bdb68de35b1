// Waits end on the frame their time says. A wait of D s begun at 30 or 60 fps
// ends ceil(D × fps) frames later whatever the clock read when it began (frame
// times are sums of steps a double cannot hold exactly), and a pause in the
// middle adds exactly its frames: a time scale of 0 to what counts game time, a
// paused scene to everything of that scene. The same holds for a routine's
// wait, a scheduled step, a tween's end, a tween's delay and a callback inside
// a sequence, and for a run that jumps over idle frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/invoker.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/tween.h"

namespace qv::test {
namespace {

enum class Timed { RoutineGame, RoutineReal, InvokeGame, InvokeReal, TweenGame, TweenReal, TweenDelay, Callback };

struct TimedKind {
  Timed what;
  const char* name;
  bool game_time;        ///< stops at time scale 0
  int extra_hundredths;  ///< design time after the one the case is about (a delayed tween's own 0.5 s)
};

const TimedKind kKinds[] = {
    {Timed::RoutineGame, "routine wait (game)", true, 0},
    {Timed::RoutineReal, "routine wait (real)", false, 0},
    {Timed::InvokeGame, "invoke (game)", true, 0},
    {Timed::InvokeReal, "invoke (real)", false, 0},
    {Timed::TweenGame, "tween end (game)", true, 0},
    {Timed::TweenReal, "tween end (real)", false, 0},
    {Timed::TweenDelay, "tween delay, then 0.5 s", true, 50},
    {Timed::Callback, "callback inside a sequence", true, 0},
};

/// Design times, in hundredths of a second: the walk steps, the automatic click,
/// the hand-over, the rolls, and whole seconds.
const int kHundredths[] = {15, 17, 30, 50, 80, 100, 200};

enum class Pause { None, TimeScaleZero, ScenePaused };
constexpr int kPauseAfter = 2;  // frames into the wait (the shortest lasts 5)
constexpr int kPauseFrames = 7;

Routine wait_then(TimeKind clock, double seconds, std::uint64_t* fired, const Clock* c) {
  co_await wait(clock, seconds);
  *fired = c->frame();
}

/// One engine, every kind of wait of every length begun in the same frame.
struct Waits {
  Engine engine{5};
  double dt_s;
  bool jump;
  std::vector<std::uint64_t> fired;  ///< frame each wait ended in; 0: not yet
  std::int64_t jumped = 0;           ///< frames passed over by idle-frame jumps

  Waits(int fps, bool jumping) : dt_s(1.0 / fps), jump(jumping) {
    engine.scenes().register_scene(1, "Waits", [](Scene& s) { s.root().add_child("Owner"); });
    engine.scenes().load(1);
    engine.end_frame();
    engine.watch_idle(jump);
  }

  std::size_t index(std::size_t kind, std::size_t length) const { return kind * std::size(kHundredths) + length; }

  /// Begins every wait now (between two frames, as after a tap handled in the last one).
  void begin_all() {
    Node& owner = *engine.scenes().active()->find("Owner");
    fired.assign(std::size(kKinds) * std::size(kHundredths), 0);
    for (std::size_t k = 0; k < std::size(kKinds); ++k) {
      for (std::size_t l = 0; l < std::size(kHundredths); ++l) {
        const double d_s = kHundredths[l] / 100.0;
        std::uint64_t* at = &fired[index(k, l)];
        const Clock* clock = &engine.clock();
        // Each tween has a node of its own: a kill or a capture of one must not touch another.
        Node& target = owner.add_child(std::string(kKinds[k].name) + " " + std::to_string(kHundredths[l]));
        auto note = [at, clock] { *at = clock->frame(); };
        switch (kKinds[k].what) {
          case Timed::RoutineGame:
          case Timed::RoutineReal:
            engine.start_routine(
                target,
                wait_then(kKinds[k].what == Timed::RoutineGame ? TimeKind::Game : TimeKind::Real, d_s, at, clock));
            break;
          case Timed::InvokeGame:
            engine.invoke(target, "Due", d_s, note);
            break;
          case Timed::InvokeReal:
            engine.invoke(target, "Due", d_s, note, TimeKind::Real);
            break;
          case Timed::TweenGame:
          case Timed::TweenReal:
            engine.tweens()
                .to(target, TweenProperty::Scale, 2, d_s)
                .real_time(kKinds[k].what == Timed::TweenReal)
                .visual()
                .on_complete(note);
            break;
          case Timed::TweenDelay:
            engine.tweens().to(target, TweenProperty::Scale, 2, 0.5).delay(d_s).visual().on_complete(note);
            break;
          case Timed::Callback:
            engine.tweens()
                .sequence(target)
                .append(target, TweenProperty::Scale, 2, d_s)
                .append_callback(note)
                .append(target, TweenProperty::Scale, 1, 0.5)
                .visual();
            break;
        }
      }
    }
  }

  /// Runs `n` frames, jumping over the idle ones when this run jumps.
  void run(std::int64_t n) {
    while (n > 0) {
      if (jump) {
        if (const std::int64_t idle = engine.idle_frames(dt_s, n); idle > 0) {
          engine.skip_frames(idle, dt_s);
          n -= idle;
          jumped += idle;
          continue;
        }
      }
      engine.step(dt_s);
      --n;
    }
  }
};

TEST(WaitLength, EveryWaitEndsOnTheFrameOfItsDesignTimeFromAnyStartAndAcrossAPause) {
  struct Start {
    int fps;
    std::int64_t frame;
  };
  std::vector<Start> starts;
  for (int fps : {30, 60}) {
    for (std::int64_t f = 0; f < 2 * fps; ++f) starts.push_back({fps, f});  // every phase of the first two seconds
    starts.push_back({fps, 3600LL * fps});                                  // an hour in
    starts.push_back({fps, 86400LL * fps});                                 // a day in
  }
  const struct {
    Pause pause;
    const char* name;
  } pauses[] = {
      {Pause::None, "no pause"}, {Pause::TimeScaleZero, "time scale 0"}, {Pause::ScenePaused, "scene paused"}};

  std::vector<std::string> wrong;  // one line per wait that ended on another frame
  std::size_t waits = 0;
  std::int64_t jumped = 0;
  for (const Start& start : starts) {
    for (const auto& pause : pauses) {
      for (bool jump : {false, true}) {
        Waits w(start.fps, jump);
        w.engine.skip_frames(start.frame, w.dt_s);  // nothing is due yet: straight to the start
        const std::uint64_t began = w.engine.clock().frame();
        w.begin_all();
        if (pause.pause != Pause::None) {
          w.run(kPauseAfter);
          Scene& scene = *w.engine.scenes().active();
          if (pause.pause == Pause::TimeScaleZero) w.engine.clock().set_time_scale(0);
          if (pause.pause == Pause::ScenePaused) w.engine.pause_scene(scene);
          w.run(kPauseFrames);
          w.engine.clock().set_time_scale(1);
          w.engine.resume_scene(scene);
        }
        w.run(3 * start.fps + kPauseFrames);  // past the longest: 2.5 s
        for (std::size_t k = 0; k < std::size(kKinds); ++k) {
          for (std::size_t l = 0; l < std::size(kHundredths); ++l) {
            const int hundredths = kHundredths[l] + kKinds[k].extra_hundredths;
            std::int64_t want = (hundredths * start.fps + 99) / 100;  // whole frames, rounded up
            if (pause.pause == Pause::ScenePaused || (pause.pause == Pause::TimeScaleZero && kKinds[k].game_time))
              want += kPauseFrames;
            const std::uint64_t at = w.fired[w.index(k, l)];
            const std::int64_t got = at == 0 ? -1 : static_cast<std::int64_t>(at - began);
            ++waits;
            if (got == want) continue;
            wrong.push_back(std::string(kKinds[k].name) + ", " + std::to_string(kHundredths[l]) + "/100 s at " +
                            std::to_string(start.fps) + " fps, begun at frame " + std::to_string(start.frame) + ", " +
                            pause.name + (jump ? ", jumping" : "") + ": " + std::to_string(got) + " frames, not " +
                            std::to_string(want));
          }
        }
        jumped += w.jumped;
      }
    }
  }
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << waits << " waits ended on another frame, the first:\n"
                             << (wrong.empty() ? "" : wrong.front()) << "\nthe last:\n"
                             << (wrong.empty() ? "" : wrong.back());
  EXPECT_GT(jumped, 0) << "the jumping runs jumped over no frame: they test nothing the plain runs do not";
}

}  // namespace
}  // namespace qv::test
