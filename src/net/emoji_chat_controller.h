// EmojiChatController: emoji in a realtime match. An emoji is an index into
// the scene's set; it shows for 2 s in the sender's bubble on both devices
// (place 1 on the sender's, place 2 on the other). An index outside the set,
// or a call that claims the other side, is dropped.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "net/room_link.h"

namespace qv {

class Context;
class Node;

class EmojiChatController : public Component, public NetworkedObject {
 public:
  explicit EmojiChatController(Context& ctx);

  /// Checks the scene references (QV_ASSERT); the rest uses them unchecked.
  void start() override;

  Node* Emojipanel = nullptr;
  Node* EmojiOpenBtn = nullptr;
  Node* EmojiCloseBtn = nullptr;
  std::vector<std::string> EmojiesSpritArray;  ///< the emoji set; an emoji is its index
  Node* Player1EmojiParent = nullptr;
  Node* Player2EmojiParent = nullptr;
  Node* Player1Emoji = nullptr;
  Node* Player2Emoji = nullptr;
  RoomLink* link = nullptr;

  void OpenEmojipanel();
  void CloseEmojipanel();
  /// An emoji button of the picker: sends emoji `a` to both devices.
  void SetEmojiForPlyer1(int a);

  void handle_call(const RemoteCall& call, bool from_here) override;

 private:
  bool master() const { return link->is_master_client(); }
  bool in_set(int a) const { return a >= 0 && static_cast<std::size_t>(a) < EmojiesSpritArray.size(); }

  Context& ctx_;
};

}  // namespace qv
