/*
 * Ties the three single-device modes to their scene numbers, each with a builder that lays out the
 * common match screen from that mode's row. The realtime mode has a name here, but the loop does
 * not register it.
 */
#include "match/match_scenes.h"

#include "common/context.h"
#include "engine/scene.h"
#include "engine/scene_manager.h"
#include "match/match_screen.h"

namespace qv {

namespace {
const char* scene_name(MatchModeId id) {
  switch (id) {
    case MatchModeId::Offline:
      return "OfflineGame";
    case MatchModeId::Robot:
      return "RobotGame";
    case MatchModeId::Online:
      return "OnlineGame";
    case MatchModeId::Realtime:
      return "RealtimeGame";
  }
  return "";
}
}  // namespace

void RegisterMatchScenes(Context& ctx, SceneManager& scenes) {
  for (MatchModeId id : {MatchModeId::Offline, MatchModeId::Robot, MatchModeId::Online}) {
    const MatchMode& mode = match_mode(id);
    // The builder runs after this loop has ended. Keeping `mode` by reference works because
    // match_mode returns constant rows that live as long as the program; `ctx` has to outlive the
    // registered builders.
    scenes.register_scene(mode.scene_number, scene_name(id),
                          [&ctx, &mode](Scene& scene) { BuildMatchScreen(ctx, scene, mode); });
  }
}

}  // namespace qv
