#include "services/messaging_manager.h"

#include <string>

#include "common/context.h"
#include "engine/engine.h"
#include "engine/node.h"

namespace qv {

namespace {
/// The sender as one log line: it comes from outside, so a line break or another
/// control character in it must not start a forged line of its own.
std::string OneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}
}  // namespace

void MessagingManager::start() { engine().start_routine(node(), StartUp()); }

Routine MessagingManager::StartUp() {
  co_await wait(TimeKind::Game, 2.0);
  Messaging* messaging = ctx_.services.messaging;
  if (!messaging) {
    ctx_.log().error("push messaging: could not initialise: no messaging service in this run");
    co_return;
  }
  messaging->check_and_fix_dependencies([this, alive = alive_](DependencyCheck check) {
    if (*alive) OnDependenciesChecked(check);
  });
}

void MessagingManager::OnDependenciesChecked(const DependencyCheck& check) {
  if (check.failed) {
    ctx_.log().error("push messaging: could not initialise: " + check.error);
    return;
  }
  if (check.status != DependencyStatus::Available) {
    ctx_.log().error("push messaging: could not resolve all dependencies: " + std::string(to_string(check.status)));
    return;
  }
  MessagingHandlers handlers;
  handlers.on_token_received = [this, alive = alive_](std::string_view token) {
    if (*alive) OnTokenReceived(token);
  };
  handlers.on_message_received = [this, alive = alive_](const PushMessage& message) {
    if (*alive) OnMessageReceived(message);
  };
  ctx_.services.messaging->subscribe(std::move(handlers));
  ctx_.log().info("push messaging: initialised");
}

void MessagingManager::OnTokenReceived(std::string_view) {
  // The token identifies this device to the push platform: it stays out of the log.
  ctx_.log().info("push messaging: received a registration token");
}

void MessagingManager::OnMessageReceived(const PushMessage& message) {
  ctx_.log().info("Received a new message from: " + OneLine(message.from));
}

void CreateMessagingManager(Context& ctx, Node& parent) {
  if (ctx.engine.scenes().persistent().root().find("MessagingManager")) return;
  Node& holder = parent.add_child("MessagingManager");
  holder.set_size({0, 0});
  // Moved before it starts, so its routine belongs to the persistent scene.
  ctx.engine.dont_destroy_on_load(holder);
  holder.add_component<MessagingManager>(ctx);
}

}  // namespace qv
