// Scene 7, the tic-tac-toe match: its builder and the registration the App calls.
//
// Node names are the design's field names (`tictactoeSpaces0`..`tictactoeSpaces8`
// for the cells, `winningLines0`..`winningLines7` for the strike-throughs in
// line order, `dontclick`, `PlayerOneWinPanel`, `PausePanel`, `YellowName`, ...),
// and the buttons bound to an operation carry its name (`OnClickPause`,
// `OnClickPauseClose`, `OnClickHome`), so a script taps the screen in those words.
#pragma once

namespace qv {

class Context;
class Scene;
class SceneManager;

/// Registers scene 7 (no name) with its builder; `ctx` must outlive the scene table.
void RegisterTicTacScene(Context& ctx, SceneManager& scenes);

/// Builds the tic-tac-toe match into `scene` (used by the registration above).
void BuildTicTacScene(Context& ctx, Scene& scene);

}  // namespace qv
