#include "services/rating_prompt_panel.h"

#include <memory>
#include <string>
#include <utility>

#include "common/audio_manager.h"
#include "common/context.h"
#include "common/resources.h"
#include "common/ui_kit.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "services/dialog_answer.h"

namespace qv {

namespace pal = ui::palette;

Node& ShowRatingPrompt(Context& ctx, std::function<void(int stars)> on_answer) {
  Node& root = ctx.engine.scenes().persistent().root();
  Node& screen = ui::Screen(root, "RatingPromptPanel");
  // A consent form still waiting for its answer stays on top: consent is asked first.
  if (Node* form = root.find_child("ConsentFormPanel")) form->set_as_last_sibling();
  const std::function<void(int)> answer = AnswerOnce(ctx, screen, std::move(on_answer));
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
