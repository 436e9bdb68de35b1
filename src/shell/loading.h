// LoadingManager: the screen every change of screen passes through. The
// spinner turns once a second, the three dots grow in turn three times, and
// 1.5 s of game time after it starts the scene in DataManager.scene opens.
#pragma once

#include "engine/component.h"
#include "engine/routine.h"

namespace qv {

class Context;
class Node;
class Scene;

class LoadingManager : public Component {
 public:
  LoadingManager(Context& ctx, Node& first_dot, Node& second_dot, Node& third_dot, Node& loading)
      : dot1(&first_dot), dot2(&second_dot), dot3(&third_dot), Loading(&loading), ctx_(ctx) {}

  void start() override;

  Node* dot1;
  Node* dot2;
  Node* dot3;
  Node* Loading;  ///< the spinner

 private:
  Routine LoadNext();
  Context& ctx_;
};

/// Builds scene 2 ("Loading").
void BuildLoadingScene(Context& ctx, Scene& scene);

}  // namespace qv
