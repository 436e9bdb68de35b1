// SplashManger: the start screen. The bar fills in 12 s with a network (the
// services sign in meanwhile) or 4 s without, then "Loading..." shows and the
// menu opens 0.8 s later. The tiled background scrolls three tile widths a second.
#pragma once

#include "engine/component.h"
#include "engine/routine.h"

namespace qv {

class Context;
class Node;
class Scene;

class SplashManger : public Component {
 public:
  SplashManger(Context& ctx, Node& bar, Node& tiles, Node& loading)
      : slider(&bar), tileImage(&tiles), Loading(&loading), ctx_(ctx) {}

  void start() override;
  void update() override;
  void on_disable() override;

  Node* slider;
  float slidingTime = 4;  ///< seconds the bar takes to fill
  Node* tileImage;
  Node* Loading;
  float newXOffset = 0;  ///< texture offset in tile widths

 private:
  Routine OpenMenu();
  Context& ctx_;
};

/// Builds scene 0 (the splash), creating the long-lived services first.
void BuildSplashScene(Context& ctx, Scene& scene);

}  // namespace qv
