// GDPR_Manager: asks the consent service for the player's privacy consent
// status a second after its object starts, loads the consent form when one is
// available, and shows it while consent is "required". After each closing it
// loads a fresh form, which is shown again if consent is still required. It
// changes nothing in the game; every failure is an error line in the log.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/routine.h"
#include "platform/consent.h"

namespace qv {

class Context;
class Node;

class GDPR_Manager : public Component {
 public:
  explicit GDPR_Manager(Context& ctx) : ctx_(ctx) {}
  ~GDPR_Manager() override { *alive_ = false; }

  void start() override;

  void OnConsentInfoUpdated(const std::optional<std::string>& error);
  void LoadConsentForm();
  void OnLoadConsentForm(ConsentFormLoad load);
  void OnShowForm(const std::optional<std::string>& error);

  std::unique_ptr<ConsentForm> _consentForm;  ///< the last form loaded

 private:
  /// After 1 s of game time, the consent information update.
  Routine UpdateConsentInfo();

  Context& ctx_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  ///< answers after destruction are dropped
};

/// The request the manager sends: not under the age of consent; debug geography
/// the European Economic Area, with the configured test device.
ConsentRequestParameters ConsentRequest(Context& ctx);

/// Makes the long-lived "GDPR_Manager" node under `parent` (moved into the persistent
/// scene), so the consent flow runs once a run. A later call finds it and makes nothing.
void CreateGDPRManager(Context& ctx, Node& parent);

}  // namespace qv
