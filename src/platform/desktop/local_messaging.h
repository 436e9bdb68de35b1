// The desktop's push-messaging stand-in: a platform that is always available,
// hands out a registration token, and delivers the messages left for the game
// in an inbox file of the data folder.
//
// The token is made fresh for each run (32 random bytes as hex) and stays in
// memory; nothing of it is written to the log or to disk. The inbox holds one
// JSON object a line, {"from": "<sender>", "data": {"key": "text", ...}}; it
// is read when the game subscribes, and the messages it delivered leave the
// file. A line that is not such an object is logged with its number and kept
// in the file, so nothing is lost; a sender inside the process (a test, a
// local tool) can call `deliver`. Everything reaches the game through the
// MainThreadQueue.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/log.h"
#include "platform/main_thread_queue.h"
#include "platform/messaging.h"

namespace qv {

/// The inbox file's name inside the data folder.
inline constexpr std::string_view kMessagingInboxFileName = "push_inbox.jsonl";

class LocalMessaging final : public Messaging {
 public:
  /// `inbox`: the file read at subscription (may be absent; empty: no inbox). References must outlive the service.
  LocalMessaging(std::filesystem::path inbox, Log& log, MainThreadQueue& queue);
  ~LocalMessaging() override;

  void check_and_fix_dependencies(std::function<void(DependencyCheck)> on_done) override;
  void subscribe(MessagingHandlers handlers) override;

  /// Delivers a message as if it had arrived from the network (after subscription; dropped before).
  void deliver(PushMessage message);
  /// This run's registration token, for a test to check that it is never logged.
  const std::string& token() const { return token_; }

 private:
  void read_inbox();

  std::filesystem::path inbox_;
  Log& log_;
  MainThreadQueue& queue_;
  std::string token_;
  std::shared_ptr<MessagingHandlers> handlers_;  ///< shared with posted deliveries; empty before subscription
};

}  // namespace qv
