/*
 * Runs one spin from button press to payout and keeps the panel's labels in step with the player
 * record. SpinWheel takes the spin, draws the segment and stores the prize before anything moves,
 * so the animation only shows a result already fixed. RunWheel then queues the turning steps,
 * PointerHandling brings the pointer to rest during the landing, and PayPrize pays and hands the
 * buttons back through SetUIAfterSpin. UpdateRemainingSpins chooses the multiplier, so it has to
 * run between a change of the spin count and the next press. BuildSpinWheelPanel wires the nodes
 * while the panel is inactive, because on_enable checks them once.
 */
#include "economy/spin_wheel_manager.h"

#include <cstdint>

#include "common/context.h"
#include "engine/assert.h"
#include "common/resources.h"
#include "economy/date_text.h"
#include "common/ui_kit.h"
#include "economy/payout.h"
#include "engine/engine.h"
#include "engine/tween.h"
#include "record/data_manager.h"
#include "record/local_clock.h"
#include "common/pref_keys.h"
#include "services/ads_manager.h"
#include "common/audio_manager.h"

namespace qv {

namespace pal = ui::palette;

// With the x1 chances 39, 11, 15, 8, 10, 5, 9, 3 the sums are 39, 50, 65, 73, 83, 88, 97, 100. A
// table has to end at 100, or the last segment's share changes.
std::array<int, 8> CumulativeTable(const std::array<int, 8>& probabilities) {
  std::array<int, 8> out{};
  int sum = 0;
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = sum += probabilities[i];
  return out;
}

// At x1 a draw of 50 gives segment 2 (sum 50) and 51 gives segment 3 (sum 65), so each segment
// wins on exactly as many draws as its percentage.
int SegmentFor(const std::array<int, 8>& cumulative, int r) {
  for (std::size_t i = 0; i < cumulative.size(); ++i)
    if (cumulative[i] >= r) return static_cast<int>(i) + 1;
  return static_cast<int>(cumulative.size());  // unreachable with tables ending at 100
}

// A segment outside 1..8 yields an empty prize, the same as segment 8. Segment 4 gives one spin at
// multiplier 1 and two at 2.
WheelPrize WheelPrizeOf(int segment, int multiplier) {
  if (segment < 1 || segment > static_cast<int>(kWheelPrizes.size())) return {};
  const WheelPrize& p = kWheelPrizes[static_cast<std::size_t>(segment - 1)];
  const int factor = multiplier == 1 ? 1 : 2;  // the doubled spin doubles every amount
  return {p.gems * factor, p.coins * factor, p.spins * factor};
}

void SpinWheelManager::awake() {
  ctx_.spin_wheel = this;
  // The object's address makes the tween id unique among live wheels, so restarting or pausing by
  // id does not touch another wheel's pulse.
  uid = "SpinPulse-" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
}

// The subscriptions last until on_destroy, not until the panel closes, so the labels also follow
// the record while the pop-up is hidden. subscribed_ prevents a second set of handlers and tells
// on_destroy whether the tokens are valid.
void SpinWheelManager::start() {
  DataManager* data = &ctx_.data_manager();
  if (!data || subscribed_) return;
  spin_time_token_ = data->OnSpinTimeUpdated.subscribe([this] { UpdateSpinTimer(); });
  spins_added_token_ = data->OnSpinsAdded.subscribe([this] { UpdateRemainingSpins(); });
  reset_token_ = data->OnResetSpinTimer.subscribe([this] { ResetSpinTimer(); });
  subscribed_ = true;
}

bool SpinWheelManager::references_set() const {
  // The panel's builder sets them, the menu adds the close button; the wheel
  // then uses them unchecked. A layout may leave out the wheel picture, and
  // then its pointer too (the prize is paid all the same).
  return all_held(
      {QV_ASSERT(!wheel == !indicator, "the wheel and its pointer, both or neither"),
       QV_ASSERT(spinTimeText && spinTimeText->text()), QV_ASSERT(remainingSpinsText && remainingSpinsText->text()),
       QV_ASSERT(spinButton && spinButton->button()), QV_ASSERT(spinButtonText), QV_ASSERT(spinButtonAdHolder),
       QV_ASSERT(x2Text), QV_ASSERT(backButton && backButton->button(), "the pop-up's close button")});
}

void SpinWheelManager::on_enable() {
  if (!references_checked_) {
    references_checked_ = true;
    // The pop-up's close button is the menu's, added after this content: the
    // wheel finds it at its first opening rather than being handed it.
    if (!backButton && node().parent()) backButton = node().parent()->find_child("OnClickSpinWheelPanelClose");
    if (!references_set()) {
      // A panel built without its parts: logged above; no one reaches this wheel, the rest of the game goes on.
      if (ctx_.spin_wheel == this) ctx_.spin_wheel = nullptr;
      node().set_active(false);
      return;
    }
  }
  // The timer is reset before UpdateSpinTimer so that a newly started countdown is what the label
  // shows.
  ResetSpinTimer();
  UpdateRemainingSpins();
  UpdateSpinTimer();
}

void SpinWheelManager::on_destroy() {
  if (subscribed_) {
    ctx_.data_manager().OnSpinTimeUpdated.unsubscribe(spin_time_token_);
    ctx_.data_manager().OnSpinsAdded.unsubscribe(spins_added_token_);
    ctx_.data_manager().OnResetSpinTimer.unsubscribe(reset_token_);
  }
  subscribed_ = false;
  // Cleared only if it still points here, since another wheel may have registered itself in awake
  // meanwhile. A late ad answer then finds null and is dropped.
  if (ctx_.spin_wheel == this) ctx_.spin_wheel = nullptr;
}

// Does nothing while the start time is stored or the panel is hidden; in the hidden case on_enable
// makes up for it at the next opening. Storing the time makes repeated calls harmless: the
// countdown restarts only once the key is gone.
void SpinWheelManager::ResetSpinTimer() {
  DataManager* data = &ctx_.data_manager();
  if (!data || !node().active_in_hierarchy() || ctx_.prefs().has_key(keys::kSpinTimer)) return;
  data->spinTimer = 21600;
  ctx_.prefs().set_string(keys::kSpinTimer, NowRoundTrip(ctx_));
  data->StartSpinTime();
}

void SpinWheelManager::UpdateSpinTimer() {
  spinTimeText->text()->text = FormatClockSeconds(ctx_.data_manager().spinTimer);
}

void SpinWheelManager::UpdateRemainingSpins() {
  const PlayerData* d = Record(ctx_);
  const int n = d ? d->spinsAvailable : 0;
  remainingSpinsText->text()->text = std::to_string(n) + " SPIN LEFT";
  remainingSpinsText->set_active(n > 0);
  spinButtonText->set_active(n != 0);
  spinButtonAdHolder->set_active(n == 0);
  // The next spin is doubled when it must come from an ad, or when it is the single spin left
  // after asking for one. With two spins left it is a normal spin even if adWatched is set.
  if (n == 0 || (n == 1 && adWatched)) {
    multiplier = 2;
    x2Text->set_active(true);
  } else {
    multiplier = 1;
    x2Text->set_active(false);
  }
  if (n != 0)
    RestartPulse();
  else if (sequenceCreated)
    StopPulse();
}

// The endless pulse is created once and afterwards restarted by id; it is built anew only if its
// handle is no longer active.
void SpinWheelManager::RestartPulse() {
  if (!sequenceCreated || !sequence.is_active()) {
    spinButton->set_scale(1.0f);
    sequence = ctx_.engine.tweens().to(*spinButton, TweenProperty::Scale, 1.1f, 0.5);
    sequence.loops(-1, LoopType::Yoyo).id(uid);
    sequenceCreated = true;
    return;
  }
  ctx_.engine.tweens().restart_id(uid);
}

void SpinWheelManager::StopPulse() {
  if (!sequenceCreated) return;
  // Without this a button paused in mid-pulse would stay enlarged.
  spinButton->set_scale(1.0f);
  ctx_.engine.tweens().pause_id(uid);
}

// Locks spinning and closing together. SpinWheel does not test `spinning` itself, so the disabled
// button is what keeps a second spin from starting; every path that locks has to end in
// SetUIAfterSpin.
void SpinWheelManager::SetButtonsUsable(bool usable) {
  for (Node* b : {spinButton, backButton}) b->button()->interactable = usable;
}

void SpinWheelManager::SpinWheel() {
  PlayerData* d = Record(ctx_);
  const int n = d ? d->spinsAvailable : 0;
  if (n <= 0) {
    adWatched = true;
    SetButtonsUsable(false);
    PlaySfx(ctx_, Sfx::Click);
    // The answer goes to the wheel that is live when it comes, or nowhere.
    Context& ctx = ctx_;
    ctx_.ads_manager().LoadRewardedAd(AdType::FreeSpin, [&ctx](bool rewarded) {
      SpinWheelManager* live = ctx.spin_wheel;
      if (!live) return;
      if (rewarded)
        live->FreeSpinGiven();
      else
        live->SetUIAfterSpin();
    });
    return;
  }
  adWatched = false;
  StopPulse();
  SetButtonsUsable(false);
  PaySpins(ctx_, -1);
  spinning = true;

  // Must precede the draw: the wheel still stands on the old segment, and the way back to rest is
  // computed from it.
  preGift = gift;
  if (!setCf) {
    cf = CumulativeTable(kWheelProbabilities);
    reward2XCf = CumulativeTable(kWheelProbabilities2X);
    setCf = true;
  }
  const int r = ctx_.engine.random().range(1, 101);  // 1..100 inclusive
  gift = SegmentFor(multiplier == 1 ? cf : reward2XCf, r);
  ctx_.log().debug("Gift is " + std::to_string(gift));

  const WheelPrize prize = WheelPrizeOf(gift, multiplier);
  gems = prize.gems;
  coins = prize.coins;
  spins = prize.spins;

  PlaySfx(ctx_, Sfx::WheelSpin);
  if (!firstTime) {
    firstTime = true;
    RunWheel(0);
  } else {
    // The last landing took 2 * preGift - 1 steps, so this many more complete a full turn of 16.
    // After segment 3: 5 steps taken, 11 to go.
    RunWheel(17 - 2 * preGift);
  }
  if (indicator) {  // a layout without the wheel has no pointer either
    indicatorTween.kill();
    // Swings back and forth without end until PointerHandling kills it.
    indicatorTween = ctx_.engine.tweens().to(*indicator, TweenProperty::Rotation, rotationIndicator, 0.2);
    indicatorTween.ease(Ease::Linear).loops(-1, LoopType::Yoyo);
  }
}

// Queues the whole turn as relative steps, 16 to a circle. A first spin landing on segment 3 takes
// 48 fast steps (1.2 s), 16 slower ones (0.8 s) and 5 landing steps (0.55 s), 69 in all.
void SpinWheelManager::RunWheel(int return_steps) {
  lastSpinSteps = 0;
  // An odd count stops in the middle of a 45-degree segment: segment 3 gives 5 steps, 112.5
  // degrees, halfway between 90 and 135.
  const int landing = 2 * gift - 1;
  if (!wheel) {
    // No wheel in this layout: the prize is still paid after the same wait.
    PointerHandling(gift);
    ctx_.engine.invoke(node(), "PayPrize", 0.5, [this] { PayPrize(); });
    return;
  }
  wheelSequence.kill();
  wheelSequence = ctx_.engine.tweens().sequence(*wheel);
  auto step = [this](double duration_s) {
    wheelSequence.append(*wheel, TweenProperty::Rotation, rotation, duration_s).relative().ease(Ease::Linear);
    ++lastSpinSteps;
  };
  for (int i = 0; i < return_steps; ++i) step(time);
  for (int i = 0; i < 16 * noOfRotations - 16; ++i) step(time);
  for (int i = 0; i < 16; ++i) step(0.05);
  const int g = gift;
  // Placed before the landing steps because PointerHandling counts its wait from the landing's
  // start.
  wheelSequence.append_callback([this, g] { PointerHandling(g); });
  for (int i = 0; i < landing; ++i) step(i + 1 < landing ? 0.1 : 0.15);
  wheelSequence.append_callback([this] { ctx_.engine.invoke(node(), "PayPrize", 0.5, [this] { PayPrize(); }); });
}

void SpinWheelManager::PointerHandling(int landing_gift) {
  // The wait covers all landing steps but the last. For segment 3 it is 0.4 s, four steps of 0.1
  // s, so the pointer's 0.15 s return runs alongside the final 0.15 s step.
  ctx_.engine.invoke(node(), "PointerBack", (2 * landing_gift - 2) * 0.1, [this] {
    indicatorTween.kill();
    auto mute = [this] { ctx_.audio_manager().MuteSfx(Sfx::Reward); };
    if (!indicator) {  // no wheel in this layout, so no pointer to bring back
      mute();
      return;
    }
    indicatorTween = ctx_.engine.tweens().to(*indicator, TweenProperty::Rotation, 0.0f, 0.15);
    indicatorTween.ease(Ease::Linear).on_complete(mute);
  });
}

// Each table row holds at most one kind of prize, so at most one pop-up opens. Segment 8 opens
// none but still has to reach the end, where the buttons are released.
void SpinWheelManager::PayPrize() {
  if (gems > 0) {
    ShowRewardPopup(ctx_, popup, res::kGem, WonAmount(gems));
    PayGems(ctx_, gems);
  }
  if (coins > 0) {
    ShowRewardPopup(ctx_, popup, res::kCoin, WonAmount(coins));
    PayCoins(ctx_, coins);
  }
  if (spins > 0) {
    ShowRewardPopup(ctx_, popup, res::kSpin, WonAmount(spins));
    PaySpins(ctx_, spins);
  }
  RefreshMenuCoins(ctx_);
  RefreshMenuGems(ctx_);
  spinning = false;
  SetUIAfterSpin();
}

// The spin is paid before the refresh, which then sees a count of one with adWatched set and
// offers it as x2.
void SpinWheelManager::FreeSpinGiven() {
  PaySpins(ctx_, 1);
  SetUIAfterSpin();
}

void SpinWheelManager::SetUIAfterSpin() {
  UpdateRemainingSpins();
  SetButtonsUsable(true);
}

void SpinWheelManager::CloseRewardPanel() { CloseRewardPopup(ctx_, popup); }

void BuildSpinWheelPanel(Context& ctx, Node& page) {
  // The content sits in its own node, off until wired (see the daily reward).
  Node& parent = page.add_child("SpinWheelManager");
  parent.set_size({1080, 1920});
  parent.set_active(false);
  Node& card = parent;
  Node& wheel = ui::Picture(card, "wheel", res::kWheel, {0, 230}, {620, 620});
  Node& pointer = ui::Picture(card, "indicator", res::kWheelPointer, {0, 540}, {110, 130});
  ui::TextBox(card, {.name = "NextSpinCaption",
                     .text = "Next free spin in",
                     .pos = {0, -125},
                     .size = 38,
                     .color = pal::kGrey,
                     .rect = {600, 60}});
  Node& timer = ui::TextBox(card, {.name = "spinTimeText",
                                   .text = "00:00:00",
                                   .pos = {0, -185},
                                   .size = 56,
                                   .color = pal::kText,
                                   .bold = true,
                                   .rect = {600, 80}});
  Node& left = ui::TextBox(card, {.name = "remainingSpinsText",
                                  .text = "0 SPIN LEFT",
                                  .pos = {0, -280},
                                  .size = 50,
                                  .color = pal::kGold,
                                  .bold = true,
                                  .rect = {600, 70}});

  Node& spin = card.add_child("spinButton");
  spin.set_local_position({0, -440});
  spin.set_size({520, 160});
  Image& spin_img = spin.add_image(std::string(res::kButton));
  spin_img.color = pal::kGreen;
  spin_img.slice_border_px = 48;
  spin.add_button();
  Node& spin_text = ui::TextBox(spin, {.name = "spinButtonText",
                                       .text = "SPIN",
                                       .pos = {0, 0},
                                       .size = 72,
                                       .color = pal::kText,
                                       .bold = true,
                                       .rect = {500, 140}});
  Node& ad_holder = spin.add_child("spinButtonAdHolder");
  ui::Picture(ad_holder, "AdIcon", res::kIconAd, {-170, 0}, {100, 100});
  ui::TextBox(ad_holder, {.name = "AdCaption",
                          .text = "FREE SPIN",
                          .pos = {50, 0},
                          .size = 56,
                          .color = pal::kText,
                          .bold = true,
                          .rect = {360, 120}});
  // This caption and the x2 mark stay hidden until UpdateRemainingSpins first decides which to
  // show.
  ad_holder.set_active(false);
  Node& x2 = ui::TextBox(spin, {.name = "x2Text",
                                .text = "x2",
                                .pos = {230, 70},
                                .size = 60,
                                .color = pal::kGold,
                                .bold = true,
                                .rect = {120, 80}});
  x2.set_active(false);

  // Added while the node is inactive, so awake runs now but on_enable waits until the pointers
  // below are set.
  SpinWheelManager& m = parent.add_component<SpinWheelManager>(ctx);
  spin.button()->on_click = [&m] { m.SpinWheel(); };
  m.wheel = &wheel;
  m.indicator = &pointer;
  m.spinTimeText = &timer;
  m.remainingSpinsText = &left;
  m.spinButton = &spin;
  m.spinButtonText = &spin_text;
  m.spinButtonAdHolder = &ad_holder;
  m.x2Text = &x2;
  m.popup = BuildRewardPopup(parent, "Rewardimage", [&m] { m.CloseRewardPanel(); });
  // Has to stay last: if the page is active, this triggers on_enable and its one-time check of the
  // references.
  parent.set_active(true);
}

}  // namespace qv
