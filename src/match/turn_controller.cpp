#include "match/turn_controller.h"

#include "common/avatars.h"
#include "common/context.h"
#include "economy/season_counter.h"
#include "economy/wallet.h"
#include "engine/engine.h"
#include "engine/tween.h"
#include "match/bet_levels.h"
#include "match/dice_record.h"
#include "common/pref_keys.h"
#include "engine/assert.h"
#include "engine/node.h"
#include "match/match_token.h"
#include "match/token_highlight.h"
#include "record/data_manager.h"
#include "common/audio_manager.h"
#include "common/scenes.h"
#include "common/ui_kit.h"
#include "record/scene_change.h"
#include "services/review_prompter.h"

namespace qv {

namespace {

constexpr double kRoll_s = 1.0;          // real time the die rolls
constexpr double kAutoMove_s = 0.3;      // game time from the roll to the automatic move
constexpr double kWinParticles_s = 4.0;  // game time the celebration shows
constexpr float kDieRestScale = 90;      // the die's scale at rest, in the design's units
constexpr float kPulseScale = 0.8f;
constexpr double kPulseUp_s = 0.5;
}  // namespace

TurnController::TurnController(Context& ctx, const MatchMode& mode)
    : ctx_(ctx), mode_(mode), dice_(dice_values(ctx, mode)) {}

TurnController::~TurnController() = default;

MatchToken* TurnController::current_token() const { return yellow_to_play() ? YellowPin : RedPin; }

MatchToken* TurnController::token_of(const Node& node) const {
  // The square markers ask whenever a token touches them, whatever state the
  // controller is in: a screen whose start found a token missing answers nullptr.
  if (YellowPin && &YellowPin->node() == &node) return YellowPin;
  if (RedPin && &RedPin->node() == &node) return RedPin;
  return nullptr;
}

void TurnController::play_particles(Node& node) {
  node.particles()->playing = true;
  node.particles()->started_real_s = engine().clock().now_s(TimeKind::Real);
}

void TurnController::pulse(Node& frame, double down_s) {
  engine()
      .tweens()
      .sequence(frame)
      .append(frame, TweenProperty::Scale, kPulseScale, down_s)
      .ease(Ease::Linear)
      .append(frame, TweenProperty::Scale, 1.0f, kPulseUp_s)
      .ease(Ease::Linear)
      .visual();  // a frame's look: nothing reads its scale
}

void TurnController::move_timer_to_current_frame() {
  Node* frame = yellow_to_play() ? Yellowplayer : Redplayer;
  TimerImage->set_world_position(frame->world_position());
}

bool TurnController::references_set() const {
  // Every mode's screen sets these; the rest of the controller uses them unchecked.
  bool set =
      all_held({QV_ASSERT(YellowPin), QV_ASSERT(RedPin), QV_ASSERT(spriteRenderer && spriteRenderer->image()),
                QV_ASSERT(DiceRoll), QV_ASSERT(YellowPointer), QV_ASSERT(RedPointer),
                QV_ASSERT(TimerImage && TimerImage->image()), QV_ASSERT(Yellowplayer), QV_ASSERT(Redplayer),
                QV_ASSERT(YellowWinPanel), QV_ASSERT(RedWinPanel), QV_ASSERT(PausePanel), QV_ASSERT(particleWin),
                QV_ASSERT(YelloDice), QV_ASSERT(RedDice), QV_ASSERT(Dice), QV_ASSERT(Gemtext && Gemtext->text()),
                QV_ASSERT(particlesfor6 && particlesfor6->particles(), "every match screen has RollHitParticles")});
  for (const Node* n : YellowPlayerName) set &= QV_ASSERT(n && n->text(), "the yellow player's three name labels");
  for (const Node* n : YellowPlayerDp) set &= QV_ASSERT(n && n->image(), "the yellow player's three pictures");
  // Only the modes that use it have this one. (DontClickPanel is not checked:
  // a scene may go without the blocker, the taps on red's turn are refused anyway.)
  if (mode_.pause_without_connection)
    set &= QV_ASSERT(ConnectionLosePanel, "a mode that pauses without a connection has its panel");
  return set;
}

// --- match start and the frame ---------------------------------------------------------

void TurnController::start() {
  particlesfor6 = node().scene().find("RollHitParticles");
  references_ok_ = references_set();
  if (!references_ok_) {
    // A screen built without them (a failed check above): in the game the
    // match stays off rather than failing at the first roll.
    node().set_active(false);
    return;
  }
  ctx_.log_event(mode_.start_event);
  const PlayerData& player = ctx_.data_manager().playerData;
  Gemtext->text()->text = std::to_string(player.gems);
  TimerImage->set_active(true);

  dice_.DiceCurrentValue = 0;
  dice_.DiceClick = true;
  // Every match's first turn gets the whole turn timer, rather than whatever
  // the last match of this mode left behind (below 0 after a finished one).
  dice_.timeLeft = mode_.turn_s;
  set_side(Side::Yellow);
  YellowPointer->set_active(true);
  RedPointer->set_active(false);
  if (DontClickPanel) DontClickPanel->set_active(false);  // a scene may have no blocker
  Dice->set_world_position(YelloDice->world_position());

  if (mode_.pulse_at_start) {
    pulse(*Yellowplayer, kPulseUp_s);
    pulse(*TimerImage, kPulseUp_s);
  }

  for (Node* n : YellowPlayerName) n->text()->text = player.name;
  for (Node* n : YellowPlayerDp)
    if (!AllAvatar.empty()) n->image()->path = AvatarPictureOrFirst(AllAvatar, player.avatar);

  if (mode_.counts_player_stats) {
    PlayerData& d = ctx_.data_manager().playerData;
    d.totalGames = SaturatingAdd(d.totalGames, 1);
    ctx_.data_manager().RecordChanged();
  }
  for (const SeasonCounter& c : mode_.start_counters) BumpSeasonCounter(ctx_.prefs(), c);
  ctx_.audio_manager().StopMusic();
}

void TurnController::on_destroy() {
  // The time scale belongs to the whole game: a match left while the
  // connection was lost must not take a stopped clock to the loading screen,
  // whose waits count game time.
  if (paused_time_) engine().clock().set_time_scale(1);
}

void TurnController::FollowConnection() {
  const bool online = ctx_.online();
  ConnectionLosePanel->set_active(!online);
  engine().clock().set_time_scale(online ? 1.0f : 0.0f);
  paused_time_ = !online;
}

void TurnController::ColourTimer() {
  TimerImage->image()->color = dice_.timeLeft <= mode_.timer_warning_s ? Color::red() : Color::white();
}

namespace {
/// "An active object tagged YPointer / RPointer": the scene's one pointer of
/// that tag, asked through the controller's own reference every frame rather
/// than by a look-up of the tag.
bool shown(const Node& pointer) { return pointer.active_in_hierarchy() && !pointer.destroy_pending(); }
}  // namespace

void TurnController::update() {
  if (mode_.pause_without_connection) FollowConnection();
  if (mode_.timer_warning_s > 0) ColourTimer();
  // The roll's particles follow the die; it moves only at a hand-over, so most frames skip the walk.
  if (const Vec2 at = Dice->world_position(); at != particles_at_) {  // also the first frame (nothing placed yet)
    particlesfor6->set_world_position(at);
    particles_at_ = at;
  }

  const bool yellow = yellow_to_play();
  if (dice_.timeLeft == mode_.turn_s) {  // the first frame of a turn
    move_timer_to_current_frame();
    if (mode_.computer_red && !yellow)
      temp_red_timer_for_run = engine().random().range(mode_.computer_roll_from_s, mode_.computer_roll_to_s);
  }
  dice_.timeLeft -= static_cast<float>(engine().clock().delta_s());
  TimerImage->image()->fill_amount = dice_.timeLeft / mode_.turn_s;

  if (mode_.computer_red && !yellow && dice_.timeLeft < temp_red_timer_for_run) {
    MatchToken* highlighted = mode_.computer_taps_token ? HighlightedToken(engine(), *this) : nullptr;
    if (highlighted) {
      highlighted->PinClick();
    } else if (shown(*RedPointer)) {
      OnMouseDownRed();
    }
  }

  if (dice_.timeLeft < 0) {
    // A side that has not rolled in time has its die rolled for it.
    if (yellow && shown(*YellowPointer)) {
      OnMouseDown();
    } else if (!yellow && !mode_.computer_red && shown(*RedPointer)) {
      OnMouseDown();
    }
  }
}

std::int64_t TurnController::idle_frames(double game_dt_s, std::int64_t max) const {
  if (mode_.pause_without_connection) {
    const bool online = ctx_.online();
    if (ConnectionLosePanel->active_self() == online || engine().clock().time_scale() != (online ? 1.0f : 0.0f) ||
        paused_time_ == online)
      return 0;
  }
  if (Dice->world_position() != particles_at_) return 0;
  if (dice_.timeLeft == mode_.turn_s) return 0;  // the turn's first frame draws the computer's time
  // What update would do once the timer passes its marks; a roll request
  // while the die cannot be rolled returns at once.
  const bool yellow = yellow_to_play();
  bool computer_acts = false;
  if (mode_.computer_red && !yellow) {
    const MatchToken* highlighted = mode_.computer_taps_token ? HighlightedToken(engine(), *this) : nullptr;
    if (highlighted) {
      computer_acts = highlighted->highlight()->active_self();
    } else {
      computer_acts = shown(*RedPointer) && dice_.DiceClick;
    }
  }
  const bool expiry_acts =
      dice_.DiceClick && ((yellow && shown(*YellowPointer)) || (!yellow && !mode_.computer_red && shown(*RedPointer)));
  if (!computer_acts && !expiry_acts) return max;
  const float dt = static_cast<float>(game_dt_s);
  float left = dice_.timeLeft;
  for (std::int64_t n = 0; n < max; ++n) {
    left -= dt;
    if ((computer_acts && left < temp_red_timer_for_run) || (expiry_acts && left < 0)) return n;
    if (dt == 0) return max;  // a stopped clock: the timer stays where it is
  }
  return max;
}

void TurnController::catch_up(std::int64_t frames, double game_dt_s) {
  const float dt = static_cast<float>(game_dt_s);
  for (std::int64_t i = 0; i < frames; ++i) {
    if (mode_.timer_warning_s > 0) ColourTimer();
    dice_.timeLeft -= dt;
  }
  if (frames > 0) TimerImage->image()->fill_amount = dice_.timeLeft / mode_.turn_s;
}

// --- rolling ------------------------------------------------------------------------------

void TurnController::OnMouseDown() {
  if (mode_.computer_red && !yellow_to_play()) return;  // the computer's turn is its own
  if (!dice_.DiceClick) return;
  PlaySfx(ctx_, Sfx::DiceRoll);
  start_roll();
}

void TurnController::OnMouseDownRed() {
  if (!dice_.DiceClick) return;
  DiceRoll->enabled = true;
  PlaySfx(ctx_, Sfx::DiceRoll);
  start_roll();
}

void TurnController::start_roll() { engine().start_routine(node(), RollDice()); }

Routine TurnController::RollDice() {
  dice_.timeLeft = -1;  // the timer shows empty and cannot fire
  dice_.DiceClick = false;
  DiceRoll->enabled = true;
  co_await wait(TimeKind::Real, kRoll_s);

  DiceRoll->enabled = false;
  Dice->set_rotation(0);
  Dice->set_scale(kDieRestScale);
  const int value = dice_.specificvalue == 0 ? engine().random().range(1, 7) : dice_.specificvalue;
  // The person's own drawn rolls feed the dice page (the computer's red never does).
  if (dice_.specificvalue == 0 && !(mode_.computer_red && CurrentPlayer != "YELLOW")) RecordOwnRoll(ctx_, value);
  dice_.DiceCurrentValue = value;
  ++stats_.rolls;
  if (value >= 0 && static_cast<std::size_t>(value) < Array.size())
    spriteRenderer->image()->path = Array[static_cast<std::size_t>(value)];
  play_particles(*particlesfor6);
  if (value <= 6) {
    dice_.timeLeft = mode_.turn_s;
    Pointer();
    PinBlinkerOn();
  }
}

void TurnController::SpecificDice(int dicevalue) {
  if (dicevalue < 0 || dicevalue > 6) {
    ctx_.log().warn("forced roll " + std::to_string(dicevalue) + " ignored: use 1..6, or 0 to switch it off");
    return;
  }
  dice_.specificvalue = dicevalue;
}

// --- highlight, pointers, automatic move ------------------------------------------------

void TurnController::Pointer() { (yellow_to_play() ? YellowPointer : RedPointer)->set_active(true); }

void TurnController::PinBlinkerOn() {
  current_token()->CheckPin();
  engine().invoke(node(), "AutoPinClicked", kAutoMove_s, [this] { AutoPinClicked(); });
}

void TurnController::AutoPinClicked() { ClickHighlightedToken(engine(), *this); }

void TurnController::PinBlinkerOff() { HideHighlights(*YellowPin, *RedPin); }

// --- hand-over ------------------------------------------------------------------------------

void TurnController::StartPinsColorChange() { engine().start_routine(node(), PinsColorChange()); }

Routine TurnController::PinsColorChange() {
  co_await wait(TimeKind::Real, mode_.handover_wait_s);
  const bool to_red = yellow_to_play();
  dice_.timeLeft = mode_.turn_s;
  dice_.DiceClick = true;
  set_side(to_red ? Side::Red : Side::Yellow);
  (to_red ? RedPin : YellowPin)->node().set_as_last_sibling();
  YellowPointer->set_active(!to_red);
  RedPointer->set_active(to_red);
  Dice->set_world_position((to_red ? RedDice : YelloDice)->world_position());
  if (mode_.blocker_panel && DontClickPanel) DontClickPanel->set_active(to_red);  // a scene may have no blocker
  PlaySfx(ctx_, Sfx::TurnChange);
  // A screen whose red frame to pulse is not Redplayer gives RedBase.
  pulse(to_red ? (RedBase ? *RedBase : *Redplayer) : *Yellowplayer, 0.2);
  pulse(*TimerImage, 0.2);
}

// --- end of match, panels, leaving --------------------------------------------------------

void TurnController::WinningandLosePanelChecking() {
  match_over_ = true;
  ctx_.log_event(mode_.final_event);
  NoteMatchFinished(ctx_);
  if (YellowPin->PinFinalvalue == 100) {
    YellowWinPanel->set_active(true);
    particleWin->set_active(true);
    YellowPointer->set_active(false);
    RedPointer->set_active(false);
    engine().invoke(node(), "WinParticleOff", kWinParticles_s, [this] { WinParticleOff(); });
    if (mode_.pays_bet_prize) WinGame();
    for (const SeasonCounter& c : mode_.yellow_win_counters) BumpSeasonCounter(ctx_.prefs(), c);
  }
  if (RedPin->PinFinalvalue == 100) RedWinPanel->set_active(true);
  // The prize and the match's counts are kept at once, not at the next focus loss.
  if (mode_.counts_player_stats) ctx_.data_manager().RecordChanged();
}

void TurnController::WinGame() {
  PlayerData& d = ctx_.data_manager().playerData;
  d.winGames = SaturatingAdd(d.winGames, 1);
  const auto bet = FindBetLevel(ctx_.prefs().get_int(keys::kBet, 0));
  if (bet) AddCoins(d, bet->prize);
  // The panel says what was won, as the realtime match's does.
  if (WinPrizeText) {
    WinPrizeText->set_active(bet.has_value());
    if (bet) ui::SetText(WinPrizeText, "You won " + std::to_string(bet->prize) + " coins!");
  }
}

void TurnController::WinParticleOff() { particleWin->set_active(false); }

void TurnController::PausePanelActive() {
  PlaySfx(ctx_, Sfx::Click);
  PausePanel->set_active(true);
  // The match stands still under the panel: the turn timer, the roll, the
  // moves and the computer's turn, of game and real time alike.
  engine().pause_scene(node().scene());
}

void TurnController::PausePanelDeActive() {
  PlaySfx(ctx_, Sfx::Click);
  PausePanel->set_active(false);
  engine().resume_scene(node().scene());
}

void TurnController::BackKeyPressed() {
  if (LeavePanel && LeavePanel->active_self()) {
    OnClickNoLeave();
  } else if (PausePanel->active_self()) {
    PausePanelDeActive();
  } else if (!match_over_) {
    PausePanelActive();
  }
}

std::int32_t TurnController::StakeAtRisk() const {
  if (!mode_.pays_bet_prize || match_over_) return 0;
  const auto bet = FindBetLevel(ctx_.prefs().get_int(keys::kBet, 0));
  return bet ? bet->charge : 0;
}

void TurnController::HomeScene() {
  PlaySfx(ctx_, Sfx::Click);
  const std::int32_t stake = StakeAtRisk();
  if (stake > 0 && LeavePanel) {
    ui::SetText(LeaveWarning, "Your bet of " + std::to_string(stake) + " coins is lost.");
    LeavePanel->set_active(true);
    LeavePanel->set_as_last_sibling();
    // The match waits for the answer, as under the pause panel.
    leave_paused_ = !PausePanel->active_self();
    if (leave_paused_) engine().pause_scene(node().scene());
    return;
  }
  OnClickLeave();
}

void TurnController::OnClickLeave() {
  if (LeavePanel && LeavePanel->active_self()) PlaySfx(ctx_, Sfx::Click);
  // What the match changed so far (its start, ladders, gems) is kept with the stake.
  if (mode_.counts_player_stats) ctx_.data_manager().RecordChanged();
  OpenThroughLoading(ctx_, scene::kMenu);
}

void TurnController::OnClickNoLeave() {
  PlaySfx(ctx_, Sfx::Click);
  LeavePanel->set_active(false);
  if (leave_paused_) engine().resume_scene(node().scene());
  leave_paused_ = false;
}

}  // namespace qv
