/*
 * Adds the opponent's identity, profile panels and an emoji exchange to the shared turn
 * controller. At start the base class is set up first, then the stored opponent name and picture
 * go into every label and portrait the scene supplied. Sending an emoji closes the picker, fills
 * the player's bubble and starts a routine that hides that bubble, waits and answers with a
 * randomly drawn picture.
 */
#include "match/online_dice.h"

#include "common/avatars.h"
#include "common/context.h"
#include "engine/node.h"
#include "common/pref_keys.h"
#include "common/audio_manager.h"

namespace qv {

namespace {
constexpr double kBubbleShown_s = 2.0;  // game time each bubble stays
constexpr int kReplyDelayMin_s = 3;     // whole seconds, both ends drawn
constexpr int kReplyDelayMax_s = 6;

// Accepts null, so a scene may leave out panels or bubbles.
void show(Node* n, bool on) {
  if (n) n->set_active(on);
}
}  // namespace

DiceOnlineScript::DiceOnlineScript(Context& ctx) : TurnController(ctx, match_mode(MatchModeId::Online)) {}

void DiceOnlineScript::start() {
  TurnController::start();
  // The opponent the search presented.
  const std::string name = ctx().prefs().get_string(keys::kOppName, keys::kOppName.initial);
  const int pic = ctx().prefs().get_int(keys::kOppPic, keys::kOppPic.initial);
  for (Node* n : RedPlayerName)
    if (n && n->text()) n->text()->text = name;
  // With no avatars listed, the portraits keep the picture they were built with.
  for (Node* n : RedPlayerDp)
    if (n && n->image() && !AllAvatar.empty()) n->image()->path = AvatarPictureOrFirst(AllAvatar, pic);
}

// --- profile panels (no sound) ----------------------------------------------------------

void DiceOnlineScript::YellowProfileActive() { show(YellowPlayerProfilePanel, true); }
void DiceOnlineScript::YellowProfileDeActive() { show(YellowPlayerProfilePanel, false); }
void DiceOnlineScript::RedProfileActive() { show(RedPlayerProfilePanel, true); }
void DiceOnlineScript::RedProfileDeActive() { show(RedPlayerProfilePanel, false); }

// --- emoji --------------------------------------------------------------------------------

void DiceOnlineScript::EmojiPanelActive() {
  PlaySfx(ctx(), Sfx::Click);
  if (Emojipanel) Emojipanel->set_active(!Emojipanel->active_self());
}

void DiceOnlineScript::show_emoji(Node* parent, Node* picture, int index) {
  show(parent, true);
  show(picture, true);
  // The bubble is already visible here, so an index without a picture leaves the previous one
  // showing.
  if (!picture || !picture->image() || index < 0 || static_cast<std::size_t>(index) >= EmojiesSpritArray.size()) return;
  picture->image()->path = EmojiesSpritArray[static_cast<std::size_t>(index)];
  // Must follow the path change, so that the size is taken from the new picture.
  engine().set_native_size(*picture);
}

void DiceOnlineScript::SetEmojiForPlyer1(int a) {
  PlaySfx(ctx(), Sfx::Click);
  // Rejected before anything is shown: the picker stays as it is and no reply is started.
  if (a < 0 || static_cast<std::size_t>(a) >= EmojiesSpritArray.size()) {
    ctx().log().warn("emoji " + std::to_string(a) + " ignored: the picker offers 0.." +
                     std::to_string(EmojiesSpritArray.size()) + " only");
    return;
  }
  show(Emojipanel, false);
  show_emoji(Player1EmojiParent, Player1Emoji, a);
  engine().start_routine(node(), SetEmojiForPlayer2());
}

Routine DiceOnlineScript::SetEmojiForPlayer2() {
  co_await wait(TimeKind::Game, kBubbleShown_s);
  show(Player1EmojiParent, false);
  show(Player1Emoji, false);
  // The upper bound is exclusive, so range(3, 7) draws 3, 4, 5 or 6. Counted from the tap, the
  // reply appears after 5 to 8 s and disappears 2 s later.
  const int delay_s = engine().random().range(kReplyDelayMin_s, kReplyDelayMax_s + 1);
  const int reply = engine().random().range(0, kReplyChoices);
  co_await wait(TimeKind::Game, delay_s);
  show_emoji(Player2EmojiParent, Player2Emoji, reply);
  co_await wait(TimeKind::Game, kBubbleShown_s);
  show(Player2EmojiParent, false);
  show(Player2Emoji, false);
}

}  // namespace qv
