#include "match/match_scenes.h"

#include "core/context.h"
#include "engine/scene.h"
#include "engine/scene_manager.h"
#include "match/match_screen.h"

namespace qv {

void RegisterMatchScenes(Context& ctx, SceneManager& scenes) {
  for (MatchModeId id : {MatchModeId::Offline, MatchModeId::Robot}) {
    const MatchMode& mode = match_mode(id);
    const char* name = id == MatchModeId::Offline ? "OfflineGame" : "RobotGame";
    scenes.register_scene(mode.scene_number, name, [&ctx, &mode](Scene& scene) { BuildMatchScreen(ctx, scene, mode); });
  }
}

}  // namespace qv
