#include "economy/reward_popup.h"

#include "common/context.h"
#include "common/resources.h"
#include "common/ui_kit.h"
#include "common/audio_manager.h"

namespace qv {

namespace pal = ui::palette;

RewardPopup BuildRewardPopup(Node& parent, std::string picture_name, std::function<void()> on_close) {
  RewardPopup p;
  Node& panel = ui::Screen(parent, "RewardPanel", Color::hex(0x000000, 0.75f));
  p.RewardPanel = &panel;
  Node& glow = ui::Picture(panel, "Glow", res::kSpark, {0, kRewardShownY}, {700, 700});
  glow.image()->color = Color::hex(0xffe08a, 0.8f);
  ui::TextBox(panel, "RewardTitle", "REWARD!", {0, 560}, {900, 140}, 96, pal::kGold, true);
  Node& picture = ui::Picture(panel, std::move(picture_name), res::kCoin, {0, kRewardHiddenY}, {360, 360});
  p.rewardImg = &picture;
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
  ui::TextButton(panel, "CloseRewardPanel", "COLLECT", {0, -420}, {460, 150}, pal::kGreen, std::move(on_close),
                 ui::LightCaption(60));
  panel.set_active(false);
  return p;
}

void PlayCelebration(Context& ctx, Node* particle) {
  if (!particle) return;
  particle->set_active(true);
  Engine& engine = ctx.engine;
  engine.cancel_invoke(*particle, "ParticleOff");
  engine.invoke(*particle, "ParticleOff", 4.0, [particle] { particle->set_active(false); });
}

void ShowRewardPopup(Context& ctx, const RewardPopup& popup, std::string_view picture) {
  PlaySfx(ctx, Sfx::Reward);
  if (popup.RewardPanel) {
    popup.RewardPanel->set_active(true);
    // Above everything of the page, including what the host added after it.
    popup.RewardPanel->set_as_last_sibling();
    if (Node* content = popup.RewardPanel->parent()) content->set_as_last_sibling();
  }
  if (popup.rewardImg) {
    if (popup.rewardImg->image()) popup.rewardImg->image()->path = std::string(picture);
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
    ctx.engine.tweens().to(*popup.rewardImg, TweenProperty::LocalY, kRewardHiddenY, 0.0005);
  }
}

}  // namespace qv
