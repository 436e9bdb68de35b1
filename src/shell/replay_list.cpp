/*
 * Builds the pop-up that lists stored replays, fills its rows and hands a tapped one over for
 * playback. BuildReplayList makes the rows once, blank and hidden; on_enable then runs Refresh,
 * which loads the slots, writes the captions and notes in slot_of_row_ which slot a row stands
 * for. A tap goes through that table to a slot path, so a row number has no meaning until Refresh
 * has filled it.
 */
#include "shell/replay_list.h"

#include "common/audio_manager.h"
#include "common/context.h"
#include "common/pref_keys.h"
#include "common/ranged_read.h"
#include "common/ui_kit.h"
#include "engine/node.h"
#include "net/replay_dice_check.h"

namespace qv {

namespace pal = ui::palette;

namespace {
constexpr float kFirstRowY = 560;
// Row i sits at 560 - 56 * i, so row 19 is at -504; rows are 50 high, which leaves a gap of 6.
constexpr float kRowPitch = 56;

// A mode without a title here is shown under its stored name.
std::string mode_title(const std::string& mode) {
  if (mode == "offline") return "Two players";
  if (mode == "robot") return "Robot match";
  if (mode == "online") return "Bet match";
  if (mode == "realtime") return "Friends match";
  if (mode == "tictac") return "Tic-tac-toe";
  return mode;
}
}  // namespace

// Slot 7 with one turn reads "slot 07" and "1 turn"; the slot is the storage index, not the row's
// place in the list.
std::string ReplayRowText(const Replay& replay, int slot) {
  const std::string n = std::to_string(slot);
  const std::size_t turns = replay.moves.size();
  // A realtime match whose every roll its dice links fix says so.
  const bool fair = CheckReplayDice(replay).verdict == ReplayDiceCheck::Verdict::Fair;
  return mode_title(replay.mode) + " - slot " + (n.size() < 2 ? "0" : "") + n + " - " +
         (replay.finished ? "finished" : "left") + " - " + std::to_string(turns) + (turns == 1 ? " turn" : " turns") +
         (fair ? " - fair dice" : "");
}

void ReplayList::on_enable() { Refresh(); }

void ReplayList::Refresh() {
  const int next = ReadInRange(ctx_.prefs(), ctx_.log(), keys::kReplayNext);
  std::size_t row = 0;
  for (int back = 1; back <= kReplaySlots; ++back) {
    // Adding kReplaySlots keeps the dividend from going negative: with 20 slots and next = 3, the
    // order is 2, 1, 0, 19 and so on down to 3.
    const int slot = (next - back + kReplaySlots) % kReplaySlots;  // the slot written last comes first
    const std::optional<Replay> replay = LoadReplay(ctx_, slot);
    // An empty slot uses up no row, so the filled rows stay packed at the top.
    if (!replay) continue;
    slot_of_row_[row] = slot;
    if (Node* r = Rows[row]) {
      if (Text* caption = ui::Caption(*r)) caption->text = ReplayRowText(*replay, slot);
      r->set_active(true);
    }
    ++row;
  }
  // Rows filled by an earlier refresh may still be showing.
  for (std::size_t i = row; i < Rows.size(); ++i) ui::SetActive(Rows[i], false);
  ui::SetActive(EmptyText, row == 0);
}

void ReplayList::OnClickReplayRow(int row) {
  PlaySfx(ctx_, Sfx::Click);
  // Checks against the slot count, not the rows in use; unfilled rows are kept from taps by being
  // hidden.
  if (row < 0 || row >= kReplaySlots) return;
  const auto i = static_cast<std::size_t>(row);
  if (!ctx_.play_replay) {
    ctx_.show_toast("Replays play back in the game's window");
  } else {
    ctx_.play_replay(ReplaySlotPath(ctx_, slot_of_row_[i]));
  }
}

Node& BuildReplayList(Context& ctx, Node& root) {
  const ui::PopUpNodes p = ui::PopUp(root, "ReplaysPanel", "Replays", {940, 1560}, {0, 0}, "Window");
  Node& card = *p.card;
  ui::Label(card, {.name = "ReplaysHint",
                   .text = "The last 20 matches on this device",
                   .pos = {0, 640},
                   .size = 36,
                   .color = pal::kTextSoft,
                   .rect = {840, 60}});
  ReplayList& list = p.screen->add_component<ReplayList>(ctx);
  for (int i = 0; i < kReplaySlots; ++i) {
    // The lambda copies i, so a button keeps its own row number after the loop ends.
    Node& row = ui::TextButton(card, {.name = "ReplayRow" + std::to_string(i),
                                      .caption = "",
                                      .pos = {0, kFirstRowY - kRowPitch * static_cast<float>(i)},
                                      .size = {860, 50},
                                      .tint = pal::kCardLight,
                                      .on_click = [&list, i] { list.OnClickReplayRow(i); },
                                      .look = {.size = 28, .color = pal::kText}});
    row.set_active(false);
    list.Rows[static_cast<std::size_t>(i)] = &row;
  }
  list.EmptyText = &ui::Label(card, {.name = "ReplaysEmpty",
                                     .text = "No replay yet: play a match",
                                     .pos = {0, 200},
                                     .size = 40,
                                     .color = pal::kText,
                                     .bold = true});
  ui::TextButton(card, {.name = "OnClickReplaysClose",
                        .caption = "Done",
                        .pos = {0, -680},
                        .size = {360, 110},
                        .tint = pal::kGold,
                        .on_click = [&ctx, screen = p.screen] {
                          // The screen pointer is copied because p is gone once this function
                          // returns.
                          PlaySfx(ctx, Sfx::Click);
                          screen->set_active(false);
                        }});
  return *p.screen;
}

}  // namespace qv
