// The snakes-and-ladders match scenes on one device: scene 6 (Offline, two
// people) and scene 5 (Robot, the person against the computer). The bet match
// (scene 3) joins them when it comes.
#pragma once

namespace qv {

class Context;
class SceneManager;

/// Registers the builders of the match scenes with the scene table.
void RegisterMatchScenes(Context& ctx, SceneManager& scenes);

}  // namespace qv
