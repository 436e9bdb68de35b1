#include "net/text_chat_controller.h"

#include <algorithm>

#include "common/audio_manager.h"
#include "common/context.h"
#include "common/text_trim.h"
#include "engine/assert.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/rich_text.h"
#include "net/chat_text.h"
#include "net/match_messages.h"

namespace qv {

namespace {
constexpr double kBubble_s = 3;  // game time a bubble shows

void set_text(Node* n, const std::string& text) { n->text()->text = text; }
}  // namespace

TextChatController::TextChatController(Context& ctx) : ctx_(ctx) {}

void TextChatController::start() {
  const bool set = all_held({QV_ASSERT(Chatpanel), QV_ASSERT(ChatOpenBtn), QV_ASSERT(ChatCloseBtn),
                             QV_ASSERT(inputMessage && inputMessage->text_field()),
                             QV_ASSERT(lblRoomMessage && lblRoomMessage->text()), QV_ASSERT(Player1ChatParent),
                             QV_ASSERT(Player2ChatParent), QV_ASSERT(Player1Chat && Player1Chat->text()),
                             QV_ASSERT(Player2Chat && Player2Chat->text()), QV_ASSERT(link, "the screen's room link")});
  // In the game a chat built without them (a failed check) stays off rather than failing at its first line.
  if (!set) node().set_active(false);
}

void TextChatController::OpenChatpanel() {
  Chatpanel->set_active(true);
  ChatOpenBtn->set_active(false);
  ChatCloseBtn->set_active(true);
}

void TextChatController::CloseChatpanel() {
  Chatpanel->set_active(false);
  ChatOpenBtn->set_active(true);
  ChatCloseBtn->set_active(false);
}

void TextChatController::SendBtnClick() {
  PlaySfx(ctx_, Sfx::Click);
  // Nothing to say shows nothing: a blank bubble on both phones reads as a fault.
  if (!SendContent()) return;
  SetChatForPlayer();
  CloseChatpanel();
}

bool TextChatController::SendContent() {
  if (!link->in_room()) return false;
  TextField* field = inputMessage->text_field();
  inputLine = std::string(CutToCodePoints(field->text, kChatMaxCodePoints));
  if (IsBlank(inputLine)) {
    inputLine.clear();
    field->text.clear();  // the spaces go, so the placeholder says what to do
    return false;
  }
  set_text(lblRoomMessage, "");
  link->send(net_object::kTextChat, ChatRPC, {inputLine});
  inputLine.clear();
  field->text.clear();
  return true;
}

void TextChatController::SetChatForPlayer() {
  if (link) link->send(net_object::kTextChat, master() ? "ShowChatForMaster" : "ShowChatForNotMaster");
  CloseChatpanel();
}

void TextChatController::AddLine(std::string newLine) { messages.push_back(std::move(newLine)); }

void TextChatController::handle_call(const RemoteCall& call, bool from_here) {
  if (call.method == ChatRPC) return Chat(*rpc_string(call.args, 0), call.sender);
  const bool by_master = call.method == "ShowChatForMaster";
  // The call's name says which side sent it; a device cannot speak for the other.
  const bool sender_is_master = from_here ? master() : !master();
  if (by_master != sender_is_master) {
    if (link) link->drop(call, "not the sender's side");
    return;
  }
  ShowBubble(from_here);
}

void TextChatController::Chat(std::string_view newLine, const std::optional<RpcSender>& sender) {
  const std::string text(CutToCodePoints(newLine, kChatMaxCodePoints));
  set_text(lblRoomMessage, "");
  messages.push_back("<color=#f68104>" + literal_rich_text(ChatDisplayName(sender)) + "\t</color> " +
                     literal_rich_text(text) + "\n");
  set_text(Player1Chat, literal_rich_text(text));
  set_text(Player2Chat, literal_rich_text(text));
  rebuild_label();
}

void TextChatController::rebuild_label() {
  std::string all;
  for (const std::string& line : messages) all += line + "\n";
  // The lines keep the tab after the name; the font has no picture for a tab
  // (it would show as a box), so the label shows a space there.
  std::replace(all.begin(), all.end(), '\t', ' ');
  set_text(lblRoomMessage, all);
}

void TextChatController::ShowBubble(bool place1) {
  // A bubble call without a message before it (an older or a forged peer) would
  // show an empty bubble: there is nothing to show.
  if (IsBlank(strip_rich_text((place1 ? Player1Chat : Player2Chat)->text()->text))) return;
  Player1ChatParent->set_active(place1);
  Player1Chat->set_active(place1);
  Player2ChatParent->set_active(!place1);
  Player2Chat->set_active(!place1);
  // Each bubble's timer runs out on its own: a newer message does not extend it.
  engine().invoke(node(), "HideChatBubbles", kBubble_s, [this] {
    Player1ChatParent->set_active(false);
    Player2ChatParent->set_active(false);
    set_text(Player1Chat, "");
    set_text(Player2Chat, "");
  });
}

}  // namespace qv
