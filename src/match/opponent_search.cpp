/*
 * Stages a search for an opponent and then opens a match scene. StartOnlineScene checks the panel
 * and starts the OnlineScene routine, which shows a spinner for a while, draws a name and an
 * avatar, stores both in the preferences for the match screen to read, presents them briefly and
 * loads the scene. BuildOpponentSearch makes the panel and fills the pointers the routine relies
 * on, so it has to run first. The sound source's loop flag and the spinner's endless tween are
 * switched on early in the routine and must be undone before the result is shown.
 */
#include "match/opponent_search.h"

#include "engine/random.h"

#include "common/avatars.h"
#include "common/context.h"
#include "common/resources.h"
#include "common/ui_kit.h"
#include "engine/assert.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/tween.h"
#include "match/opponent_names.h"
#include "record/data_manager.h"
#include "common/pref_keys.h"
#include "common/audio_manager.h"
#include "common/scenes.h"
#include "record/scene_change.h"

namespace qv {

namespace {
constexpr const char* kFindingTitle = "Finding Opponent";
constexpr const char* kFoundTitle = "Opponent Found";  // the search is over: the match is loading
}  // namespace

namespace {
namespace pal = ui::palette;

// The discs stand at x = -250 and x = 250 with a radius of 140, so they end at -110 and 110 and
// leave a gap of 220 for the "VS" label, 160 wide.
constexpr float kDiscSide = 280;
constexpr float kDiscX = 250;
constexpr float kDiscY = 170;

/// Hides a part of the connecting panel that the room flow's panel has and this one may not.
void hide_if_there(Node* part) {
  if (part) part->set_active(false);
}
}  // namespace

// Looks the part up at each call, so parts added to the panel after it was built are found too.
// Connectingpanel must not be null here, which references_set() makes sure of before a search.
Node* OpponentSearch::panel_part(const char* name) const { return Connectingpanel->find(name); }

bool OpponentSearch::references_set() const {
  // All the checks in the list run, so one failed start reports each missing reference.
  return all_held({QV_ASSERT(Connectingpanel), QV_ASSERT(SearchTitle && SearchTitle->text()),
                   QV_ASSERT(RedPlayerName && RedPlayerName->text()), QV_ASSERT(RedPlayerDP && RedPlayerDP->image()),
                   QV_ASSERT(DPLoading), QV_ASSERT(PlayerDP && PlayerDP->image())});
}

void OpponentSearch::StartOnlineScene(int Scene) {
  if (searching_) return;         // the panel covers every button while a search runs; code paths may still ask
  if (!references_set()) return;  // a failed check: in the game no search starts on a half-built panel
  // Set before the routine starts, so another request is refused from this point on. The flag is
  // not cleared here, as the search ends by leaving the scene.
  searching_ = true;
  engine().start_routine(node(), OnlineScene(Scene));
}

// Needs only a generator and no panel. The order of the two draws is part of the result: swapped,
// the same random sequence would give another name and avatar.
OpponentDraw DrawOpponent(Random& random) {
  OpponentDraw d;
  d.name_index = random.range(0, kOpponentDrawCount);  // [0, 35): names 0..34
  d.avatar = random.range(0, kOpponentDrawCount);
  return d;
}

Routine OpponentSearch::OnlineScene(int Scene) {
  AudioManager& audio = ctx_.audio_manager();
  // The loop flag belongs to the sound source, not to the sound, so it is set before the search
  // sound starts and cleared before the next one.
  audio.sfxSource().set_loop(true);
  PlaySfx(ctx_, Sfx::OpponentSearch);
  Connectingpanel->set_active(true);
  hide_if_there(panel_part("connectingbackbtn"));  // the search cannot be cancelled
  hide_if_there(panel_part("InviteBtn"));
  hide_if_there(panel_part("RoomiDBase"));
  hide_if_there(panel_part("OtherplayerName"));  // the room flow's label for the friend gives way to ours
  RedPlayerName->set_active(true);
  if (Node* id = panel_part("ShowRoomId"); id && id->text()) id->text()->enabled = false;  // as above
  DPLoading->set_active(true);
  // Incremental loops go on from the angle already reached, -360, then -720 and so on, and linear
  // easing keeps the speed even across the seam. The count of -1 has no end, so the tween runs
  // until it is killed below.
  engine()
      .tweens()
      .to(*DPLoading, TweenProperty::Rotation, -360, 1.0)
      .ease(Ease::Linear)
      .loops(-1, LoopType::Incremental);
  // Only the image is switched off, not the node; it comes back once the picture of the drawn
  // opponent is in place.
  RedPlayerDP->image()->enabled = false;
  ui::SetText(RedPlayerName, "Searching...");
  ui::SetText(SearchTitle, kFindingTitle);
  // An avatar number without a slot in the list leaves the picture the panel already shows.
  if (const auto slot = AvatarSlot(AllAvatar, ctx_.data_manager().playerData.avatar))
    PlayerDP->image()->path = AllAvatar[*slot];

  // Game time here, but real time for the wait after the result: a halted game clock holds up the
  // search, not the presentation.
  co_await wait(TimeKind::Game, kSearch_s);

  // The index is at most 34 and the table has 36 entries, so the lookup needs no range check.
  const auto [name_index, avatar] = DrawOpponent(engine().random());
  const std::string_view name = kOpponentNames[static_cast<std::size_t>(name_index)];
  ui::SetText(RedPlayerName, name);
  ui::SetText(SearchTitle, kFoundTitle);
  // Both preferences must be written before the scene opens, because DiceOnlineScript::start()
  // reads them there.
  ctx_.prefs().set_string(keys::kOppName, name);
  if (const auto slot = AvatarSlot(AllAvatar, avatar)) RedPlayerDP->image()->path = AllAvatar[*slot];
  // The drawn number is stored even when it has no slot here; the match screen looks it up in its
  // own list.
  ctx_.prefs().set_int(keys::kOppPic, avatar);
  RedPlayerDP->image()->enabled = true;
  // Without this the sound for the found opponent would repeat as the search sound did.
  audio.sfxSource().set_loop(false);
  PlaySfx(ctx_, Sfx::OpponentFound);
  // The endless tween has to be ended explicitly; hiding the spinner is a separate step.
  engine().tweens().kill(*DPLoading);
  DPLoading->set_active(false);

  co_await wait(TimeKind::Real, kShown_s);
  OpenThroughLoading(ctx_, Scene);
}

OpponentSearch& BuildOpponentSearch(Context& ctx, Node& root) {
  Node& holder = ui::Group(root, "OpponentSearch", {0, 0});
  OpponentSearch& search = holder.add_component<OpponentSearch>(ctx);
  // List position i holds avatar number i, which is what lets the stored number stand for a
  // picture.
  for (int i = 0; i < res::kAvatarCount; ++i) search.AllAvatar.push_back(res::avatar(i));

  Node& panel = ui::Screen(holder, "Connectingpanel", Color::hex(0x0b0a1a, 0.88f));
  // An opaque card: the bet panel stays open beneath it.
  Node& card = ui::Panel(panel, "Card", {0, 60}, {960, 1060}, Color::hex(0x2a2450));
  // The title text is a child of the banner. Were it not found, the pointer would be null and
  // references_set() would refuse the search.
  search.SearchTitle = ui::Banner(card, "Banner", kFindingTitle, {0, 510}, 840).find_child("Title");

  // The player at the left, the opponent at the right.
  Node& mine = ui::Sprite(card, "PlayerFrame", res::kCircle, {-kDiscX, kDiscY}, {kDiscSide, kDiscSide}, pal::kGold);
  search.PlayerDP = &ui::Picture(mine, "PlayerDP", res::avatar(0), {0, 0}, {kDiscSide * 0.72f, kDiscSide * 0.72f});
  ui::FitToBox(ui::Label(card, {.name = "NameConnecting",
                                .pos = {-kDiscX, kDiscY - 200},
                                .size = 44,
                                .color = pal::kText,
                                .bold = true,
                                .rect = {400, 64}}));
  ui::Label(card, {.name = "Versus",
                   .text = "VS",
                   .pos = {0, kDiscY},
                   .size = 76,
                   .color = pal::kGold,
                   .bold = true,
                   .rect = {160, 100}});
  Node& theirs = ui::Sprite(card, "OpponentFrame", res::kCircle, {kDiscX, kDiscY}, {kDiscSide, kDiscSide}, pal::kCoral);
  search.RedPlayerDP =
      &ui::Picture(theirs, "RedPlayerDP", res::avatar(0), {0, 0}, {kDiscSide * 0.72f, kDiscSide * 0.72f});
  // Added after the picture on the same centre and a little larger, 224 across against about 202,
  // so the spinner reaches past the picture's edge.
  search.DPLoading = &ui::Picture(theirs, "DPLoading", res::kSpinner, {0, 0}, {kDiscSide * 0.8f, kDiscSide * 0.8f});
  search.RedPlayerName = &ui::FitToBox(ui::Label(card, {.name = "RedPlayerName",
                                                        .text = "Searching...",
                                                        .pos = {kDiscX, kDiscY - 200},
                                                        .size = 44,
                                                        .color = pal::kText,
                                                        .bold = true,
                                                        .rect = {400, 64}}));

  // The bet frame: what is staked and what a win pays.
  Node& bet = ui::Panel(card, "BetBase", {0, -260}, {760, 260}, pal::kPanelDeep, false);
  ui::Label(bet, {.name = "EntryCaption",
                  .text = "Entry",
                  .pos = {-190, 70},
                  .size = 40,
                  .color = pal::kTextSoft,
                  .bold = true,
                  .rect = {300, 56}});
  ui::Picture(bet, "EntryCoin", res::kCoin, {-290, -20}, {72, 72});
  ui::FitToBox(ui::Label(bet, {.name = "Bettext1",
                               .text = "500",
                               .pos = {-135, -20},
                               .size = 52,
                               .color = pal::kText,
                               .bold = true,
                               .rect = {200, 72}}));
  ui::Label(bet, {.name = "WinCaption",
                  .text = "Win",
                  .pos = {190, 70},
                  .size = 40,
                  .color = pal::kTextSoft,
                  .bold = true,
                  .rect = {300, 56}});
  ui::Picture(bet, "WinCoin", res::kCoin, {90, -20}, {72, 72});
  ui::FitToBox(ui::Label(bet, {.name = "Wintext1",
                               .text = "1000",
                               .pos = {245, -20},
                               .size = 52,
                               .color = pal::kGold,
                               .bold = true,
                               .rect = {200, 72}}));

  search.Connectingpanel = &panel;
  panel.set_active(false);
  return search;
}

}  // namespace qv
