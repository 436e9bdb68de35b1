/*
 * Turns the stored consent answer into a status, hands out single-use forms and writes back what
 * the player picks. update_consent_info has to run first, since load_form reports an error until
 * then. Showing a form gives the presenter a callback that runs store_answer and then queues the
 * caller's own callback. Forms reach the service through a shared block, which the service's
 * destructor clears.
 */
#include "platform/desktop/desktop_consent.h"

#include <string>
#include <utility>

namespace qv {

/// One loaded form: showable once.
class DesktopConsent::Form final : public ConsentForm {
 public:
  explicit Form(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

  void show(std::function<void(std::optional<std::string> error)> on_closed) override {
    DesktopConsent* service = shared_->service;
    if (!service) return;  // the service is gone with its App: no one is left to answer
    // The raw service pointer is usable here because each call to this lambda comes after a check
    // that shared_->service is not null.
    auto answer = [service, on_closed = std::move(on_closed)](std::optional<std::string> error) mutable {
      if (!on_closed) return;
      service->queue_.post([cb = std::move(on_closed), error = std::move(error)] { cb(error); });
      // A moved-from std::function is left in an unspecified state, so it is cleared by hand; a
      // second answer then posts nothing.
      on_closed = nullptr;
    };
    if (shown_) {
      answer("this consent form was shown already; load a new one");
      return;
    }
    shown_ = true;
    if (!service->present_) {
      answer("this run has no window to show the consent form in");
      return;
    }
    service->log_.info("consent: form shown");
    service->present_([shared = shared_, answer = std::move(answer)](bool consented) mutable {
      if (!shared->service) return;
      shared->service->store_answer(consented);
      answer(std::nullopt);
    });
  }

 private:
  std::shared_ptr<Shared> shared_;
  bool shown_ = false;
};

DesktopConsent::DesktopConsent(Preferences& prefs, Log& log, MainThreadQueue& queue, ConsentFormPresenter present)
    : prefs_(prefs), log_(log), queue_(queue), present_(std::move(present)) {
  shared_->service = this;
}

DesktopConsent::~DesktopConsent() { shared_->service = nullptr; }

void DesktopConsent::update_consent_info(const ConsentRequestParameters& parameters,
                                         std::function<void(std::optional<std::string> error)> on_done) {
  // Without a debug geography the desktop counts as a region that asks for consent.
  region_requires_ = parameters.debug.geography != DebugGeography::NotEea;
  const std::string answer = prefs_.get_string(kConsentAnswerKey);
  if (!answer.empty() && answer != kConsented && answer != kDeclined) {
    // Unreadable: asked again rather than guessed.
    log_.warn("consent: the stored answer \"" + LogExcerpt(answer) +
              "\" is not one the form gives; the form is shown again");
  }
  const bool answered = answer == kConsented || answer == kDeclined;
  // The region is tested first: under NotEea a stored "declined" still gives NotRequired, while
  // elsewhere it gives Obtained and an unreadable value gives Required.
  status_ =
      !region_requires_ ? ConsentStatus::NotRequired : (answered ? ConsentStatus::Obtained : ConsentStatus::Required);
  updated_ = true;
  if (on_done) queue_.post([cb = std::move(on_done)] { cb(std::nullopt); });
}

void DesktopConsent::load_form(std::function<void(ConsentFormLoad)> on_done) {
  if (!on_done) return;
  if (!updated_) {
    queue_.post([cb = std::move(on_done)] {
      cb(ConsentFormLoad{nullptr, "the consent information was not updated before loading the form"});
    });
    return;
  }
  // Captures shared_ rather than this, so a callback run after the service is destroyed still gets
  // a form, whose show then returns without answering.
  queue_.post([cb = std::move(on_done), shared = shared_] { cb(ConsentFormLoad{std::make_unique<Form>(shared), {}}); });
}

void DesktopConsent::store_answer(bool consented) {
  prefs_.set_string(kConsentAnswerKey, consented ? kConsented : kDeclined);
  // Under NotEea the status stays NotRequired, though the answer is stored for later updates.
  if (region_requires_) status_ = ConsentStatus::Obtained;
  log_.info(std::string("consent: answer stored (") + (consented ? "consented" : "declined") + ")");
}

}  // namespace qv
