/*
 * Stands in for a push service by posting a token, and messages read from an inbox file, to the
 * main thread queue. Subscribing stores the handlers, posts the token and then reads the inbox, so
 * the token callback is queued ahead of the messages found there. Posted token and message tasks
 * share ownership of the handler set with the service, so they can still run after it is gone.
 */
#include "platform/desktop/local_messaging.h"

#include <fstream>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace qv {

namespace {

// Eight 32-bit words, split into four bytes each from the lowest up, give 32 bytes and 64 hex
// digits; the byte 0x3f becomes "3f".
std::string fresh_token() {
  std::random_device device;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  token.reserve(64);
  for (int i = 0; i < 8; ++i) {
    const std::uint32_t word = device();
    for (int b = 0; b < 4; ++b) {
      const unsigned byte = (word >> (8 * b)) & 0xffu;
      token += kHex[byte >> 4];
      token += kHex[byte & 0xfu];
    }
  }
  return token;
}

/// A message from one inbox line, or nullopt (with `why`) when the line is not one.
std::optional<PushMessage> parse_message(const std::string& line, std::string& why) {
  // With exceptions turned off, a parse error comes back as a discarded value, so a bad line is
  // reported and not thrown.
  const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    why = "not a JSON object";
    return std::nullopt;
  }
  const auto from = j.find("from");
  if (from == j.end() || !from->is_string() || from->get<std::string>().empty()) {
    why = "no \"from\" text";
    return std::nullopt;
  }
  PushMessage m;
  m.from = from->get<std::string>();
  // A missing "data" is accepted and leaves the map empty; a present one must hold text values
  // only, and one wrong value refuses the whole line.
  if (const auto data = j.find("data"); data != j.end()) {
    if (!data->is_object()) {
      why = "\"data\" is not an object";
      return std::nullopt;
    }
    for (const auto& [key, value] : data->items()) {
      if (!value.is_string()) {
        why = "\"data\" value of \"" + key + "\" is not text";
        return std::nullopt;
      }
      m.data.emplace(key, value.get<std::string>());
    }
  }
  return m;
}

}  // namespace

LocalMessaging::LocalMessaging(std::filesystem::path inbox, Log& log, MainThreadQueue& queue)
    : inbox_(std::move(inbox)), log_(log), queue_(queue), token_(fresh_token()) {}

// The shared set itself is emptied, since dropping this pointer would not disarm the queued token
// and message tasks: each holds its own reference.
LocalMessaging::~LocalMessaging() {
  // Deliveries still in the queue find no handlers.
  if (handlers_) *handlers_ = {};
}

void LocalMessaging::check_and_fix_dependencies(std::function<void(DependencyCheck)> on_done) {
  if (on_done)
    queue_.post([cb = std::move(on_done)] {
      cb(DependencyCheck{.failed = false, .error = {}, .status = DependencyStatus::Available});
    });
}

void LocalMessaging::subscribe(MessagingHandlers handlers) {
  // One set of handlers, replaced in place: what is still queued reaches the latest subscriber.
  if (handlers_)
    *handlers_ = std::move(handlers);
  else
    handlers_ = std::make_shared<MessagingHandlers>(std::move(handlers));
  queue_.post([h = handlers_, token = token_] {
    if (h->on_token_received) h->on_token_received(token);
  });
  read_inbox();
}

void LocalMessaging::deliver(PushMessage message) {
  if (!handlers_) {
    log_.warn("push messaging: a message from " + message.from + " arrived before anyone subscribed; dropped");
    return;
  }
  queue_.post([h = handlers_, m = std::move(message)] {
    if (h->on_message_received) h->on_message_received(m);
  });
}

void LocalMessaging::read_inbox() {
  std::error_code ec;
  if (inbox_.empty() || !std::filesystem::exists(inbox_, ec)) return;
  std::ifstream in(inbox_);
  if (!in) {
    log_.warn("push messaging: cannot read the inbox " + inbox_.string() + "; its messages wait for the next run");
    return;
  }
  std::vector<PushMessage> messages;
  std::vector<std::string> kept;  // lines that are not messages stay for a person to mend
  std::string line;
  // Blank lines are skipped but still counted, so the number logged matches the line in the file.
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::string why;
    if (auto m = parse_message(line, why)) {
      messages.push_back(std::move(*m));
    } else {
      log_.warn("push messaging: " + inbox_.string() + " line " + std::to_string(number) + " is not a message (" + why +
                "); kept in the file");
      kept.push_back(line);
    }
  }
  in.close();
  // The file is rewritten with what was not delivered before anything is delivered,
  // so a message is never delivered twice; if that fails, nothing is delivered this run.
  const std::filesystem::path temp = inbox_.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    for (const std::string& k : kept) out << k << '\n';
    // Flushing here brings a full disk to light before the rename can replace the good inbox.
    out.flush();
    if (!out) {
      log_.warn("push messaging: cannot rewrite the inbox " + inbox_.string() + "; its messages wait for the next run");
      std::filesystem::remove(temp, ec);
      return;
    }
  }
  // The inner scope has closed the temporary by now, so the rename puts a finished file in the
  // inbox's place.
  std::filesystem::rename(temp, inbox_, ec);
  if (ec) {
    log_.warn("push messaging: cannot rewrite the inbox " + inbox_.string() + " (" + ec.message() +
              "); its messages wait for the next run");
    std::filesystem::remove(temp, ec);
    return;
  }
  for (PushMessage& m : messages) deliver(std::move(m));
}

}  // namespace qv
