/*
 * Runs the emoji picker and the bubbles that show a chosen emoji on both devices. A pick goes out
 * as a room call whose method name says whether the sender is the master client; nothing is drawn
 * at the tap, since the bubble appears only when handle_call runs. There the claimed role is
 * checked against who sent the call, and a timer hides the bubble again.
 */
#include "net/emoji_chat_controller.h"

#include "common/audio_manager.h"
#include "common/context.h"
#include "engine/assert.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "net/match_messages.h"

namespace qv {

namespace {
constexpr double kBubble_s = 2;  // game time an emoji shows

}  // namespace

EmojiChatController::EmojiChatController(Context& ctx) : ctx_(ctx) {}

void EmojiChatController::start() {
  const bool set =
      all_held({QV_ASSERT(Emojipanel), QV_ASSERT(EmojiOpenBtn), QV_ASSERT(EmojiCloseBtn), QV_ASSERT(Player1EmojiParent),
                QV_ASSERT(Player2EmojiParent), QV_ASSERT(Player1Emoji && Player1Emoji->image()),
                QV_ASSERT(Player2Emoji && Player2Emoji->image()), QV_ASSERT(link, "the screen's room link")});
  // In the game a picker built without them (a failed check) stays off rather than failing at its first emoji.
  if (!set) node().set_active(false);
}

void EmojiChatController::OpenEmojipanel() {
  Emojipanel->set_active(true);
  EmojiOpenBtn->set_active(false);
  EmojiCloseBtn->set_active(true);
}

void EmojiChatController::CloseEmojipanel() {
  Emojipanel->set_active(false);
  EmojiOpenBtn->set_active(true);
  EmojiCloseBtn->set_active(false);
}

// An index outside the set returns before anything is sent and leaves the picker open; a pick that
// passes closes it.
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

// The call must carry one integer, since the optional is read without a test.
void EmojiChatController::handle_call(const RemoteCall& call, bool from_here) {
  const std::int32_t a = *rpc_int(call.args, 0);
  const bool by_master = call.method == "ShowEmojiForMaster";
  // With two devices, a call from elsewhere has the opposite role: on the master client, a
  // received ShowEmojiForMaster gives true against false and is dropped.
  const bool sender_is_master = from_here ? master() : !master();
  if (by_master != sender_is_master || !in_set(a)) {
    if (link) link->drop(call, "not the sender's side, or emoji " + std::to_string(a) + " is not of the set");
    return;
  }
  const bool place1 = from_here;
  Player1EmojiParent->set_active(place1);
  Player1Emoji->set_active(place1);
  Player2EmojiParent->set_active(!place1);
  Player2Emoji->set_active(!place1);
  for (Node* picture : {Player1Emoji, Player2Emoji}) {
    picture->image()->path = EmojiesSpritArray[static_cast<std::size_t>(a)];
    engine().set_native_size(*picture);
  }
  // Hides both places, so the timer needs no record of which one was shown.
  engine().invoke(node(), "HideEmoji", kBubble_s, [this] {
    for (Node* n : {Player1EmojiParent, Player1Emoji, Player2EmojiParent, Player2Emoji}) n->set_active(false);
  });
}

}  // namespace qv
