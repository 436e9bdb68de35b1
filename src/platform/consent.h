// The user-consent service (the privacy consent form required in some regions).
//
// The game updates the consent information at start, loads the form when one is
// available, shows it while consent is required, and reloads it after each close.
// Answers are posted to the MainThreadQueue the implementation was given; an error
// is a text for the log, never shown to the player.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

/// The service's status values (the numbers are the service's own).
enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };

/// Pretend to be in a region, for testing the form.
enum class DebugGeography { Disabled = 0, Eea = 1, NotEea = 2 };

struct ConsentDebugSettings {
  DebugGeography geography = DebugGeography::Disabled;
  std::vector<std::string> test_device_hashed_ids;  ///< devices that get debug behaviour
};

struct ConsentRequestParameters {
  bool tag_for_under_age_of_consent = false;
  ConsentDebugSettings debug;
};

/// A loaded consent form, owned by the caller; showable once.
class ConsentForm {
 public:
  virtual ~ConsentForm() = default;
  /// Shows the form; `on_closed` gets an error text when it could not be shown.
  virtual void show(std::function<void(std::optional<std::string> error)> on_closed) = 0;
};

/// The answer to a form load: a form, or an error text.
struct ConsentFormLoad {
  std::unique_ptr<ConsentForm> form;
  std::string error;  ///< set when `form` is null
};

class Consent {
 public:
  virtual ~Consent() = default;
  /// Refreshes the consent information; `on_done` gets an error text on failure.
  virtual void update_consent_info(const ConsentRequestParameters& parameters,
                                   std::function<void(std::optional<std::string> error)> on_done) = 0;
  /// Known after a successful update.
  virtual bool is_form_available() const = 0;
  virtual ConsentStatus status() const = 0;
  virtual void load_form(std::function<void(ConsentFormLoad)> on_done) = 0;
};

}  // namespace qv
