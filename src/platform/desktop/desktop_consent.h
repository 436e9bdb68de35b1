// The desktop's consent service: an in-window consent form, shown while no
// answer is stored, whose answer is kept in the preference store.
//
// The desktop counts as a region where consent is required (unless the
// request's debug geography says otherwise), so the status is "required" until
// the player has answered the form once, on the first run; after that it is
// "obtained", whatever the answer. The answer (key `kConsentAnswerKey`:
// "consented" or "declined") is kept for whoever needs it; the game's analytics
// stay on this machine either way. Answers go through the MainThreadQueue.
#pragma once

#include <memory>
#include <string_view>

#include "platform/consent.h"
#include "platform/desktop/in_window_prompt.h"
#include "platform/log.h"
#include "platform/main_thread_queue.h"
#include "platform/preferences.h"

namespace qv {

/// The preference key of the player's consent answer.
inline constexpr std::string_view kConsentAnswerKey = "ConsentAnswer";
inline constexpr std::string_view kConsented = "consented";
inline constexpr std::string_view kDeclined = "declined";

class DesktopConsent final : public Consent {
 public:
  /// Every reference must outlive the service and the forms it hands out.
  DesktopConsent(Preferences& prefs, Log& log, MainThreadQueue& queue, ConsentFormPresenter present);
  ~DesktopConsent() override;

  void update_consent_info(const ConsentRequestParameters& parameters,
                           std::function<void(std::optional<std::string> error)> on_done) override;
  bool is_form_available() const override { return updated_; }
  ConsentStatus status() const override { return status_; }
  void load_form(std::function<void(ConsentFormLoad)> on_done) override;

 private:
  class Form;
  /// What the forms reach after the service is gone: nothing (alive false).
  struct Shared {
    DesktopConsent* service = nullptr;
  };
  void store_answer(bool consented);

  Preferences& prefs_;
  Log& log_;
  MainThreadQueue& queue_;
  ConsentFormPresenter present_;
  bool updated_ = false;
  bool region_requires_ = true;
  ConsentStatus status_ = ConsentStatus::Unknown;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace qv
