/*
 * Ties the splash, menu and loading scene numbers to the functions that build them. The builders
 * capture ctx by reference, so it must outlive their registration in the scene manager.
 */
#include "shell/shell_scenes.h"

#include "common/context.h"
#include "engine/scene_manager.h"
#include "shell/loading.h"
#include "shell/menu_scene.h"
#include "common/scenes.h"
#include "shell/splash.h"

namespace qv {

void RegisterShellScenes(Context& ctx, SceneManager& scenes) {
  scenes.register_scene(scene::kSplash, "", [&ctx](Scene& s) { BuildSplashScene(ctx, s); });
  scenes.register_scene(scene::kMenu, "MenuScene", [&ctx](Scene& s) { BuildMenuScene(ctx, s); });
  scenes.register_scene(scene::kLoading, "Loading", [&ctx](Scene& s) { BuildLoadingScene(ctx, s); });
}

}  // namespace qv
