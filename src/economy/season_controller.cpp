/*
 * Shows a season of 25 missions and a closing row under a clock, and pays each mission's reward
 * once. The preferences hold which missions are completed; ClaimedRewards repaints the rows from
 * them, both at start and after each claim. ClaimReward records a mission, repaints and then pays
 * through the payout helpers and the shared pop-up. The clock is worked out each frame from the
 * stored start time, and when it runs out the rows give way to the end text, which also stops
 * claims.
 */
#include "economy/season_controller.h"

#include "common/context.h"
#include "engine/assert.h"
#include "common/resources.h"
#include "economy/date_text.h"
#include "common/ui_kit.h"
#include "economy/payout.h"
#include "economy/season_table.h"
#include "common/pref_keys.h"
#include "common/audio_manager.h"
#include "engine/engine.h"
#include "engine/tween.h"

namespace qv {

namespace pal = ui::palette;

namespace {
// Takes the array size as a parameter because the mission arrays hold 25 nodes and the row arrays
// 26.
template <std::size_t N>
bool all_set(const std::array<Node*, N>& nodes) {
  for (const Node* n : nodes)
    if (!n) return false;
  return true;
}
}  // namespace

// Checks in two stages: first that the node pointers are set, then that those nodes carry the
// parts the page uses.
bool SeasonController::references_set() const {
  // The page's builder sets every one; the season then uses them unchecked.
  const bool nodes =
      all_held({QV_ASSERT(all_set(ClaimBtn) && all_set(ClaimedBtn) && all_set(Slider) && all_set(LockAnim),
                          "each of the 25 missions' buttons, slider and lock"),
                QV_ASSERT(all_set(FullLocked) && all_set(BaseImage) && all_set(rows),
                          "each of the 26 rows, its picture and its cover"),
                QV_ASSERT(Seasondata), QV_ASSERT(SeasonEndtext), QV_ASSERT(timeDisplay && timeDisplay->text())});
  // The second stage dereferences the nodes, so it may not run when one of them is null.
  if (!nodes) return false;
  bool parts = QV_ASSERT(BaseImage[25]->image(), "the last row's base picture");
  // The earlier result stands on the right of the &&, so the check runs for each row even after
  // one has failed.
  for (std::size_t i = 0; i < Slider.size(); ++i)
    parts =
        QV_ASSERT(Slider[i]->slider() && BaseImage[i]->image(), "each mission row's slider and base picture") && parts;
  return parts;
}

// Repaints the claimed rows first, then settles the start time, since the clock below depends on
// it.
void SeasonController::start() {
  if (!references_set()) {
    node().set_active(false);  // a page built without its parts: logged above, the rest of the game goes on
    return;
  }
  Preferences& prefs = ctx_.prefs();
  keys::CreateIfMissing(prefs, keys::kSeasonMission);
  // Uncovers rows 1 to 24. Row 0 is built without its cover showing, and row 25 keeps its cover
  // until mission 24 is claimed.
  for (int i = 1; i <= 24; ++i) ui::SetActive(FullLocked[static_cast<std::size_t>(i)], false);
  ClaimedRewards();
  start_time_ = ReadStoredDate(ctx_, StartTimeKey, DateZone::Local);
  // On the first run the present time is stored and read back, so this run counts from the stored
  // value just as later runs do. An existing key is left alone even if its text cannot be read;
  // otherwise the season would be restarted in the store.
  if (!prefs.has_key(StartTimeKey)) {
    prefs.set_string(StartTimeKey, NowGeneralText(ctx_, DateZone::Local));
    start_time_ = ReadStoredDate(ctx_, StartTimeKey, DateZone::Local);
  }
  // An unreadable start (logged by the reader) runs the clock from this start.
  if (!start_time_) start_time_ = EconomyNow(ctx_);
  DisplayRemainingTime();
}

void SeasonController::update() { DisplayRemainingTime(); }

// Tilts, fades and pops a lock; the pop's 0.2 s and 0.25 s add up to the 0.45 s of the other two.
// ClaimedRewards calls this again for each completed mission on each repaint, so tweens still
// running on the lock are removed first.
void SeasonController::PlayUnlock(Node* lock) {
  auto& tweens = ctx_.engine.tweens();
  tweens.kill(*lock);
  tweens.to(*lock, TweenProperty::Rotation, -30.0f, 0.45).ease(Ease::OutBack);
  tweens.to(*lock, TweenProperty::Opacity, 0.35f, 0.45);
  auto pop = tweens.sequence(*lock);
  pop.append(*lock, TweenProperty::Scale, 1.25f, 0.2).append(*lock, TweenProperty::Scale, 1.0f, 0.25);
}

// Pays nothing: it only paints rows whose mission is stored as completed, with a full slider, the
// tick in place of the button and the claimed picture. It can therefore run as often as needed.
void SeasonController::ClaimedRewards() {
  Preferences& prefs = ctx_.prefs();
  for (int i = 0; i < kMissions; ++i) {
    const auto u = static_cast<std::size_t>(i);
    if (prefs.get_string(keys::Mission(i)) != keys::kCompleted) continue;
    ctx_.log().debug("Mission " + std::to_string(i) + " Completed Already");
    Slider[u]->slider()->set_value_silently(1.0f);
    ui::SetActive(ClaimBtn[u], false);
    ui::SetActive(ClaimedBtn[u], true);
    BaseImage[u]->image()->path = std::string(res::kRewardClaimed);
    if (i >= 1 && i <= 23) ui::SetActive(FullLocked[u], false);
    // Mission 24 is the last, so its claim also opens row 25, which has no mission of its own and
    // could not be opened by one.
    if (i == 24) {
      ui::SetActive(FullLocked[24], false);
      ui::SetActive(FullLocked[25], false);
      BaseImage[25]->image()->path = std::string(res::kRewardClaimed);
    }
    // Mission i opens the lock of the row after it. LockAnim ends at index 24, so mission 24 has
    // no next lock and must be left out.
    if (i <= 23) PlayUnlock(LockAnim[u + 1]);
  }
  UnlockMission();
}

void SeasonController::UnlockMission() {
  const int pointer = ctx_.prefs().get_int(keys::kSeasonMission, 0);
  // The pointer comes from the preferences, so it is checked before it serves as an index; 0 needs
  // no work, as the first row is open.
  if (pointer >= 1 && pointer <= 24) ui::SetActive(FullLocked[static_cast<std::size_t>(pointer)], false);
}

// Subtracts the time since the start from the season's length. At zero or below it hides the rows
// and shows the end text; ClaimReward tests that same hidden state to refuse late claims.
void SeasonController::DisplayRemainingTime() {
  Text* clock = timeDisplay->text();
  const TimePoint start = start_time_.value_or(EconomyNow(ctx_));
  const double elapsed_s = std::chrono::duration<double>(EconomyNow(ctx_) - start).count();
  const double left_s = CountdownDuration - elapsed_s;
  if (left_s > 0) {
    clock->text =
        FormatSpanDhms(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(left_s)));
  } else {
    clock->text = "Time's up!";
    ui::SetActive(Seasondata, false);
    ui::SetActive(SeasonEndtext, true);
  }
}

