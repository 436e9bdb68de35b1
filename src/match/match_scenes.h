// The snakes-and-ladders match scenes on one device: scene 6 (Offline, two
// people), scene 5 (Robot, the person against the computer) and scene 3 (the
// bet match against a computer opponent presented as an online player).
#pragma once

namespace qv {

class Context;
class SceneManager;

/// Registers the builders of the match scenes with the scene table. The menu
/// side of the bet match is set apart, by InstallBetMenu (bet_menu.h).
void RegisterMatchScenes(Context& ctx, SceneManager& scenes);

}  // namespace qv
