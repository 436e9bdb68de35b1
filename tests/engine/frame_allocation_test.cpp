// The frame loop in steady state allocates nothing: a scene with everything a
// match keeps running (components with per-frame hooks, a body resting on
// marker areas with a stay handler, a looping tween, a waiting routine, a
// repeating scheduled step) runs frames without a single operator new.
//
// Counting needs the process-wide operator new, so this file replaces it; the
// count is only read while a test has switched counting on.
#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/component.h"
#include "engine/tween.h"
#include "engine_fixture.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The pair is malloc / free by design; the compiler only sees the names.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace qv::test {
namespace {

struct Ticker : Component {
  int updates = 0;
  int late_updates = 0;
  void update() override { ++updates; }
  void late_update() override { ++late_updates; }
};

Routine wait_forever(int* wakes) {
  for (;;) {
    co_await wait(TimeKind::Game, 0.25);
    ++*wakes;
  }
}

TEST_F(EngineTest, SteadyFramesAllocateNothing) {
  Scene& s = load();
  Node& holder = s.root().add_child("Board");
  Ticker& ticker = holder.add_component<Ticker>();
  s.root().add_child("Hidden").set_active(false);  // a component that never starts
  s.root().find("Hidden")->add_component<Ticker>();
  int stays = 0;
  for (int i = 0; i < 3; ++i) {
    Node& area = holder.add_child("Square" + std::to_string(i));
    area.set_local_position({static_cast<float>(i) * 30, 0});
    area.add_trigger({20, 20}, false).on_stay = [&stays](Node&) { ++stays; };
  }
  Node& token = holder.add_child("Token");
  token.add_trigger({10, 10}, true);
  Node& spinner = holder.add_child("Spinner");
  engine.tweens().to(spinner, TweenProperty::Rotation, 360, 0.5).loops(-1, LoopType::Incremental);
  engine.tweens().to(spinner, TweenProperty::Scale, 2, 0.3).loops(-1, LoopType::Yoyo);
  int wakes = 0;
  engine.start_routine(holder, wait_forever(&wakes));
  int checks = 0;
  engine.invoke_repeating(holder, "Check", 0.1, 0.1, [&checks] { ++checks; });

  frames(30);  // warm up: every scratch list has grown to its size
  const int stays_before = stays;
  counting = true;
  frames(120);
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
  // The frames really did the work whose allocations were counted.
  EXPECT_GT(stays, stays_before);
  EXPECT_GE(ticker.updates, 150);
  EXPECT_GE(ticker.late_updates, 150);
  EXPECT_GE(wakes, 8);
  EXPECT_GE(checks, 20);
  EXPECT_NE(spinner.rotation(), 0);
}

}  // namespace
}  // namespace qv::test
