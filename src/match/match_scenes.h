// The snakes-and-ladders match scenes on one device: scene 6 (Offline, two
// people), scene 5 (Robot, the person against the computer) and scene 3 (the
// bet match against a computer opponent presented as an online player).
#pragma once

namespace qv {

class Context;
class SceneManager;

/// Registers the builders of the match scenes with the scene table, and sets
/// the menu hooks of the bet panel and the opponent search (InstallBetMenu).
void RegisterMatchScenes(Context& ctx, SceneManager& scenes);

}  // namespace qv