// Claims mission m, numbered from 0. An index outside the table, a mission already completed and a
// finished season each end the call before anything is stored or paid.
void SeasonController::ClaimReward(int m) {
  if (m < 0 || m >= kMissions) return;
  Preferences& prefs = ctx_.prefs();
  // The row's button is hidden once claimed; a second press in the same frame
  // (or a script calling the operation) must not pay twice.
  if (prefs.get_string(keys::Mission(m)) == keys::kCompleted) return;
  if (!Seasondata->active_self()) return;  // the season is over
  // The claim's sound is the pop-up's reward sound (11); no click before it.
  ctx_.log().debug("Mission " + std::to_string(m) + " Completed");
  // Stored before the payout, so a repeated call stops at the test above, and before the repaint,
  // which finds completed missions by this very value.
  prefs.set_string(keys::Mission(m), keys::kCompleted);
  if (m == 0) prefs.set_int(keys::kSeasonMission, 0);
  ClaimedRewards();

  const SeasonMissionRow& row = kSeasonMissions[static_cast<std::size_t>(m)];
  std::string picture;
  std::string amount;
  // A row pays one kind of reward, looked up in the order theme, gems, coins. The row's icon and
  // reward_text use the same order; a change here has to be made there too, or the page would
  // promise something other than what is paid.
  if (row.theme > 0) {
    prefs.set_string(keys::Theme(row.theme), keys::kUnlock);
    picture = res::theme(row.theme);
    amount = "New theme";
  } else if (row.gems > 0) {
    PayGems(ctx_, row.gems);
    RefreshMenuGems(ctx_);
    picture = std::string(res::kGem);
    amount = WonAmount(row.gems);
  } else {
    PayCoins(ctx_, row.coins);
    RefreshMenuCoins(ctx_);
    picture = std::string(res::kCoin);
    amount = WonAmount(row.coins);
  }
  ShowRewardPopup(ctx_, popup, picture, amount);
}

