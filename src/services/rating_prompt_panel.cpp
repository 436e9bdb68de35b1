#include "services/rating_prompt_panel.h"

#include <memory>
#include <string>
#include <utility>

#include "common/audio_manager.h"
#include "common/context.h"
#include "common/resources.h"
#include "common/ui_kit.h"
#include "engine/engine.h"
#include "engine/component.h"
#include "engine/node.h"
#include "engine/scene_manager.h"
#include "services/dialog_answer.h"

namespace qv {

namespace pal = ui::palette;

namespace {

/// Takes the prompt away, unanswered, once another scene is on screen than the
/// one it was shown over. It lies over everything and outlives scenes: left
/// over a match it would take the taps meant for the board.
class ClosesWithItsScene final : public Component {
 public:
  ClosesWithItsScene(int scene, std::function<void()> withdraw) : scene_(scene), withdraw_(std::move(withdraw)) {}
  void update() override {
    if (engine().scenes().active_number() != scene_ && withdraw_) std::exchange(withdraw_, nullptr)();
  }
  // A scene changes only by a load, which ends the jump over idle frames.
  std::int64_t idle_frames(double, std::int64_t max) const override {
    return engine().scenes().active_number() == scene_ ? max : 0;
  }

 private:
  int scene_;
  std::function<void()> withdraw_;
};

}  // namespace

Node& ShowRatingPrompt(Context& ctx, std::function<void(int stars)> on_answer) {
  Node& root = ctx.engine.scenes().persistent().root();
  Node& screen = ui::Screen(root, "RatingPromptPanel");
  // A consent form still waiting for its answer stays on top: consent is asked first.
  if (Node* form = root.find_child("ConsentFormPanel")) form->set_as_last_sibling();
  const std::function<void(int, bool)> answer_or_withdraw = AnswerOrWithdrawOnce(ctx, screen, std::move(on_answer));
  const std::function<void(int)> answer = [answer_or_withdraw](int stars) { answer_or_withdraw(stars, true); };
  screen.add_component<ClosesWithItsScene>(ctx.engine.scenes().active_number(),
                                           [answer_or_withdraw] { answer_or_withdraw(kRatingPromptWithdrawn, false); });
  Node& card = ui::Panel(screen, "RatingPromptCard", {0, 0}, {920, 820}, Color::hex(0x2a2450));
  ui::Banner(card, "RatingPromptTitle", "Enjoying Quorvane?", {0, 360}, 880);
  ui::TextBox(card, {.name = "RatingPromptText",
                     .text = "Tap a star to rate the game.",
                     .pos = {0, 170},
                     .size = 46,
                     .rect = {820, 140}});
  for (int stars = 1; stars <= 5; ++stars) {
    ui::RoundButton(card, {.name = "OnClickRateStar" + std::to_string(stars),
                           .icon = res::kIconStar,
                           .pos = {static_cast<float>(stars - 3) * 160.0f, 0},
                           .side = 140,
                           .tint = pal::kCardLight,
                           .on_click = [answer, stars] { answer(stars); }});
  }
  ui::TextButton(card, {.name = "OnClickRateLater",
                        .caption = "Not now",
                        .pos = {0, -270},
                        .size = {360, 130},
                        .tint = pal::kGrey,
                        .on_click = [answer] { answer(0); }});
  return screen;
}

}  // namespace qv
