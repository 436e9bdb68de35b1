/*
 * Shows the player's stored record on the profile and turns profile input into changes to it.
 * Enabling the component repaints pictures, tick, counters and gender from playerData, which the
 * setters share as their one source. Picking an avatar moves the tick and updates playerData;
 * SaveDp then refreshes the pictures and reports the change.
 */
#include "shell/name_and_dp.h"

#include "common/avatars.h"
#include "common/context.h"
#include "common/resources.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "record/data_manager.h"
#include "common/ui_kit.h"

namespace qv {

NameandDp::NameandDp(Context& ctx) : ctx_(ctx) {
  for (int i = 0; i < res::kAvatarCount; ++i) AllAvatar.push_back(res::avatar(i));
}

void NameandDp::awake() { ui::SetText(Version, "Version: " + ctx_.config.app_version); }

void NameandDp::on_enable() {
  const PlayerData& d = ctx_.data_manager().playerData;
  SetDP(d.avatar);
  PlaceTick(d.avatar);
  SetTotalGames();
  SetWinGames();
  SetStairsUp();
  SetSnakeBites();
  // These setters receive the value already stored, so repainting reports no change. Any other
  // string leaves caption and markers as they were.
  if (d.gender == "Male")
    SetMale();
  else if (d.gender == "FeMale")
    SetFeMale();
  else if (d.gender == "NotSpecified")
    SetUnSpecified();
}

void NameandDp::SetDP(std::int32_t a) {
  const std::optional<std::size_t> slot = AvatarSlot(AllAvatar, a);
  if (!slot) {
    ctx_.log().warn("profile: there is no avatar picture " + std::to_string(a));
    return;
  }
  // Looked up on first need and kept; while it is still null, each call searches again.
  if (!ConnectDP) ConnectDP = node().scene().find("ConnectDP");
  for (Node* n : {HomeDP, ConnectDP, ProfileDP})
    if (n && n->image()) n->image()->path = AllAvatar[*slot];
}

void NameandDp::SetTotalGames() { ui::SetText(TotalGames, std::to_string(ctx_.data_manager().playerData.totalGames)); }
void NameandDp::SetWinGames() { ui::SetText(WinGames, std::to_string(ctx_.data_manager().playerData.winGames)); }
void NameandDp::SetStairsUp() { ui::SetText(StairsUp, std::to_string(ctx_.data_manager().playerData.stairsUp)); }
void NameandDp::SetSnakeBites() { ui::SetText(SnakeBites, std::to_string(ctx_.data_manager().playerData.snakeBites)); }

void NameandDp::SetGender(const char* value, const char* caption, Node* marker) {
  // The record keeps the stored value (the save file and the store rely on
  // it); the profile shows the chooser's caption for it.
  std::string& gender = ctx_.data_manager().playerData.gender;
  if (gender != value) {
    gender = value;
    ctx_.data_manager().RecordChanged();  // a choice, not the profile's showing of the stored one
  }
  ui::SetText(Gender, caption);
  // Exactly one marker can match, so choosing "FeMale" turns femaleselect on and the other two
  // off.
  for (Node* m : {maleselect, femaleselect, unspecifyselect})
    if (m) m->set_active(m == marker);
}

void NameandDp::SetMale() { SetGender("Male", "Male", maleselect); }
void NameandDp::SetFeMale() { SetGender("FeMale", "Female", femaleselect); }
void NameandDp::SetUnSpecified() { SetGender("NotSpecified", "Not Specified", unspecifyselect); }

void NameandDp::PlaceTick(std::int32_t a) {
  // With 5 children, 0 to 4 pass; -1 and 5 leave the tick where it is. The position copied is
  // local, so tick and choices must share a coordinate space.
  if (!TickSelectedPic || !content_all || a < 0 || static_cast<std::size_t>(a) >= content_all->child_count()) return;
  TickSelectedPic->set_local_position(content_all->child(static_cast<std::size_t>(a)).local_position());
}

void NameandDp::Avatar(std::int32_t a) {
  if (!content_all || a < 0 || static_cast<std::size_t>(a) >= content_all->child_count()) {
    ctx_.log().warn("profile: there is no avatar choice " + std::to_string(a));
    return;
  }
  PlaceTick(a);
  // RecordChanged is not called here; that waits for SaveDp.
  ctx_.data_manager().playerData.avatar = a;
}

void NameandDp::SaveDp() {
  SetDP(ctx_.data_manager().playerData.avatar);
  ctx_.data_manager().RecordChanged();
}

}  // namespace qv
