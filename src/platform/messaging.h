// The push-messaging platform: its start-up check and its two notifications.
//
// The game only logs what arrives: it checks the platform's dependencies after
// start, and when they are available subscribes to registration tokens and
// incoming messages. Answers and notifications are posted to the MainThreadQueue
// the implementation was given.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace qv {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdateRequired,
  UnavailableUpdating,
  UnavailableOther,
};

/// "Available", "UnavailableMissing", ... for log lines.
std::string_view to_string(DependencyStatus status);

/// The outcome of a dependency check.
struct DependencyCheck {
  bool failed = false;  ///< the check itself failed; `error` says why
  std::string error;
  DependencyStatus status = DependencyStatus::UnavailableOther;
};

/// An incoming push message.
struct PushMessage {
  std::string from;  ///< the sender
  std::map<std::string, std::string> data;
};

/// What the game wants to hear; either may be left empty.
struct MessagingHandlers {
  std::function<void(std::string_view token)> on_token_received;
  std::function<void(const PushMessage&)> on_message_received;
};

class Messaging {
 public:
  virtual ~Messaging() = default;
  /// Checks, and where it can fixes, what the platform needs; `on_done` gets the result.
  virtual void check_and_fix_dependencies(std::function<void(DependencyCheck)> on_done) = 0;
  /// Starts the platform (its default instance) and delivers notifications to
  /// `handlers` from now on, replacing earlier ones. Call after an Available check.
  virtual void subscribe(MessagingHandlers handlers) = 0;
};

}  // namespace qv
