/*
 * Builds and drives one pop-up that shows what was won. The builder returns pointers to the nodes,
 * and the show and close functions work on those alone, so the caller keeps the struct for as long
 * as the page lives. Showing moves the picture from its waiting height into view and starts the
 * particles; closing sends it back for the next show.
 */
#include "economy/reward_popup.h"

#include "common/context.h"
#include "common/resources.h"
#include "common/ui_kit.h"
#include "common/audio_manager.h"
#include "engine/engine.h"
#include "engine/tween.h"

namespace qv {

namespace pal = ui::palette;

RewardPopup BuildRewardPopup(Node& parent, std::string picture_name, std::function<void()> on_close) {
  RewardPopup p;
  // Short enough that its ribbon stays clear of the ribbon of the page it pops up over.
  Node& panel = *ui::PopUp(parent, "RewardPanel", "REWARD!", {860, 1040}, {0, -20}).screen;
  p.RewardPanel = &panel;
  Node& glow = ui::Picture(panel, "Glow", res::kSpark, {0, kRewardShownY}, {700, 700});
  glow.image()->color = Color::hex(0xffe08a, 0.8f);
  // Starts at the waiting height, so the first show already has a distance to travel.
  Node& picture = ui::Picture(panel, std::move(picture_name), res::kCoin, {0, kRewardHiddenY}, {360, 360});
  p.rewardImg = &picture;
  p.Amount = &ui::FitToBox(ui::Label(
      picture,
      {.name = "RewardAmount", .pos = {0, -235}, .size = 84, .color = pal::kGold, .bold = true, .rect = {700, 110}}));
  Node& particle = panel.add_child("Particle");
  particle.set_size({10, 10});
  ui::Effect(particle, {.style = ParticleStyle::Confetti,
                        .picture = std::string(res::kConfetti),
                        .color = Color::white(),
                        .count = 60,
                        .duration_s = 2.0f,
                        .radius = 700,
                        .loop = true});
  particle.set_active(false);
  p.Particle = &particle;
  ui::TextButton(panel, {.name = "CloseRewardPanel",
                         .caption = "COLLECT",
                         .pos = {0, -430},
                         .size = {460, 140},
                         .tint = pal::kGreen,
                         .on_click = std::move(on_close),
                         .look = ui::LightCaption(60)});
  panel.set_active(false);
  return p;
}

void PlayCelebration(Context& ctx, Node* particle) {
  if (!particle) return;
  particle->set_active(true);
  Engine& engine = ctx.engine;
  // Drops the hide left over from an earlier celebration. With shows at 0 s and 3 s, the first
  // timer would otherwise end the second effect at 4 s, after one second; now it ends at 7 s.
  engine.cancel_invoke(*particle, "ParticleOff");
  engine.invoke(*particle, "ParticleOff", 4.0, [particle] { particle->set_active(false); });
}

std::string WonAmount(long long amount) { return "+" + std::to_string(amount); }

void ShowRewardPopup(Context& ctx, const RewardPopup& popup, std::string_view picture, std::string_view amount) {
  PlaySfx(ctx, Sfx::Reward);
  // Above everything of the scene: the page's content and the menu's bars.
  ui::ShowOnTop(popup.RewardPanel);
  ui::SetText(popup.Amount, amount);
  if (popup.rewardImg) {
    if (popup.rewardImg->image()) popup.rewardImg->image()->path = std::string(picture);
    // A tween from an earlier show or close may still be moving the picture, and two would fight
    // over its height.
    ctx.engine.tweens().kill(*popup.rewardImg);
    ctx.engine.tweens().to(*popup.rewardImg, TweenProperty::LocalY, kRewardShownY, 0.5).ease(Ease::OutBack);
  }
  PlayCelebration(ctx, popup.Particle);
}

void CloseRewardPopup(Context& ctx, const RewardPopup& popup) {
  PlaySfx(ctx, Sfx::Click);
  ui::SetActive(popup.RewardPanel, false);
  if (popup.rewardImg) {
    ctx.engine.tweens().kill(*popup.rewardImg);
    // The tiny duration makes this a jump in practice, through the same tween path as the show, so
    // the kill in ShowRewardPopup covers it too.
    ctx.engine.tweens().to(*popup.rewardImg, TweenProperty::LocalY, kRewardHiddenY, 0.0005);
  }
}

}  // namespace qv
