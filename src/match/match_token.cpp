#include "match/match_token.h"

#include <algorithm>
#include <cstring>

#include "common/board.h"
#include "common/context.h"
#include "economy/season_counter.h"
#include "economy/wallet.h"
#include "engine/assert.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/tween.h"
#include "match/turn_controller.h"
#include "record/data_manager.h"
#include "common/audio_manager.h"

namespace qv {

namespace {
// Sound effects of the token (the index table of the audio manager).
constexpr std::int64_t kBiteBuzz_ms = 50;

constexpr double kStepWait_s = 0.15;    // real time per square walked
constexpr float kStepScale = 0.8f;      // the token dips while it steps
constexpr float kWalkSnap = 50000;      // walk interpolation per second: a jump at any frame rate
constexpr float kGlidePerSecond = 7;    // ladder glide: fraction of the rest per second
constexpr double kClimbDuration_s = 2;  // "PinMoved" after a climb (game time)
constexpr double kComboDelay_s = 0.5;   // "ShowComboVfx" after a climb (game time)
constexpr float kSharedScale = 0.6f;
constexpr float kGemPulseScale = 1.3f;  // the gem icon's pulse when a climb gives a gem
constexpr double kGemPulseHalf_s = 0.5;
}  // namespace

MatchToken::MatchToken(Context& ctx, const MatchMode& mode) : ctx_(ctx), mode_(mode), dice_(dice_values(ctx, mode)) {
  PinFinalvalue = 1;
  PinCurrentNumber = mode.pin_start_current;
}

bool MatchToken::is_yellow() const { return node().tag() == "YellowPin"; }

Node* MatchToken::highlight() const { return node().child_count() > 0 ? &node().child(0) : nullptr; }

bool MatchToken::references_set() const {
  return all_held(
      {QV_ASSERT(Path), QV_ASSERT(comboVfx), QV_ASSERT(comboVfxImage && comboVfxImage->image()),
       QV_ASSERT(biteParticle), QV_ASSERT(highlight(), "a token's first child is its highlight"),
       // Only the single-device tokens have a turn controller; the realtime one talks to its die.
       QV_ASSERT(Dice || mode_.id == MatchModeId::Realtime, "a single-device token has its turn controller")});
}

void MatchToken::start() {
  // In the game a token built without them (a failed check) stays off rather than failing at its first move.
  if (!references_set()) node().set_active(false);
}

Node* MatchToken::waypoint(int n) const {
  if (!Path || n < 0 || static_cast<std::size_t>(n) >= Path->child_count()) return nullptr;
  return &Path->child(static_cast<std::size_t>(n));
}

void MatchToken::update() {
  if (MovedOn && endMarker) {
    const float dt = static_cast<float>(engine().clock().delta_s());
    move_towards(*endMarker, std::min(1.0f, kGlidePerSecond * dt));
  }
}

std::int64_t MatchToken::idle_frames(double game_dt_s, std::int64_t max) const {
  if (!MovedOn || !endMarker) return max;
  // The markers seat a climbing token on the ladder's top at once; from then
  // on the glide's step leaves it where it is, bit for bit.
  const float dt = static_cast<float>(game_dt_s);
  const Vec2 here = node().local_position();
  const Vec2 next = lerp(here, local_target(*endMarker), std::min(1.0f, kGlidePerSecond * dt));
  return std::memcmp(&here, &next, sizeof here) == 0 ? max : 0;
}

bool MatchToken::seat_is_local(const Node& w) const {
  const Node* path = w.parent();
  return path && path->parent() == node().parent() && path->local_position() == Vec2{} && path->scale() == Vec2{1, 1} &&
         path->rotation() == 0;
}

Vec2 MatchToken::local_target(const Node& w) const {
  // The usual layout: the path lies untransformed beside the tokens on the
  // board, so a waypoint's local position is already in the token's space.
  // The markers re-seat a token on every contact event, so this is hot.
  if (seat_is_local(w)) return w.local_position();
  const Vec2 world = w.world_position();
  const Node* parent = node().parent();
  if (!parent) return world;
  const Vec2 saved = node().local_position();
  Node& self = node();
  self.set_world_position(world);
  const Vec2 local = self.local_position();
  self.set_local_position(saved);
  return local;
}

void MatchToken::move_towards(Node& target, float fraction) {
  node().set_local_position(lerp(node().local_position(), local_target(target), fraction));
}

// --- move permission and tap ----------------------------------------------------------

bool MatchToken::CheckPin() {
  if (dice_.DiceCurrentValue + PinFinalvalue <= board::kSquares) {
    highlight()->set_active(true);
    return true;
  }
  // The exact-finish rule: a roll past 100 is lost and the turn passes.
  ++Dice->stats().lost_rolls;
  Dice->StartPinsColorChange();
  return false;
}

void MatchToken::PinClick() {
  if (!highlight()->active_self()) return;
  Dice->PinBlinkerOff();
  PinisMoving = true;
  PlaySfx(ctx_, Sfx::TokenStep);
  PinFinalvalue += dice_.DiceCurrentValue;
  engine().start_routine(node(), Walk());
  Dice->PinBlinkerOff();
}

// --- walk and landing -------------------------------------------------------------------

Routine MatchToken::Walk() {
  while (PinFinalvalue <= board::kSquares && PinCurrentNumber < PinFinalvalue) {
    PlaySfx(ctx_, Sfx::TokenStep);
    ++PinCurrentNumber;
    if (Node* w = waypoint(PinCurrentNumber)) {
      const float dt = static_cast<float>(engine().clock().delta_s());
      move_towards(*w, std::min(1.0f, kWalkSnap * dt));
    }
    node().set_scale(kStepScale);
    co_await wait(TimeKind::Real, kStepWait_s);
    // Back from the dip to the resting size: full, or the shared-square size
    // if a marker shrank the token meanwhile (it shares the square it reached).
    node().set_scale(AlreadySmall ? kSharedScale : 1.0f);
  }
  if (PinCurrentNumber == PinFinalvalue && PinisMoving) {
    PinisMoving = false;
    ResolveLanding();
  }
}

void MatchToken::ResolveLanding() {
  if (auto ladder = board::ladder_at(PinFinalvalue)) {
    ClimbLadder(ladder->to);
  } else if (auto snake = board::snake_at(PinFinalvalue)) {
    BiteSnake(snake->to);
  } else if (PinFinalvalue == board::kSquares) {
    ReachedLastSquare();
  } else {
    HandOver();
  }
}

void MatchToken::ReachedLastSquare() {
  if (mode_.end_check_before_game_over_sfx) {
    Dice->WinningandLosePanelChecking();
    PlaySfx(ctx_, Sfx::GameOver);
  } else {
    PlaySfx(ctx_, Sfx::GameOver);
    Dice->WinningandLosePanelChecking();
  }
}

void MatchToken::HandOver() {
  Dice->PinBlinkerOff();
  Dice->StartPinsColorChange();
}

void MatchToken::ClimbStarted(int /*foot*/) {}

bool MatchToken::ComboGivesGem() const { return mode_.ladder_gem_for_yellow && is_yellow(); }

Node* MatchToken::GemLabel() const { return Dice->Gemtext; }

void MatchToken::ClimbLadder(int top) {
  const int foot = PinFinalvalue;
  PlaySfx(ctx_, Sfx::Ladder);
  if (Dice) ++Dice->stats().ladders;  // the realtime token has no turn controller to count in
  PinFinalvalue = top;
  // Who climbed is decided at the climb's start (below, once ClimbStarted has
  // run): the banner ends about 2.2 s later, and under slow or uneven frames
  // each link of its tween chain ends a frame late, which can carry that moment
  // past the hand-over (2 s + its wait) into the other side's turn.
  startMarker = &node();
  endMarker = waypoint(top);
  MovedOn = true;
  const double hold_s = foot == mode_.long_climb_foot ? mode_.long_climb_hold_s : kClimbDuration_s;
  engine().invoke(node(), "PinMoved", hold_s, [this] { PinMoved(); });
  PinCurrentNumber = top;
  CountStat(&PlayerData::stairsUp);
  for (const SeasonCounter& c : mode_.ladder_counters) BumpSeasonCounter(ctx_.prefs(), c);
  ClimbStarted(foot);
  climb_gives_gem_ = ComboGivesGem();
  engine().invoke(node(), "ShowComboVfx", kComboDelay_s, [this] { ShowComboVfx(); });
}

void MatchToken::BiteSnake(int tail) {
  PlaySfx(ctx_, Sfx::SnakeBite);
  if (ctx_.services.vibrator) ctx_.services.vibrator->vibrate(kBiteBuzz_ms);
  if (Dice) ++Dice->stats().snakes;  // the realtime token has no turn controller to count in
  biteParticle->set_world_position(node().world_position());
  engine().tweens().to(node(), TweenProperty::Scale, 0.0f, 0.3).on_complete([this, tail] {
    CountStat(&PlayerData::snakeBites);  // counted once the token has shrunk to nothing
    biteParticle->set_active(true);      // its effect plays on activation
    // Only the square number changes; the markers re-seat the token on the tail.
    PinFinalvalue = tail;
    PinCurrentNumber = tail;
    engine().tweens().to(node(), TweenProperty::Scale, 1.0f, 0.5).on_complete([this] { PinMoved(); });
  });
}

void MatchToken::CountStat(std::int32_t PlayerData::*field) {
  if (!mode_.counts_player_stats) return;
  PlayerData& d = ctx_.data_manager().playerData;
  d.*field = SaturatingAdd(d.*field, 1);
}

void MatchToken::PinMoved() {
  MovedOn = false;
  if (mode_.hide_bite_particle_after_jump) biteParticle->set_active(false);
  HandOver();
}

// --- combo banner -------------------------------------------------------------------------

void MatchToken::UpdateComboVfx() {
  const int n = static_cast<int>(comboVfxSprites.size());
  if (n == 0) return;
  int index = engine().random().range(0, n);
  while (n > 1 && index == selectedEffect) index = engine().random().range(0, n);
  selectedEffect = index;
  comboVfxImage->image()->path = comboVfxSprites[static_cast<std::size_t>(index)];
}

void MatchToken::ShowComboVfx() {
  UpdateComboVfx();
  Node& banner = *comboVfx;
  Node& picture = *comboVfxImage;
  const bool gem = climb_gives_gem_;  // this banner's climb, whatever happens before it ends
  banner.set_active(true);
  PlaySfx(ctx_, Sfx::Combo);
  Tweens& tw = engine().tweens();
  // The banner is only looked at: its tweens may be passed over between their callbacks.
  tw.to(banner, TweenProperty::LocalY, 355, 0.5).ease(Ease::InOutSine).visual();
  tw.to(banner, TweenProperty::Scale, 1.4f, 0.5)
      .ease(Ease::InOutSine)
      .visual()
      .on_complete([this, gem, &banner, &picture] {
        Tweens& t = banner.engine().tweens();
        t.to(banner, TweenProperty::Scale, 1.0f, 0.3)
            .ease(Ease::InOutSine)
            .visual()
            .on_complete([this, gem, &banner, &picture] {
              Tweens& t2 = banner.engine().tweens();
              t2.to(banner, TweenProperty::LocalY, 195, 0.3)
                  .delay(0.3)
                  .ease(Ease::InOutSine)
                  .visual()
                  .on_complete([this, gem, &banner, &picture] {
                    Tweens& t3 = banner.engine().tweens();
                    t3.to(banner, TweenProperty::LocalY, 565, 0.3).ease(Ease::InOutSine).visual();
                    t3.to(picture, TweenProperty::Opacity, 0.0f, 0.3)
                        .ease(Ease::InOutSine)
                        .visual()
                        .on_complete([this, gem, &banner, &picture] {
                          picture.set_active(false);
                          Tweens& t4 = banner.engine().tweens();
                          t4.to(banner, TweenProperty::LocalY, -515, 0.005);
                          t4.to(picture, TweenProperty::Opacity, 1.0f, 0.005);
                          t4.to(banner, TweenProperty::Scale, 0.5f, 0.005);
                          ComboEnded(gem);
                        });
                  });
            });
      });
}

void MatchToken::ComboEnded(bool gem) {
  if (gem) PulseAndAddGem();
}

void MatchToken::PulseAndAddGem() {
  auto give_gem = [this] {
    PlayerData& d = ctx_.data_manager().playerData;
    AddGems(d, 1);
    GemLabel()->text()->text = std::to_string(d.gems);
  };
  if (!_1Gemimage) {  // only the bet match's screen has the gem icon to pulse
    give_gem();
    return;
  }
  engine()
      .tweens()
      .sequence(*_1Gemimage)
      .append(*_1Gemimage, TweenProperty::Scale, kGemPulseScale, kGemPulseHalf_s)
      .append(*_1Gemimage, TweenProperty::Scale, 1.0f, kGemPulseHalf_s)
      .visual()
      .on_complete(give_gem);
}

// --- shared squares -------------------------------------------------------------------------

bool MatchToken::seated() const {
  // Still where the last BigInSize left it: nothing of the token, the
  // waypoint or the path moved since.
  const Node* w = waypoint(PinCurrentNumber);
  if (!w) return !AlreadySmall && node().scale() == Vec2{1, 1};
  return !AlreadySmall && seat_.square == PinCurrentNumber && seat_.token == node().local_version() &&
         seat_.waypoint == w->local_version() && seat_.path == w->parent()->local_version();
}

void MatchToken::BigInSize() {
  Node* w = waypoint(PinCurrentNumber);
  // The markers report a resting token fifty times a second: one still seated needs nothing.
  if (w && seated()) return;
  AlreadySmall = false;
  if (w) node().set_local_position(local_target(*w));
  node().set_scale(1.0f);
  if (w && seat_is_local(*w)) {
    seat_ = {PinCurrentNumber, node().local_version(), w->local_version(), w->parent()->local_version()};
  } else {
    seat_ = {};
  }
}

void MatchToken::SmallInSize(float x, float y, float /*z*/) {
  if (AlreadySmall) return;
  node().set_scale(kSharedScale);
  node().set_local_position(node().local_position() + Vec2{x, y});
  AlreadySmall = true;
}

}  // namespace qv
