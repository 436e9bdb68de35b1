#include "shell/replay_list.h"

#include <chrono>

#include "common/audio_manager.h"
#include "common/context.h"
#include "common/pref_keys.h"
#include "common/ranged_read.h"
#include "common/ui_kit.h"
#include "engine/node.h"
#include "engine/rich_text.h"
#include "net/replay_dice_check.h"
#include "record/date_forms.h"

namespace qv {

namespace pal = ui::palette;

namespace {
constexpr float kFirstRowY = 560;
constexpr float kRowPitch = 56;

std::string mode_title(const std::string& mode) {
  if (mode == "offline") return "Two players";
  if (mode == "robot") return "Robot match";
  if (mode == "online") return "Bet match";
  if (mode == "realtime") return "Friends match";
  if (mode == "tictac") return "Tic-tac-toe";
  return mode;
}

/// "Jan 3, 13:17" from the local time a replay was played at; "" when it kept none.
std::string played_text(const std::string& played) {
  static constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The round-trip form's own digits: the time as it was on this device then.
  if (!ParseRoundTrip(played, std::chrono::seconds(0)) || played.size() < 16) return "";
  const int month = (played[5] - '0') * 10 + (played[6] - '0');
  const int day = (played[8] - '0') * 10 + (played[9] - '0');
  return std::string(kMonths[month - 1]) + " " + std::to_string(day) + ", " + played.substr(11, 5);
}

/// Who won, as the player of this device reads it.
std::string result_text(const Replay& replay) {
  if (!replay.finished) return "left";
  const std::string winner = ReplayWinner(replay);
  if (winner.empty()) return replay.mode == "tictac" ? "draw" : "finished";
  const std::string mine = ReplayLocalSide(replay);
  if (mine.empty()) return winner == "YELLOW" ? "Yellow won" : "Red won";
  return winner == mine ? "you won" : "you lost";
}

/// A name the opponent chose, shown as typed (no colour tags) and cut to what a row holds.
std::string opponent_text(const std::string& name) {
  constexpr std::size_t kMostBytes = 20;
  std::string cut = name.substr(0, kMostBytes);
  while (cut.size() < name.size() && !cut.empty() && (static_cast<unsigned char>(name[cut.size()]) & 0xC0) == 0x80)
    cut.pop_back();  // not inside a character
  if (cut.size() < name.size()) cut += "\xE2\x80\xA6";
  return cut.find('<') == std::string::npos ? cut : literal_rich_text(cut);
}
}  // namespace

std::string ReplayRowText(const Replay& replay) {
  const std::size_t turns = replay.moves.size();
  const std::string when = played_text(replay.played);
  // A realtime match whose every roll its dice links fix says so.
  const bool fair = CheckReplayDice(replay).verdict == ReplayDiceCheck::Verdict::Fair;
  return (when.empty() ? "" : when + " - ") + mode_title(replay.mode) +
         (replay.opponent.empty() ? "" : " vs " + opponent_text(replay.opponent)) + " - " + result_text(replay) +
         " - " + std::to_string(turns) + (turns == 1 ? " turn" : " turns") + (fair ? " - fair dice" : "");
}

void ReplayList::on_enable() { Refresh(); }

void ReplayList::Refresh() {
  const int next = ReadInRange(ctx_.prefs(), ctx_.log(), keys::kReplayNext);
  std::size_t row = 0;
  for (int back = 1; back <= kReplaySlots; ++back) {
    const int slot = (next - back + kReplaySlots) % kReplaySlots;  // the slot written last comes first
    const std::optional<Replay> replay = LoadReplay(ctx_, slot);
    if (!replay) continue;
    slot_of_row_[row] = slot;
    if (Node* r = Rows[row]) {
      if (Text* caption = ui::Caption(*r)) caption->text = ReplayRowText(*replay);
      r->set_active(true);
    }
    ++row;
  }
  for (std::size_t i = row; i < Rows.size(); ++i) ui::SetActive(Rows[i], false);
  ui::SetActive(EmptyText, row == 0);
}

void ReplayList::OnClickReplayRow(int row) {
  PlaySfx(ctx_, Sfx::Click);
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
  // A page of its own over the profile page, like the profile itself: a dim
  // backdrop let the profile's ribbon show through behind this one's.
  if (Image* backdrop = p.screen->image()) backdrop->color = Color::hex(0x15132c);
  ui::Label(card, {.name = "ReplaysHint",
                   .text = "The last 20 matches on this device",
                   .pos = {0, 640},
                   .size = 36,
                   .color = pal::kTextSoft,
                   .rect = {840, 60}});
  ReplayList& list = p.screen->add_component<ReplayList>(ctx);
  for (int i = 0; i < kReplaySlots; ++i) {
    Node& row = ui::TextButton(card, {.name = "ReplayRow" + std::to_string(i),
                                      .caption = "",
                                      .pos = {0, kFirstRowY - kRowPitch * static_cast<float>(i)},
                                      .size = {860, 50},
                                      .tint = pal::kCardLight,
                                      .on_click = [&list, i] { list.OnClickReplayRow(i); },
                                      .look = {.size = 28, .color = pal::kText}});
    if (Node* caption = row.child_count() ? &row.child(0) : nullptr) ui::FitToBox(*caption, 20);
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
                          PlaySfx(ctx, Sfx::Click);
                          screen->set_active(false);
                        }});
  return *p.screen;
}

}  // namespace qv