void SeasonController::CloseRewardPanel() { CloseRewardPopup(ctx_, popup); }

// Shows one page of rows and hides the rest. The page number is clamped, so the buttons and the
// wheel can ask for one before the first or after the last without harm.
void SeasonController::ShowPage(int page) {
  // Rounds up so that a part-filled last page counts. With 6 rows to a page, for instance, (26 +
  // 5) / 6 gives 5 pages, the last holding rows 24 and 25.
  const int pages = (26 + kRowsPerPage - 1) / kRowsPerPage;
  page_ = page < 0 ? 0 : (page >= pages ? pages - 1 : page);
  for (int i = 0; i < 26; ++i) {
    Node* row = rows[static_cast<std::size_t>(i)];
    const int slot = i - page_ * kRowsPerPage;
    const bool on = slot >= 0 && slot < kRowsPerPage;
    row->set_active(on);
    // The first slot sits at 430 and each next one 190 lower, so slot 2 is at 50. Rows are 170
    // high, which leaves a gap of 20.
    if (on) row->set_local_y(430.0f - 190.0f * static_cast<float>(slot));
  }
}

namespace {
// Gives a theme as its number with a label, and gems or coins as a bare amount, since the icon
// above the text tells the currency.
std::string reward_text(const SeasonMissionRow& row) {
  if (row.theme > 0) return "Theme " + std::to_string(row.theme);
  if (row.gems > 0) return std::to_string(row.gems);
  return std::to_string(row.coins);
}
}  // namespace

