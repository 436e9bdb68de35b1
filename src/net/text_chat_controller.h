// TextChatController: the in-match text chat. A message goes to both devices
// ("Chat" to all), is added to the log on both, and shows for 3 s in the
// sender's bubble: place 1 (the local player's) on the sender's device, place 2
// on the other. The bubble call's name tells the receivers which side sent it.
//
// A peer's text and nickname are shown as typed (literal runs, so markup in
// them does nothing) and a message is at most 120 code points, cut on sending
// and again on arrival.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "net/room_link.h"

namespace qv {

class Context;
class Node;

class TextChatController : public Component, public NetworkedObject {
 public:
  explicit TextChatController(Context& ctx);

  /// Checks the scene references (QV_ASSERT); the rest uses them unchecked.
  void start() override;

  // --- scene references ---------------------------------------------------------------
  Node* Chatpanel = nullptr;
  Node* ChatOpenBtn = nullptr;
  Node* ChatCloseBtn = nullptr;
  Node* inputMessage = nullptr;    ///< the text field
  Node* lblRoomMessage = nullptr;  ///< the log label
  Node* Player1ChatParent = nullptr;
  Node* Player2ChatParent = nullptr;
  Node* Player1Chat = nullptr;
  Node* Player2Chat = nullptr;
  RoomLink* link = nullptr;

  // --- state -------------------------------------------------------------------------
  std::vector<std::string> messages;  ///< formatted log lines, oldest first
  std::string inputLine;
  static constexpr std::string_view ChatRPC = "Chat";

  // --- operations of the design -------------------------------------------------------
  void OpenChatpanel();
  void CloseChatpanel();
  /// The send button (and Enter in the field): SendContent, then, when a
  /// message went out, SetChatForPlayer and CloseChatpanel. An empty or blank
  /// field sends nothing, no bubble either, and leaves the panel open.
  void SendBtnClick();
  /// Sends the field's text; false (nothing sent) outside a room or for an
  /// empty or blank text.
  bool SendContent();
  void SetChatForPlayer();
  /// Appends a line without touching the label. An operation of the design that nothing calls.
  void AddLine(std::string newLine);

  void handle_call(const RemoteCall& call, bool from_here) override;

 private:
  void Chat(std::string_view newLine, const std::optional<RpcSender>& sender);
  /// `place1`: the bubble of this device's player.
  void ShowBubble(bool place1);
  void rebuild_label();
  bool master() const { return link->is_master_client(); }

  Context& ctx_;
};

}  // namespace qv
