// Scene numbers: 0 splash, 1 menu, 2 loading, 3 bet match, 4 realtime match,
// 5 robot match, 6 two players on one device, 7 tic-tac-toe. A change of screen
// goes through the loading scene (record/scene_change.h).
#pragma once

namespace qv {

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

}  // namespace qv
