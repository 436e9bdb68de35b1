/*
 * Builds the consent pop-up in the persistent scene and hands its one answer to the caller. The
 * screen is made first, because the answer made by AnswerOnce refers to it and destroys it when a
 * button is tapped. The returned reference is therefore good only until the form is answered.
 */
#include "services/consent_form_panel.h"

#include <memory>
#include <string>
#include <utility>

#include "common/audio_manager.h"
#include "common/context.h"
#include "common/ui_kit.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "services/dialog_answer.h"

namespace qv {

namespace pal = ui::palette;

Node& ShowConsentForm(Context& ctx, std::function<void(bool consented)> on_answer) {
  Node& screen = ui::Screen(ctx.engine.scenes().persistent().root(), "ConsentFormPanel");
  // Each button gets its own copy of this function, but the copies share one stored callback, so a
  // tap on either button spends both.
  const std::function<void(bool)> answer = AnswerOnce(ctx, screen, std::move(on_answer));
  Node& card = ui::Panel(screen, "ConsentFormCard", {0, 0}, {920, 1060}, Color::hex(0x2a2450));
  ui::Banner(card, "ConsentFormTitle", "Your privacy", {0, 480}, 760);
  ui::TextBox(card, {.name = "ConsentFormText",
                     .text = std::string(kConsentFormText),
                     .pos = {0, 150},
                     .size = 44,
                     .rect = {800, 500}});
  ui::TextButton(card, {.name = "OnClickConsentAgree",
                        .caption = "Consent",
                        .pos = {0, -250},
                        .size = {560, 130},
                        .tint = pal::kGold,
                        .on_click = [answer] { answer(true); }});
  ui::TextButton(card, {.name = "OnClickConsentDecline",
                        .caption = "Do not consent",
                        .pos = {0, -410},
                        .size = {560, 130},
                        .tint = pal::kGrey,
                        .on_click = [answer] { answer(false); }});
  return screen;
}

}  // namespace qv
