#include "net/emoji_chat_controller.h"

#include "common/audio_manager.h"
#include "common/context.h"
#include "engine/node.h"
#include "net/match_messages.h"

namespace qv {

namespace {
constexpr double kBubble_s = 2;  // game time an emoji shows

void show(Node* n, bool on) {
  if (n) n->set_active(on);
}
}  // namespace

EmojiChatController::EmojiChatController(Context& ctx) : ctx_(ctx) {}

void EmojiChatController::OpenEmojipanel() {
  show(Emojipanel, true);
  show(EmojiOpenBtn, false);
  show(EmojiCloseBtn, true);
}

void EmojiChatController::CloseEmojipanel() {
  show(Emojipanel, false);
  show(EmojiOpenBtn, true);
  show(EmojiCloseBtn, false);
}

void EmojiChatController::SetEmojiForPlyer1(int a) {
  PlaySfx(ctx_, Sfx::Click);
  if (!in_set(a)) {
    ctx_.log().warn("emoji " + std::to_string(a) + " ignored: the set has " + std::to_string(EmojiesSpritArray.size()));
    return;
  }
  if (link)
    link->send(net_object::kEmojiChat, master() ? "ShowEmojiForMaster" : "ShowEmojiForNotMaster", {std::int32_t{a}});
  CloseEmojipanel();
}

void EmojiChatController::handle_call(const RemoteCall& call, bool from_here) {
  const std::int32_t a = *rpc_int(call.args, 0);
  const bool by_master = call.method == "ShowEmojiForMaster";
  const bool sender_is_master = from_here ? master() : !master();
  if (by_master != sender_is_master || !in_set(a)) {
    if (link) link->drop(call, "not the sender's side, or emoji " + std::to_string(a) + " is not of the set");
    return;
  }
  const bool place1 = from_here;
  show(Player1EmojiParent, place1);
  show(Player1Emoji, place1);
  show(Player2EmojiParent, !place1);
  show(Player2Emoji, !place1);
  for (Node* picture : {Player1Emoji, Player2Emoji}) {
    if (!picture || !picture->image()) continue;
    picture->image()->path = EmojiesSpritArray[static_cast<std::size_t>(a)];
    engine().set_native_size(*picture);
  }
  engine().invoke(node(), "HideEmoji", kBubble_s, [this] {
    for (Node* n : {Player1EmojiParent, Player1Emoji, Player2EmojiParent, Player2Emoji}) show(n, false);
  });
}

}  // namespace qv
