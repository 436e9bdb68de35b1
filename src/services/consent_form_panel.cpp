/*
 * Builds the consent pop-up under the persistent scene's root and wires both buttons to one
 * answer.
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
  // on_answer is moved away here, so it must not be used below; each button keeps its own copy of
  // the wrapper.
  const std::function<void(bool)> answer = AnswerOnce(ctx, screen, std::move(on_answer));
  Node& card = ui::Panel(screen, "ConsentFormCard", {0, 0}, {920, 1060}, Color::hex(0x2a2450));
  ui::Banner(card, "ConsentFormTitle", "Your privacy", {0, 480}, 760);
  ui::TextBox(card, "ConsentFormText", std::string(kConsentFormText), {0, 150}, {800, 500}, 44);
  ui::TextButton(card, "OnClickConsentAgree", "Consent", {0, -250}, {560, 130}, pal::kGold, [answer] { answer(true); });
  ui::TextButton(card, "OnClickConsentDecline", "Do not consent", {0, -410}, {560, 130}, pal::kGrey,
                 [answer] { answer(false); });
  // Returns before any tap; the reference should not be kept past the answer, which closes the
  // form.
  return screen;
}

}  // namespace qv
