// Registers the shell's scenes: 0 the splash (no name), 1 "MenuScene", 2 "Loading".
#pragma once

namespace qv {

class Context;
class SceneManager;

void RegisterShellScenes(Context& ctx, SceneManager& scenes);

}  // namespace qv
