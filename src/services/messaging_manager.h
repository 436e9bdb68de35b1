// MessagingManager: starts the push-messaging and analytics platform and
// listens for registration tokens and incoming messages, writing what it hears
// to the log (never a token's value). It changes nothing in the game; every
// failure is a log line. It acts once, when its object starts: a long-lived
// object, so once a run.
#pragma once

#include <memory>
#include <string_view>

#include "engine/component.h"
#include "engine/routine.h"
#include "platform/messaging.h"

namespace qv {

class Context;
class Node;

class MessagingManager : public Component {
 public:
  explicit MessagingManager(Context& ctx) : ctx_(ctx) {}
  ~MessagingManager() override { *alive_ = false; }

  void start() override;

  void OnTokenReceived(std::string_view token);
  void OnMessageReceived(const PushMessage& message);

 private:
  /// After 2 s of game time, the dependency check.
  Routine StartUp();
  void OnDependenciesChecked(const DependencyCheck& check);

  Context& ctx_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  ///< answers after destruction are dropped
};

/// Makes the long-lived "MessagingManager" node under `parent` (moved into the persistent
/// scene), so the push-messaging start-up runs once a run. A later call finds it and makes nothing.
void CreateMessagingManager(Context& ctx, Node& parent);

}  // namespace qv
