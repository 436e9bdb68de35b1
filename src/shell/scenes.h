// Scene numbers and the one way of changing screen: set the next number and
// open the loading scene, which opens it about 1.5 s later.
#pragma once

namespace qv {

class Context;

namespace scene {
inline constexpr int kSplash = 0;
inline constexpr int kMenu = 1;         ///< "MenuScene"
inline constexpr int kLoading = 2;      ///< "Loading"
inline constexpr int kOnlineMatch = 3;  ///< the bet match
inline constexpr int kRealtime = 4;     ///< "RealtimeGame"
inline constexpr int kRobotMatch = 5;
inline constexpr int kOfflineMatch = 6;
inline constexpr int kTicTac = 7;
}  // namespace scene

/// Sets `DataManager.scene` to `number` and loads the scene "Loading".
void OpenThroughLoading(Context& ctx, int number);

}  // namespace qv
