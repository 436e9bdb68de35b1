/*
 * Builds the loading screen and runs the routine that leaves it for the next scene.
 * BuildLoadingScene() makes the pictures first and hands them to LoadingManager, whose start()
 * launches LoadNext(). That routine starts the animations, waits, and then loads the scene number
 * held by the data manager, which therefore has to be set by then.
 */
#include "shell/loading.h"

#include "common/context.h"
#include "common/resources.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "record/data_manager.h"
#include "common/pref_keys.h"
#include "common/ranged_read.h"
#include "common/scenes.h"
#include "common/ui_kit.h"

namespace qv {

void LoadingManager::start() { engine().start_routine(node(), LoadNext()); }

Routine LoadingManager::LoadNext() {
  Tweens& tw = engine().tweens();
  tw.to(*Loading, TweenProperty::Rotation, -360.0f, 1.0).ease(Ease::Linear).relative().loops(-1, LoopType::Incremental);
  // One pass takes 3 × 0.35 = 1.05 s, so the 1.5 s of waiting below ends during the second pass.
  tw.sequence(node())
      .append(*dot1, TweenProperty::Scale, 1.0f, 0.35)
      .ease(Ease::InOutSine)
      .append(*dot2, TweenProperty::Scale, 1.0f, 0.35)
      .ease(Ease::InOutSine)
      .append(*dot3, TweenProperty::Scale, 1.0f, 0.35)
      .ease(Ease::InOutSine)
      .loops(3, LoopType::Restart);
  // The previous screen is gone already (single-scene loading); pictures are
  // released by the front end's cache, so there is nothing to free here.
  co_await wait(TimeKind::Game, 1.0);
  co_await wait(TimeKind::Game, 0.5);
  // Read after the waits, so a change made meanwhile still counts.
  const int next = ctx_.data_manager().scene;
  if (!engine().scenes().load(next)) {
    ctx_.log().error("loading screen: there is no scene " + std::to_string(next) + "; opening the menu");
    // Without this fallback the player would stay on the loading screen.
    engine().scenes().load(scene::kMenu);
  }
}

void BuildLoadingScene(Context& ctx, Scene& scene) {
  Node& root = scene.root();
  Node& bg = ui::Group(root, "Background", {0, 0}, {1080, 1920});
  bg.add_image(res::theme(ReadInRange(ctx.prefs(), ctx.log(), keys::kCurrentTheme))).color = Color::hex(0x8080a0);
  ui::Picture(root, "Logo", res::kLogo, {0, 420}, {760, 355});

  Node& spinner = ui::Picture(root, "Loading", res::kSpinner, {0, -80}, {220, 220}, ui::palette::kGold);
  Node* dots[3];
  for (int i = 0; i < 3; ++i) {
    dots[i] = &ui::Picture(root, "dot" + std::to_string(i + 1), res::kCircle, {-90.0f + 90.0f * i, -330}, {48, 48},
                           ui::palette::kText);
    // Starts small so that the tween to 1.0 is visible as growth.
    dots[i]->set_scale(0.4f);
  }
  Node& manager = ui::Group(root, "LoadingManager", {0, 0});
  manager.add_component<LoadingManager>(ctx, *dots[0], *dots[1], *dots[2], spinner);
}

}  // namespace qv
