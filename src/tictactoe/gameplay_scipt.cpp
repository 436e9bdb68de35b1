// The tic-tac-toe players screen; see gameplay_scipt.h.
#include "tictactoe/gameplay_scipt.h"

#include "common/avatars.h"
#include "common/context.h"
#include "engine/assert.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "record/data_manager.h"
#include "common/pref_keys.h"
#include "common/audio_manager.h"
#include "common/scenes.h"
#include "record/scene_change.h"

namespace qv {

namespace {

// Dereferences the image component unchecked, so callers rely on references_set having passed.
void set_picture(Node* node, const std::string& path) { node->image()->path = path; }
void set_label(Node* node, const std::string& text) { node->text()->text = text; }
}  // namespace

bool GameplayScipt::references_set() const {
  // The scene sets every one (checked once the scene is built); the rest uses them unchecked.
  bool set = all_held({QV_ASSERT(PausePanel), QV_ASSERT(ResultPanels.size() == 3, "the three end panels")});
  // The node is tested before its component, so a null reference fails the check and is not
  // dereferenced. Accumulating with &= lets the loops go on to the remaining references after one
  // fails.
  for (const Node* image :
       {YellowDP, RedDP, mywinYellowDP, myWinRedDP, OppoWinYellowDP, OppoWinRedDP, DrawYellowDP, DrawRedDP})
    set &= QV_ASSERT(image && image->image(), "the eight avatar pictures");
  for (const Node* label : {YellowName, RedName, mywinYellow, myWinRed, OppoWinYellow, OppoWinRed, DrawYellow, DrawRed})
    set &= QV_ASSERT(label && label->text(), "the eight name labels");
  for (const Node* result : ResultPanels) set &= QV_ASSERT(result, "the three end panels");
  return set;
}

void GameplayScipt::awake() {
  // Kept for on_enable, which runs again at each activation and does nothing when this is false.
  references_ok_ = references_set();
  ctx_.log_event("TicTac_Game");
}

void GameplayScipt::on_enable() {
  if (!references_ok_) return;  // a failed check at awake: nothing to show them in
  std::string name;
  int avatar = 0;
  {
    name = ctx_.data_manager().playerData.name;
    avatar = ctx_.data_manager().playerData.avatar;
  }
  SetDP(avatar);
  // The end panels get their copies now, while still hidden, so nothing has to be filled in when a
  // game ends.
  for (Node* label : {YellowName, mywinYellow, OppoWinYellow, DrawYellow}) set_label(label, name);

  const std::string opponent = ctx_.prefs().get_string(keys::kOppName);
  for (Node* label : {RedName, myWinRed, OppoWinRed, DrawRed}) set_label(label, opponent);
  const std::string opponent_picture = avatar_picture(ctx_.prefs().get_int(keys::kOppPic));
  for (Node* image : {RedDP, myWinRedDP, OppoWinRedDP, DrawRedDP}) set_picture(image, opponent_picture);
}

std::string GameplayScipt::avatar_picture(int a) const {
  // The warning is skipped when no pictures are loaded at all. With 10 pictures, number 12 logs it
  // and falls back to picture 0.
  if (!AllAvatar.empty() && !AvatarSlot(AllAvatar, a))
    ctx_.log().warn("tic-tac-toe: avatar number " + std::to_string(a) + " has no picture; showing avatar 0");
  return AvatarPictureOrFirst(AllAvatar, a);
}

void GameplayScipt::SetDP(int a) {
  const std::string picture = avatar_picture(a);
  for (Node* image : {YellowDP, mywinYellowDP, OppoWinYellowDP, DrawYellowDP}) set_picture(image, picture);
}

void GameplayScipt::OnClickPause() {
  PlaySfx(ctx_, Sfx::Click);
  // This active flag is also what BackKeyPressed reads to tell a paused screen from a running one.
  PausePanel->set_active(true);
  // The board stands still under the panel, the computer's tick included.
  engine().pause_scene(node().scene());
}

void GameplayScipt::OnClickPauseClose() {
  PlaySfx(ctx_, Sfx::Click);
  PausePanel->set_active(false);
  engine().resume_scene(node().scene());
}

// The pause panel is tested first, so the key closes it even with a result panel up behind it.
void GameplayScipt::BackKeyPressed() {
  if (PausePanel->active_self()) {
    OnClickPauseClose();
    return;
  }
  // In the 0.5 s between the last mark and its result panel none is active yet, so the key still
  // pauses.
  for (Node* result : ResultPanels)
    if (result->active_in_hierarchy()) return;  // the match is over
  OnClickPause();
}

// The button sits on the pause panel, so the scene is still held when the loading starts; nothing
// here resumes it.
void GameplayScipt::OnClickHome() {
  PlaySfx(ctx_, Sfx::Click);
  OpenThroughLoading(ctx_, scene::kMenu);
}

}  // namespace qv
