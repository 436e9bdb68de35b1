// Scene 4, "RealtimeGame": the realtime match screen. The board, the tokens,
// the die art and the square markers are the shared ones (match/match_board.h),
// laid out as on the other match screens, with the local player's card and
// die spot at the bottom and the opponent's at the top; around them the leave,
// win and lose panels, the gem count, the text chat and the emoji.
//
// Node names are the design's (`Dice`, `YellowPin`, `RedPin`, `LeavePanel`,
// `WinPanel`, `LosePanel`, `Gemtext`, `Chatpanel`, `inputMessage`,
// `lblRoomMessage`, `Player1ChatParent`, `Emojipanel`, ...); buttons are named
// after their operation (`OnExitButtonClick`, `OnClickLeave`, `OnClickNoLeave`,
// `OnClickHome`, `OpenChatpanel`, `CloseChatpanel`, `SendBtnClick`,
// `OpenEmojipanel`, `CloseEmojipanel`, `SetEmojiForPlyer1_<n>`).
#pragma once

#include <string_view>

namespace qv {

/// The scene name the creator loads for the whole room.
inline constexpr std::string_view kRealtimeSceneName = "RealtimeGame";

class Context;
class DiceController;
class Scene;
class SceneManager;

/// Builds the realtime match into `scene`; returns its die, owned by the "Dice" node.
DiceController& BuildRealtimeMatchScreen(Context& ctx, Scene& scene);

/// Registers scene 4, "RealtimeGame".
void RegisterRealtimeMatchScene(Context& ctx, SceneManager& scenes);

}  // namespace qv
