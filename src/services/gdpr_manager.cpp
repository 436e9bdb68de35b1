/*
 * Runs the privacy consent flow as a chain of answers from the consent service: update the
 * information, load a form, show it, then load again. Each step starts the next from its callback,
 * and an error, an unavailable form or a status other than required ends the chain. The callbacks
 * share a liveness flag with the manager, and the loaded form stays in a member while it is on
 * show.
 */
#include "services/gdpr_manager.h"

#include "common/context.h"
#include "engine/engine.h"
#include "engine/node.h"

namespace qv {

ConsentRequestParameters ConsentRequest(Context& ctx) {
  ConsentRequestParameters parameters;
  parameters.tag_for_under_age_of_consent = false;
  parameters.debug.geography = DebugGeography::Eea;
  parameters.debug.test_device_hashed_ids = {
      ctx.config.get_string("consent.test_device_hashed_id", "quorvane-desktop-test-device")};
  return parameters;
}

void GDPR_Manager::start() { engine().start_routine(node(), UpdateConsentInfo()); }

Routine GDPR_Manager::UpdateConsentInfo() {
  co_await wait(TimeKind::Game, 1.0);
  Consent* consent = ctx_.services.consent;
  if (!consent) {
    ctx_.log().error("consent: no consent service in this run");
    co_return;
  }
  // The callback holds its own copy of the flag pointer, so it can still read the flag after the
  // manager is destroyed and return before touching `this`.
  consent->update_consent_info(ConsentRequest(ctx_), [this, alive = alive_](std::optional<std::string> error) {
    if (*alive) OnConsentInfoUpdated(error);
  });
}

void GDPR_Manager::OnConsentInfoUpdated(const std::optional<std::string>& error) {
  if (error) {
    ctx_.log().error("consent: could not update the consent information: " + *error);
    return;
  }
  if (ctx_.services.consent->is_form_available()) LoadConsentForm();
}

void GDPR_Manager::LoadConsentForm() {
  ctx_.services.consent->load_form([this, alive = alive_](ConsentFormLoad load) {
    if (*alive) OnLoadConsentForm(std::move(load));
  });
}

void GDPR_Manager::OnLoadConsentForm(ConsentFormLoad load) {
  if (!load.form) {
    ctx_.log().error("consent: could not load the consent form: " + load.error);
    return;
  }
  // Storing the new form releases the one before it. It is kept even when the status is not
  // required, but then it is not shown, which is what ends the cycle of closing and reloading.
  _consentForm = std::move(load.form);
  if (ctx_.services.consent->status() == ConsentStatus::Required) {
    _consentForm->show([this, alive = alive_](std::optional<std::string> error) {
      if (*alive) OnShowForm(error);
    });
  }
}

void GDPR_Manager::OnShowForm(const std::optional<std::string>& error) {
  if (error) {
    ctx_.log().error("consent: could not show the consent form: " + *error);
    return;
  }
  LoadConsentForm();  // a fresh form, shown again while consent is still required
}

void CreateGDPRManager(Context& ctx, Node& parent) {
  if (ctx.engine.scenes().persistent().root().find("GDPR_Manager")) return;
  Node& holder = parent.add_child("GDPR_Manager");
  holder.set_size({0, 0});
  // Moved before it starts, so its routine belongs to the persistent scene.
  ctx.engine.dont_destroy_on_load(holder);
  holder.add_component<GDPR_Manager>(ctx);
}

}  // namespace qv