// Builds the 26 rows, the paging controls, the end text and the pop-up, and wires them to the
// controller while the content is off.
void BuildSeasonPage(Context& ctx, Node& page) {
  // The content sits in its own node, off until wired (see the daily reward).
  Node& parent = page.add_child("SeasonController");
  parent.set_size({1080, 1920});
  parent.set_active(false);
  Node& clock = ui::TextBox(
      parent,
      {.name = "timeDisplay", .pos = {0, 560}, .size = 46, .color = pal::kText, .bold = true, .rect = {1000, 70}});

  // Added before the rows, because the loop stores their nodes in it and the claim buttons capture
  // a reference to it.
  SeasonController& sc = parent.add_component<SeasonController>(ctx);
  Node& data = parent.add_child("Seasondata");
  data.set_size({1080, 1500});
  for (int i = 0; i < 26; ++i) {
    const auto u = static_cast<std::size_t>(i);
    Node& row = data.add_child("Row" + std::to_string(i));
    row.set_size({1000, 170});
    sc.rows[u] = &row;
    Node& base = ui::Panel(row, "BaseImage" + std::to_string(i), {0, 0}, {1000, 170}, pal::kCardLight, false);
    sc.BaseImage[u] = &base;
    // Row 25 is the closing row. It leaves the loop early because the mission arrays have 25
    // entries, so index 25 would lie past their end.
    if (i == 25) {
      ui::TextBox(row, {.name = "FinaleText",
                        .text = "Season complete!",
                        .pos = {0, 0},
                        .size = 56,
                        .color = pal::kGold,
                        .bold = true,
                        .rect = {900, 100}});
      Node& locked = ui::Panel(row, "FullLocked25", {0, 0}, {1000, 170}, Color::hex(0x000000, 0.6f), true);
      ui::Picture(locked, "Lock", res::kIconLock, {0, 0}, {100, 100});
      sc.FullLocked[u] = &locked;
      continue;
    }
    const SeasonMissionRow& m = kSeasonMissions[u];
    ui::TextBox(row, {.name = "MissionNo",
                      .text = std::to_string(i + 1),
                      .pos = {-440, 0},
                      .size = 52,
                      .color = pal::kGold,
                      .bold = true,
                      .rect = {90, 90}});
    Node& lock = ui::Picture(row, "LockAnim" + std::to_string(i), res::kIconLock, {-350, 0}, {80, 80});
    sc.LockAnim[u] = &lock;
    Node& task = ui::TextBox(
        row, {.name = "Task", .text = std::string(m.task), .pos = {-30, 35}, .size = 36, .rect = {560, 90}});
    task.text()->align = TextAlign::Left;
    Node& slider = row.add_child("Slider" + std::to_string(i));
    slider.set_local_position({-30, -45});
    slider.set_size({560, 36});
    Slider& s = ui::SliderPart(slider);
    // The slider serves as a progress bar here: no knob, and the player cannot drag it.
    s.interactable = false;
    s.show_knob = false;
    sc.Slider[u] = &slider;
    const std::string_view icon =
        m.theme > 0 ? std::string_view(res::kIconStar) : (m.gems > 0 ? res::kGem : res::kCoin);
    ui::Picture(row, "RewardIcon", icon, {300, 40}, {70, 70});
    ui::TextBox(row, {.name = "RewardAmount",
                      .text = reward_text(m),
                      .pos = {300, -40},
                      .size = 38,
                      .color = pal::kGold,
                      .bold = true,
                      .rect = {180, 60}});
    // The handler takes i by value, so each button keeps its own mission number after the loop has
    // moved on.
    sc.ClaimBtn[u] = &ui::TextButton(row, {.name = "ClaimBtn" + std::to_string(i),
                                           .caption = "CLAIM",
                                           .pos = {420, 0},
                                           .size = {150, 100},
                                           .tint = pal::kGreen,
                                           .on_click = [&sc, i] { sc.ClaimReward(i); },
                                           .look = ui::LightCaption(36)});
    Node& claimed = ui::Picture(row, "ClaimedBtn" + std::to_string(i), res::kIconTick, {420, 0}, {100, 100});
    claimed.set_active(false);
    sc.ClaimedBtn[u] = &claimed;
    Node& locked =
        ui::Panel(row, "FullLocked" + std::to_string(i), {0, 0}, {1000, 170}, Color::hex(0x000000, 0.6f), true);
    ui::Picture(locked, "Lock", res::kIconLock, {0, 0}, {100, 100});
    if (i == 0) locked.set_active(false);  // the first row is never closed
    sc.FullLocked[u] = &locked;
  }
  ui::TextButton(data, {.name = "SeasonPageUp",
                        .caption = "UP",
                        .pos = {-200, -600},
                        .size = {300, 110},
                        .tint = pal::kCardLight,
                        .on_click =
                            [&ctx, &sc] {
                              PlaySfx(ctx, Sfx::Click);
                              sc.ShowPage(sc.page() - 1);
                            },
                        .look = ui::LightCaption(44)});
  ui::TextButton(data, {.name = "SeasonPageDown",
                        .caption = "DOWN",
                        .pos = {200, -600},
                        .size = {300, 110},
                        .tint = pal::kCardLight,
                        .on_click =
                            [&ctx, &sc] {
                              PlaySfx(ctx, Sfx::Click);
                              sc.ShowPage(sc.page() + 1);
                            },
                        .look = ui::LightCaption(44)});
  // The wheel pages through the rows like the buttons: away from the player towards the first.
  data.add_scroll().on_scroll = [&sc](int notches) { sc.ShowPage(sc.page() - notches); };
  sc.Seasondata = &data;
  // Needs the rows pointers that the loop has filled in, as it touches each of the 26.
  sc.ShowPage(0);

  Node& end = ui::TextBox(parent, {.name = "SeasonEndtext",
                                   .text = "The season is over.\nA new season is coming soon!",
                                   .pos = {0, 0},
                                   .size = 64,
                                   .color = pal::kText,
                                   .bold = true,
                                   .rect = {1000, 300}});
  end.set_active(false);
  sc.SeasonEndtext = &end;
  sc.timeDisplay = &clock;
  sc.popup = BuildRewardPopup(parent, "rewardImg", [&sc] { sc.CloseRewardPanel(); });
  // Switched on last, once the references that start checks have been set.
  parent.set_active(true);
}

}  // namespace qv
