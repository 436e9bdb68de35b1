// A handle to one tween or sequence of the engine's Tweens (see engine/tween.h),
// apart so that a component can keep one as a member without seeing the
// tween machinery.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/ease.h"

namespace qv {

class Node;
class Tweens;

enum class TweenProperty { LocalX, LocalY, PositionX, PositionY, Scale, Rotation, Opacity, Fill, SliderValue };
enum class LoopType {
  Restart,      ///< each loop starts again from the start values
  Yoyo,         ///< every other loop plays backwards
  Incremental,  ///< each loop continues from where the last ended (a spinner)
};

/// A reference to a tween or sequence; cheap to copy, harmless once the tween ended.
class TweenHandle {
 public:
  TweenHandle() = default;

  TweenHandle& ease(Ease e);                                         ///< easing of the last added step
  TweenHandle& delay(double seconds);                                ///< before the first loop
  TweenHandle& loops(int count, LoopType type = LoopType::Restart);  ///< -1: for ever
  TweenHandle& id(std::string id);
  TweenHandle& real_time(bool on = true);  ///< count in real time instead of game time
  TweenHandle& relative(bool on = true);   ///< the last step's end is an offset from its start value
  TweenHandle& on_complete(std::function<void()> fn);
  /// Only looks: nothing in the game reads what it animates (a pulse, a
  /// banner), so a headless run may pass over its frames, stopping wherever a
  /// step starts, a callback fires or a loop ends.
  TweenHandle& visual(bool on = true);

  // Sequence building: steps placed after everything so far (append) or at the
  // start of the previous step (join).
  TweenHandle& append(Node& target, TweenProperty property, float end, double duration_s);
  TweenHandle& join(Node& target, TweenProperty property, float end, double duration_s);
  TweenHandle& append_interval(double seconds);
  TweenHandle& append_callback(std::function<void()> fn);

  void kill();
  void pause();
  void play();
  void restart();
  bool is_active() const;   ///< not yet completed or killed
  bool is_playing() const;  ///< active and not paused
  /// Duration of one loop (delay excluded).
  double loop_duration_s() const;

 private:
  friend class Tweens;
  TweenHandle(Tweens* owner, std::uint32_t slot, std::uint32_t generation)
      : tweens_(owner), slot_(slot), generation_(generation) {}
  Tweens* tweens_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

}  // namespace qv
