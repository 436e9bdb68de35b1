#include "net/dice_controller.h"

#include <algorithm>

#include "common/audio_manager.h"
#include "common/avatars.h"
#include "common/context.h"
#include "common/pref_keys.h"
#include "common/resources.h"
#include "common/scenes.h"
#include "economy/season_counter.h"
#include "economy/wallet.h"
#include "engine/assert.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/rich_text.h"
#include "match/dice_record.h"
#include "match/match_mode.h"
#include "match/token_highlight.h"
#include "net/chat_text.h"
#include "net/match_messages.h"
#include "net/pin_controller.h"
#include "net/room_lost_panel.h"
#include "platform/secret_source.h"
#include "record/data_manager.h"
#include "record/scene_change.h"
#include "services/review_prompter.h"

namespace qv {

namespace {
constexpr std::int64_t kStake = 500;   // coins each player pays at the match start
constexpr std::int64_t kPrize = 1000;  // coins per handling of a victory
constexpr double kRoll_s = 0.8;        // real time the die rolls
constexpr float kDieRestScale = 70;    // the die's scale after a roll
constexpr double kAutoClick_s = 0.3;   // game time from the move permission to the automatic click
constexpr double kWinParticles_s = 4;  // game time the celebration shows
constexpr int kMostFinishReports = 2;  // one from each device
// Calls of a turn that may come after this copy handed it over: the other
// device's GetDiceValue and PinBlinkerOn, and the two PinClicked.
constexpr int kMostLateCalls = 4;
constexpr std::size_t kNameFits = 14;  // code points a card's name label holds
// "X" counts realtime starts for mission 23; when it fills, the chain skips
// mission 24 (which has no counter) and goes to 25 at once.
constexpr SeasonCounter kRealtimeStartsX{"X", 23, 200, 24};
constexpr int kAfterLastMission = 25;

const MatchMode& Mode() { return match_mode(MatchModeId::Realtime); }

std::int32_t picture_number(const RoomPlayer& p) {
  const auto it = p.properties.find("PicNo");
  if (it == p.properties.end()) return 0;
  const std::int32_t* v = std::get_if<std::int32_t>(&it->second);
  return v ? *v : 0;
}
}  // namespace

DiceController::DiceController(Context& ctx) : ctx_(ctx), dice_(dice_values(ctx, Mode())) {}

DiceController::~DiceController() = default;

PinController* DiceController::token(std::string_view side) const { return side == "YELLOW" ? YellowPin : RedPin; }

MatchToken* DiceController::token_of(const Node& node) const {
  // The square markers ask whenever a token touches them, whatever state the
  // controller is in: a screen whose start found a token missing answers nullptr.
  if (YellowPin && &YellowPin->node() == &node) return YellowPin;
  if (RedPin && &RedPin->node() == &node) return RedPin;
  return nullptr;
}

bool DiceController::references_set() const {
  // The realtime screen sets every one; the rest of the controller uses them unchecked.
  return all_held({QV_ASSERT(spriteRenderer && spriteRenderer->image()),
                   QV_ASSERT(DiceRoll),
                   QV_ASSERT(YellowPin),
                   QV_ASSERT(RedPin),
                   QV_ASSERT(Pointer && Pointer->image()),
                   QV_ASSERT(DiceinitYellow),
                   QV_ASSERT(DiceinitRed),
                   QV_ASSERT(Dice),
                   QV_ASSERT(LeavePanel),
                   QV_ASSERT(RoomLostPanel),
                   QV_ASSERT(WinPanel),
                   QV_ASSERT(LosePanel),
                   QV_ASSERT(Gemtext && Gemtext->text()),
                   QV_ASSERT(particleWin),
                   QV_ASSERT(Color && Color->text()),
                   QV_ASSERT(LocalPlayerName && LocalPlayerName->text()),
                   QV_ASSERT(LocalPlayerDp && LocalPlayerDp->image()),
                   QV_ASSERT(OpponentName && OpponentName->text()),
                   QV_ASSERT(OpponentDp && OpponentDp->image()),
                   QV_ASSERT(LocalRing && LocalRing->image()),
                   QV_ASSERT(OpponentRing && OpponentRing->image()),
                   QV_ASSERT(LocalSide && LocalSide->text()),
                   QV_ASSERT(OpponentSide && OpponentSide->text()),
                   QV_ASSERT(link, "the screen's room link")});
}

void DiceController::send(std::string_view object_id, std::string_view method, RpcArgs args) {
  if (link) link->send(object_id, method, std::move(args));
}

void DiceController::send_for_side(std::string_view object_id, std::string_view method, bool yellow_side) {
  if (link) link->send_for_side(object_id, method, yellow_side);
}

// Calls reach this copy through its link, which logs and counts what is dropped;
// a copy without one (alone, no room) receives nothing.
void DiceController::Drop(const RemoteCall& call, std::string_view why) const {
  if (link) link->drop(call, why);
}

void DiceController::DropAfterTheEnd(const RemoteCall& call) const {
  if (link) link->drop_after_the_end(call);
}

void DiceController::Count(long CallCounts::*counter) const {
  if (link) ++(link->counts().*counter);
}

// --- match start and the frame ----------------------------------------------------------

void DiceController::start() {
  if (!references_set()) {
    // A screen built without them (a failed check above): in the game the
    // match stays off rather than failing at the first call.
    node().set_active(false);
    return;
  }
  PlayerData& d = ctx_.data_manager().playerData;
  AddCoins(d, -kStake);  // the room flow made sure of the coins
  // Kept at once: a game killed mid-match must not give the stake back.
  ctx_.data_manager().RecordChanged();
  ctx_.log_event(Mode().start_event);
  dice_.DiceClick = true;
  dice_.DiceCurrentValue = 0;
  CurrentPlayer = "YELLOW";
  Gemtext->text()->text = std::to_string(d.gems);

  // Alone (no room) the scene shows the master client's side.
  master_ = link->in_room() ? link->is_master_client() : true;
  local_side_ = master_ ? "YELLOW" : "RED";
  if (!master_) place_die_and_pointer();  // the master keeps the die and pointer as placed
  StartFairDice();
  Dice->set_scale(kDieRestScale);
  show_players();

  for (const SeasonCounter& c : Mode().start_counters) BumpSeasonCounter(ctx_.prefs(), c);
  const int before = ctx_.prefs().get_int(keys::kSeasonMission.name, 0);
  BumpSeasonCounter(ctx_.prefs(), kRealtimeStartsX);
  if (before == kRealtimeStartsX.mission && ctx_.prefs().get_int(keys::kSeasonMission.name, 0) == kRealtimeStartsX.next)
    ctx_.prefs().set_int(keys::kSeasonMission.name, kAfterLastMission);
  ctx_.audio_manager().StopMusic();
}

void DiceController::MasterSwitched() {
  const bool now_master = link->is_master_client();
  if (over_ || !link->in_room() || now_master == master_) return;
  if (fair_.rolls() > 0 || turn_.rolled) {
    ctx_.log().warn("realtime: the master client changed in a running match; the sides stay as they were");
    return;
  }
  ctx_.log().info(std::string("realtime: the master client changed before the first roll; this device plays ") +
                  (now_master ? "yellow" : "red"));
  master_ = now_master;
  local_side_ = master_ ? "YELLOW" : "RED";
  // Each device's commitment was taken as the other side's.
  fair_.swap_sides();
  std::swap(unchecked_[0], unchecked_[1]);
  place_die_and_pointer();
  show_players();
}

void DiceController::show_players() {
  const PlayerData& d = ctx_.data_manager().playerData;
  std::string local_name = d.name;
  std::int32_t local_pic = d.avatar;
  std::string other_name = "Opponent";
  std::int32_t other_pic = 1;
  if (link->in_room()) {
    const RoomPlayer me = link->rooms()->local_player();
    local_name = me.nickname;
    if (me.properties.count("PicNo")) local_pic = picture_number(me);
    for (const RoomPlayer& p : link->rooms()->players()) {
      if (p.is_local) continue;
      other_name = p.nickname;
      other_pic = picture_number(p);
      break;
    }
  }
  // Nicknames are the players' own text: shown literally, and cut to fit the card.
  LocalPlayerName->text()->text = literal_rich_text(FitName(local_name, kNameFits));
  OpponentName->text()->text = literal_rich_text(FitName(other_name, kNameFits));
  // Both devices show the same colours: yellow is the master client's side.
  const qv::Color yellow = qv::Color::hex(0xfacc15), red = qv::Color::hex(0xef4444);
  const std::string other_side = master_ ? "RED" : "YELLOW";
  LocalRing->image()->color = master_ ? yellow : red;
  OpponentRing->image()->color = master_ ? red : yellow;
  LocalSide->text()->text = "You: " + local_side_;
  LocalSide->text()->color = master_ ? yellow : red;
  OpponentSide->text()->text = other_side;
  OpponentSide->text()->color = master_ ? red : yellow;
  Pointer->image()->path = master_ ? res::kPointerYellow : res::kPointerRed;
  if (!AllAvatar.empty()) {
    LocalPlayerDp->image()->path = AvatarPictureOrFirst(AllAvatar, local_pic);
    OpponentDp->image()->path = AvatarPictureOrFirst(AllAvatar, other_pic);
  }
}

void DiceController::update() {
  if (Color->text()->text != CurrentPlayer) Color->text()->text = CurrentPlayer;
  if (tap_waiting_ && fair_.next_roll()) {
    tap_waiting_ = false;
    if (!over_ && local_turn() && dice_.DiceClick && !turn_.rolled) RollNow();
  }
  // The other device's commitment or link: the clock runs while it is active in the room.
  const FairSide peer = fair_side(false);
  if (over_ || !fair_.waiting_for(peer)) {
    peer_wait_s_ = 0;
  } else if (peer_active()) {
    peer_wait_s_ += engine().clock().delta_s(TimeKind::Real);
    if (peer_wait_s_ > kFairLinkDeadline_s)
      OpponentCountsAsLeft(fair_.committed(peer) || fair_.chains(peer) > 0 ? "its next dice link did not come"
                                                                           : "its dice commitment did not come");
  }
  // The back key opens the leave panel, once per press.
  const bool back = engine().input().back_key_held();
  if (back && !back_was_held_ && RoomLostPanel->active_self()) {
    OnClickRoomLostLeave();
  } else if (back && !back_was_held_ && !LeavePanel->active_self()) {
    OnExitButtonClick();
  }
  back_was_held_ = back;
}

void DiceController::place_die_and_pointer() {
  Dice->set_world_position((local_turn() ? DiceinitYellow : DiceinitRed)->world_position());
  Pointer->set_active(local_turn());
}

// --- rolling ---------------------------------------------------------------------------------

void DiceController::OnMouseDown() {
  if (over_ || !local_turn() || !dice_.DiceClick) return;
  if (!fair_.next_roll()) {
    tap_waiting_ = true;  // the other device's link of this roll is on its way
    return;
  }
  RollNow();
}

void DiceController::RollNow() {
  tap_waiting_ = false;
  const bool forced = unchecked() && dice_.specificvalue != 0;
  if (dice_.specificvalue != 0 && !forced)
    ctx_.log().debug("realtime: the forced roll is not taken: the dice are checked in this match");
  const std::int32_t value = forced ? dice_.specificvalue : *fair_.next_roll();
  if (!forced) RecordOwnRoll(ctx_, value);  // this device's own roll, for the dice page
  Temp_dice_value = value;
  send(net_object::kDice, "DiceRollMethod", {value});
}

// --- fair dice ------------------------------------------------------------------------------

FairSide DiceController::fair_side(bool from_here) const {
  return (from_here == master_) ? FairSide::Yellow : FairSide::Red;
}

bool DiceController::peer_active() const {
  if (!link || !link->in_room()) return false;
  for (const RoomPlayer& p : link->rooms()->players())
    if (!p.is_local) return !p.is_inactive;
  return false;
}

void DiceController::StartFairDice() {
  chain_ = ctx_.services.secrets ? FairChain::Fresh(*ctx_.services.secrets) : std::nullopt;
  if (!chain_) {
    ctx_.log().error("realtime: no secret for the fair dice; this device cannot roll in this match");
    return;
  }
  ++chains_sent_;
  const bool unchecked = ctx_.config.get_int("realtime.unchecked_dice", 0) != 0;
  first_commitment_ = FormatFairCommitment({.head = chain_->head(), .unchecked = unchecked});
  send(net_object::kDice, "FairCommit", {first_commitment_});
}

void DiceController::SendNextFairStep() {
  if (!chain_ || over_) return;
  const FairSide me = fair_side(true);
  const int roll = fair_.rolls() + 1;
  if (link_sent_for_ >= roll || chains_sent_ > fair_.chains(me)) return;  // sent, or a commitment is on its way
  if (chain_->used_up()) {
    chain_ = ctx_.services.secrets ? FairChain::Fresh(*ctx_.services.secrets) : std::nullopt;
    if (!chain_) {
      ctx_.log().error("realtime: no secret for the fair dice' next chain; this device cannot roll on");
      return;
    }
    ++chains_sent_;
    send(net_object::kDice, "FairCommit", {FormatFairCommitment({.head = chain_->head(), .unchecked = unchecked()})});
    return;  // the link follows once both devices have committed again
  }
  if (!fair_.may_link(me)) return;
  link_sent_for_ = roll;
  send(net_object::kDice, "FairLink", {HexOf(chain_->reveal())});
}

void DiceController::FairCommit(const RemoteCall& call, bool from_here) {
  if (over_) return DropAfterTheEnd(call);
  const std::optional<FairCommitment> c = ParseFairCommitment(*rpc_string(call.args, 0));
  if (!c) return Drop(call, "a commitment is 64 hexadecimal digits");
  const FairSide side = fair_side(from_here);
  const bool first = fair_.chains(side) == 0;
  const FairAnswer answer = fair_.commit(side, c->head);
  if (answer.kind == FairAnswer::Kind::Refused) return Drop(call, answer.why);
  if (answer.kind == FairAnswer::Kind::Repeated) {
    ctx_.log().debug("realtime: a commitment came again");
    return;
  }
  if (first) unchecked_[static_cast<int>(side)] = c->unchecked;
  if (!from_here && first && !first_commitment_resent_ && !first_commitment_.empty()) {
    // Ours may have gone out before the other device's match could hear it.
    first_commitment_resent_ = true;
    send(net_object::kDice, "FairCommit", {first_commitment_});
  }
  SendNextFairStep();
}

void DiceController::FairLink(const RemoteCall& call, bool from_here) {
  if (over_) return DropAfterTheEnd(call);
  const std::optional<Sha256Digest> value = DigestFromHex(*rpc_string(call.args, 0));
  if (!value) return Drop(call, "a link is 64 hexadecimal digits");
  const FairAnswer answer = fair_.link(fair_side(from_here), *value);
  if (!answer.taken()) return Drop(call, answer.why);
}

void DiceController::OpponentCountsAsLeft(std::string_view why) {
  if (over_) return;
  ctx_.log().warn("realtime: the other device counts as having left the match: " + std::string(why));
  OpponentLeft("Your opponent stopped answering. The prize is in your wallet.");
}

void DiceController::SpecificDice(int dicevalue) {
  if (dicevalue < 0 || dicevalue > 6) {
    ctx_.log().warn("forced roll " + std::to_string(dicevalue) + " ignored: use 1..6, or 0 to switch it off");
    return;
  }
  dice_.specificvalue = dicevalue;
}

void DiceController::handle_call(const RemoteCall& call, bool from_here) {
  const std::string& m = call.method;
  if (m == "DiceRollMethod") return DiceRollMethod(call, from_here);
  if (m == "GetDiceValue") return GetDiceValue(call);
  if (m == "PinBlinkerOn") return PinBlinkerOn(call);
  if (m == "PinClicked") return PinClicked(call);
  if (m == "WinGame") return WinGame(call);
  if (m == "LoseGame") return LoseGame(call);
  if (m == "FairCommit") return FairCommit(call, from_here);
  if (m == "FairLink") return FairLink(call, from_here);
}

void DiceController::DiceRollMethod(const RemoteCall& call, bool from_here) {
  const std::int32_t v = *rpc_int(call.args, 0);
  if (over_) return DropAfterTheEnd(call);
  // The other device may finish a hand-over first and roll while this copy's
  // own hand-over step still waits (it learnt of a lost roll later): the roll
  // belongs to the turn being handed over, so the step completes now.
  if (!from_here && local_turn() && turn_.handing_over) CompleteHandOver(CurrentPlayer);
  if (!from_mover(from_here)) return Drop(call, "only the device of the side to move rolls");
  if (!dice_.DiceClick || turn_.rolled) return Drop(call, "the die may not be rolled now");
  if (v < 1 || v > 6) return Drop(call, "a roll is 1 to 6");
  const std::optional<int> fair = fair_.next_roll();
  if (!fair) return Drop(call, "this roll is not fixed yet: a link of it is missing");
  if (!unchecked() && v != *fair) return Drop(call, "it is not the roll both devices' links fix");
  fair_.roll_played();
  if (!unchecked()) RecordVerifiedRoll(ctx_);
  turn_.rolled = true;
  turn_.roll = v;
  PlaySfx(ctx_, Sfx::DiceRoll);
  engine().start_routine(node(), Rolling(v));
  SendNextFairStep();
}

Routine DiceController::Rolling(std::int32_t value) {
  dice_.DiceClick = false;
  DiceRoll->enabled = true;
  co_await wait(TimeKind::Real, kRoll_s);
  DiceRoll->enabled = false;
  Dice->set_rotation(0);
  Dice->set_scale(kDieRestScale);
  send(net_object::kDice, "GetDiceValue", {value});
  if (dice_.DiceCurrentValue <= 6) send_for_side(net_object::kDice, "PinBlinkerOn", CurrentPlayer == "YELLOW");
}

void DiceController::GetDiceValue(const RemoteCall& call) {
  const std::int32_t v = *rpc_int(call.args, 0);
  if (over_) return DropAfterTheEnd(call);
  if (late_for_last_turn(call)) return;
  if (!turn_.rolled || v != turn_.roll) return Drop(call, "no roll of that value in this turn");
  if (turn_.values_shown >= 2) return Drop(call, "both devices have shown this roll already");
  ++turn_.values_shown;
  dice_.DiceCurrentValue = v;
  if (static_cast<std::size_t>(v) < Array.size()) spriteRenderer->image()->path = Array[static_cast<std::size_t>(v)];
}

void DiceController::PinBlinkerOn(const RemoteCall& call) {
  if (over_) return DropAfterTheEnd(call);
  if (late_for_last_turn(call)) return;
  if (turn_.values_shown == 0) return Drop(call, "no roll to test");
  if (!master_ && CurrentPlayer == "YELLOW") return Drop(call, "a yellow move request goes to the master client");
  if (turn_.tested || turn_.played) {
    // The master client's second request of a yellow roll, or, for a red roll,
    // the other device's request arriving after this device's grant was
    // played: the roll is tested and played once (tested again after the
    // move it would look lost and pass the turn too early).
    Count(&CallCounts::repeated_move_requests);
    if (turn_.played) Count(&CallCounts::late_move_requests);
    ctx_.log().debug(turn_.played ? "realtime: the move request of this roll was answered already, after it was played"
                                  : "realtime: the move request of this roll was answered already");
    return;
  }
  turn_.tested = true;
  PinController* t = current_token();
  if (t->PinFinalvalue + dice_.DiceCurrentValue > 100) {
    turn_.lost = true;
    send(t->object_id(), "PinColourChange");  // the roll is lost, the turn passes
  } else
    send(t->object_id(), "PinBlinkerOnMethod");
  send(net_object::kDice, "PinClicked");
}

void DiceController::PinClicked(const RemoteCall& call) {
  if (over_) return DropAfterTheEnd(call);
  if (late_for_last_turn(call)) return;
  if (turn_.values_shown == 0) return Drop(call, "no roll to play");
  engine().invoke(node(), "AutoPinClicked", kAutoClick_s, [this] { AutoPinClicked(); });
}

void DiceController::AutoPinClicked() { ClickHighlightedToken(engine(), *this); }

void DiceController::PinBlinkerOff() { HideHighlights(*YellowPin, *RedPin); }

// --- hand-over -------------------------------------------------------------------------------

void DiceController::StartHandOver() {
  if (turn_.handing_over) return;  // the other device's PinColourChange of the same turn
  turn_.handing_over = true;
  engine().start_routine(node(), HandOverStep(CurrentPlayer));
}

Routine DiceController::HandOverStep(std::string from) {
  co_await wait(TimeKind::Real, Mode().handover_wait_s);
  CompleteHandOver(from);
}

void DiceController::CompleteHandOver(const std::string& from) {
  if (CurrentPlayer != from || over_) return;
  const bool to_red = from == "YELLOW";
  // The other device passes this turn too, unless it is a lost yellow roll that
  // only this device, the master client, tested.
  if (!(master_ && to_red && turn_.lost)) ++peer_hand_overs_owed_[to_red ? 0 : 1];
  dice_.DiceClick = true;
  CurrentPlayer = to_red ? "RED" : "YELLOW";
  current_token()->node().set_as_last_sibling();
  place_die_and_pointer();
  last_turn_ = turn_;
  late_calls_ = 0;
  turn_ = RealtimeTurn{};
  handed_over_by_ = from;
}

bool DiceController::PeerHandOverIsLate(const PinController& token) {
  const std::size_t side = token.is_yellow() ? 0 : 1;
  const bool late = peer_hand_overs_[side] < peer_hand_overs_owed_[side];
  ++peer_hand_overs_[side];
  if (late) {
    Count(&CallCounts::late_hand_overs);
    ctx_.log().debug("realtime: the other device's PinColourChange of a turn handed over here came after it");
  }
  return late;
}

bool DiceController::just_handed_over(const PinController& t) const {
  return !handed_over_by_.empty() && token(handed_over_by_) == &t;
}

bool DiceController::late_for_last_turn(const RemoteCall& call) {
  // What the other device sends of a turn while this copy has already handed
  // it over: its value, its move request and its automatic click, each at
  // most as often as an honest device sends them. They change nothing. A
  // move request or click of the new turn never comes before this copy shows
  // its value; the other device's value of it may come before our own.
  const bool new_turn_idle = call.method == "GetDiceValue" ? !turn_.rolled : turn_.values_shown == 0;
  if (!new_turn_idle || !last_turn_.rolled || late_calls_ >= kMostLateCalls) return false;
  if (call.method == "GetDiceValue" && *rpc_int(call.args, 0) != last_turn_.roll) return false;
  ++late_calls_;
  Count(&CallCounts::late_calls);
  ctx_.log().debug("realtime: " + call.method + " of the last turn came after its hand-over");
  return true;
}

// --- finish --------------------------------------------------------------------------------------

void DiceController::FinishCheck() {
  over_ = true;
  ctx_.log_event(Mode().final_event);
  NoteMatchFinished(ctx_);
  if (YellowPin->PinFinalvalue == 100) {
    send(net_object::kDice, "WinGame", {std::int32_t{1}});
    for (const SeasonCounter& c : Mode().yellow_win_counters) BumpSeasonCounter(ctx_.prefs(), c);
  }
  if (RedPin->PinFinalvalue == 100) send(net_object::kDice, "WinGame", {std::int32_t{0}});
}

void DiceController::WinGame(const RemoteCall& call) {
  const std::int32_t w = *rpc_int(call.args, 0);
  if (!master_) return Drop(call, "finish reports go to the master client");
  if (leave_acted_) return Drop(call, "the opponent has left");
  const PinController* winner = w == 1 ? YellowPin : (w == 0 ? RedPin : nullptr);
  if (!winner || winner->PinFinalvalue != 100) return Drop(call, "that token does not stand on 100 here");
  if (finish_reports_ >= kMostFinishReports) return Drop(call, "both devices have reported this finish");
  ++finish_reports_;
  if (w == 1)
    ShowVictory();
  else
    ShowDefeat();
  send(net_object::kDice, "LoseGame", {w});
}

void DiceController::LoseGame(const RemoteCall& call) {
  const std::int32_t l = *rpc_int(call.args, 0);
  if (leave_acted_) return Drop(call, "the opponent has left already");
  const bool red_home = RedPin->PinFinalvalue == 100;
  const bool yellow_home = YellowPin->PinFinalvalue == 100;
  if (!master_ && ((l == 1 && yellow_home) || (l == 0 && red_home))) {
    // The master client's answer to a finish report.
    if (finish_reports_ >= kMostFinishReports) return Drop(call, "this finish has been reported twice");
    ++finish_reports_;
    if (l == 1)
      ShowDefeat();
    else
      ShowVictory();
    return;
  }
  if (l != 0) return Drop(call, "no finish of that result here");
  // The opponent left through the leave panel.
  if (over_) return DropAfterTheEnd(call);
  OpponentLeft("Your opponent left the match. The prize is in your wallet.");
}

void DiceController::OpponentLeft(const std::string& result_line) {
  leave_acted_ = true;
  over_ = true;
  ShowVictory();
  // The board stands where it was: say why the match ended.
  Node* line = WinPanel->find("Result");
  if (QV_ASSERT(line && line->text(), "the win panel's result line")) line->text()->text = result_line;
}

void DiceController::ShowVictory() {
  WinPanel->set_active(true);
  LosePanel->set_active(false);
  AddCoins(ctx_.data_manager().playerData, kPrize);
  ctx_.data_manager().RecordChanged();
  particleWin->set_active(true);
  Pointer->set_active(false);
  engine().invoke(node(), "WinParticleOff", kWinParticles_s, [this] { WinParticleOff(); });
}

void DiceController::ShowDefeat() {
  LosePanel->set_active(true);
  WinPanel->set_active(false);
  ctx_.data_manager().RecordChanged();  // the match's counts
}

void DiceController::WinParticleOff() { particleWin->set_active(false); }

// --- leaving ---------------------------------------------------------------------------------------

void DiceController::OnExitButtonClick() {
  PlaySfx(ctx_, Sfx::Click);
  LeavePanel->set_active(true);
}

void DiceController::OnClickNoLeave() {
  PlaySfx(ctx_, Sfx::Click);
  LeavePanel->set_active(false);
}

void DiceController::OnClickLeave() {
  PlaySfx(ctx_, Sfx::Click);
  // Sent whether or not the opponent is still there: a device that is only
  // inactive gets it when it rejoins; a device gone for good never sees it.
  send(net_object::kDice, "LoseGame", {std::int32_t{0}});
  over_ = true;
  ctx_.data_manager().RecordChanged();  // the match's ladders and gems so far
  leaving_ = true;
  RoomService* rooms = link->rooms();
  if (!rooms || !rooms->leave_room(true)) LeftRoom(RoomExit::Left);  // not in a room: nothing to wait for
}

void DiceController::LeftRoom(RoomExit why) {
  // A drop of the connection is no exit: the room client rejoins by itself and
  // reports an exit only once it has given up.
  if (leaving_) {
    leaving_ = false;
    OpenThroughLoading(ctx_, scene::kMenu);
    return;
  }
  CountsAsLeft(why);
}

void DiceController::CountsAsLeft(RoomExit why) {
  const bool result_shown = WinPanel->active_self() || LosePanel->active_self();
  if (leaving_ || result_shown || RoomLostPanel->active_self()) return;
  ctx_.log().warn(std::string("realtime: out of the room: ") + std::string(RoomLostLine(why)) +
                  " The match counts as left.");
  // As when the player leaves: the match ends here and the stake is not returned.
  over_ = true;
  dice_.DiceClick = false;
  LeavePanel->set_active(false);
  Pointer->set_active(false);
  ShowRoomLostPanel(*RoomLostPanel, why);
}

void DiceController::OnClickRoomLostLeave() {
  PlaySfx(ctx_, Sfx::Click);
  OpenThroughLoading(ctx_, scene::kMenu);
}

void DiceController::OnClickHome() {
  PlaySfx(ctx_, Sfx::Click);
  OpenThroughLoading(ctx_, scene::kMenu);
}

}  // namespace qv
