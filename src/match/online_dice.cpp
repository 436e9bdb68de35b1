/*
 * Gives the bet match its opponent's face, its emoji exchange and its profile panels on top of the
 * shared turn controller. start() lets the base class start first, then copies the name and
 * picture stored in the preferences onto the opponent's labels. A picked emoji enters through
 * SetEmojiForPlyer1, which fills the player's bubble and starts a routine that hides it again and
 * later answers in the other bubble; both bubbles are filled by show_emoji.
 */
#include "match/online_dice.h"

#include "common/avatars.h"
#include "common/context.h"
#include "engine/assert.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "common/pref_keys.h"
#include "common/audio_manager.h"

namespace qv {

namespace {
constexpr double kBubbleShown_s = 2.0;  // game time each bubble stays
constexpr int kReplyDelayMin_s = 3;     // whole seconds, both ends drawn
constexpr int kReplyDelayMax_s = 6;

}  // namespace

DiceOnlineScript::DiceOnlineScript(Context& ctx) : TurnController(ctx, match_mode(MatchModeId::Online)) {}

bool DiceOnlineScript::references_set() const {
  // The braced list evaluates all its checks before all_held sees them, so one run reports each
  // missing reference instead of stopping at the first.
  bool set = all_held({TurnController::references_set(), QV_ASSERT(Emojipanel), QV_ASSERT(YellowPlayerProfilePanel),
                       QV_ASSERT(RedPlayerProfilePanel), QV_ASSERT(Player1EmojiParent),
                       QV_ASSERT(Player1Emoji && Player1Emoji->image()), QV_ASSERT(Player2EmojiParent),
                       QV_ASSERT(Player2Emoji && Player2Emoji->image())});
  for (const Node* n : RedPlayerName) set &= QV_ASSERT(n && n->text(), "the opponent's three name labels");
  for (const Node* n : RedPlayerDp) set &= QV_ASSERT(n && n->image(), "the opponent's three pictures");
  return set;
}

void DiceOnlineScript::start() {
  TurnController::start();
  // The loops below dereference the labels without a null check, so a failed reference check has
  // to end here.
  if (!references_ok()) return;
  // The opponent the search presented.
  const std::string name = ctx().prefs().get_string(keys::kOppName, keys::kOppName.initial);
  const int pic = ctx().prefs().get_int(keys::kOppPic, keys::kOppPic.initial);
  for (Node* n : RedPlayerName) n->text()->text = name;
  for (Node* n : RedPlayerDp)
    if (!AllAvatar.empty()) n->image()->path = AvatarPictureOrFirst(AllAvatar, pic);
}

// --- profile panels (no sound) ----------------------------------------------------------

void DiceOnlineScript::YellowProfileActive() { YellowPlayerProfilePanel->set_active(true); }
void DiceOnlineScript::YellowProfileDeActive() { YellowPlayerProfilePanel->set_active(false); }
void DiceOnlineScript::RedProfileActive() { RedPlayerProfilePanel->set_active(true); }
void DiceOnlineScript::RedProfileDeActive() { RedPlayerProfilePanel->set_active(false); }

// --- emoji --------------------------------------------------------------------------------

void DiceOnlineScript::EmojiPanelActive() {
  PlaySfx(ctx(), Sfx::Click);
  Emojipanel->set_active(!Emojipanel->active_self());
}

void DiceOnlineScript::show_emoji(Node& parent, Node& picture, int index) {
  parent.set_active(true);
  picture.set_active(true);
  // A reply can fall outside a list shorter than 26; the bubble then shows the picture it already
  // had.
  if (index < 0 || static_cast<std::size_t>(index) >= EmojiesSpritArray.size()) return;
  picture.image()->path = EmojiesSpritArray[static_cast<std::size_t>(index)];
  engine().set_native_size(picture);
}

void DiceOnlineScript::SetEmojiForPlyer1(int a) {
  PlaySfx(ctx(), Sfx::Click);
  // The negative test comes before the cast, which would turn -1 into a huge unsigned index.
  if (a < 0 || static_cast<std::size_t>(a) >= EmojiesSpritArray.size()) {
    ctx().log().warn("emoji " + std::to_string(a) + " ignored: the picker offers 0.." +
                     std::to_string(EmojiesSpritArray.size()) + " only");
    return;
  }
  Emojipanel->set_active(false);
  show_emoji(*Player1EmojiParent, *Player1Emoji, a);
  engine().start_routine(node(), SetEmojiForPlayer2());
}

Routine DiceOnlineScript::SetEmojiForPlayer2() {
  co_await wait(TimeKind::Game, kBubbleShown_s);
  Player1EmojiParent->set_active(false);
  Player1Emoji->set_active(false);
  // The upper bound of range() is excluded, hence the + 1: range(3, 7) gives 3, 4, 5 or 6.
  const int delay_s = engine().random().range(kReplyDelayMin_s, kReplyDelayMax_s + 1);
  const int reply = engine().random().range(0, kReplyChoices);
  co_await wait(TimeKind::Game, delay_s);
  show_emoji(*Player2EmojiParent, *Player2Emoji, reply);
  co_await wait(TimeKind::Game, kBubbleShown_s);
  Player2EmojiParent->set_active(false);
  Player2Emoji->set_active(false);
}

}  // namespace qv
