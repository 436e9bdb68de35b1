/*
 * Decides which match calls are accepted and where they are sent, by looking them up in the
 * catalogue kMatchMessages. TargetOf turns an entry's target into a room target for sending; on
 * arrival AcceptRemoteCall checks name, arguments and target in that order and logs the first rule
 * broken. Argument values and the state of the match are not looked at here, so a receiving object
 * has to check those itself.
 */
#include "net/match_messages.h"

#include <string>
#include <variant>

#include "platform/log.h"

namespace qv {

namespace {
std::string_view arg_name(MessageArg arg) {
  switch (arg) {
    case MessageArg::None:
      return "no argument";
    case MessageArg::Int:
      return "one integer";
    case MessageArg::Text:
      return "one text";
  }
  return "?";
}

std::string_view target_rule(MessageTarget target) {
  switch (target) {
    case MessageTarget::All:
      return "it goes to all";
    case MessageTarget::Others:
      return "it goes to the other device only, and it came from this one";
    case MessageTarget::MasterClient:
      return "it goes to the master client only, and this device is not the master client";
    case MessageTarget::MasterIfYellowElseOthers:
      return "it goes to the master client or to the other device, and this device sent it without being the master";
  }
  return "?";
}
}  // namespace

// Count and type must both fit, so after this check a handler can read its one argument without
// testing for it.
bool ArgsFit(const MatchMessage& message, const RpcArgs& args) {
  switch (message.arg) {
    case MessageArg::None:
      return args.empty();
    case MessageArg::Int:
      return args.size() == 1 && std::holds_alternative<std::int32_t>(args[0]);
    case MessageArg::Text:
      return args.size() == 1 && std::holds_alternative<std::string>(args[0]);
  }
  return false;
}

// Works from the arrival alone, without knowing the side the call was sent for.
// MasterIfYellowElseOthers therefore accepts either route and refuses just one case: a device that
// is not the master client receiving its own call.
bool TargetReaches(MessageTarget target, CallArrival arrival) {
  switch (target) {
    case MessageTarget::All:
      return true;
    case MessageTarget::Others:
      return !arrival.from_here;
    case MessageTarget::MasterClient:
      return arrival.at_master_client;
    case MessageTarget::MasterIfYellowElseOthers:
      // Yellow: the master client, from either device; red: the device that did not send it.
      return arrival.at_master_client || !arrival.from_here;
  }
  return false;
}

std::optional<NetObject> NetObjectOf(std::string_view object_id) {
  if (object_id == net_object::kDice) return NetObject::Dice;
  // Both tokens map to one kind, so a single catalogue entry serves yellow and red alike.
  if (object_id == net_object::kYellowPin || object_id == net_object::kRedPin) return NetObject::Token;
  if (object_id == net_object::kTextChat) return NetObject::TextChat;
  if (object_id == net_object::kEmojiChat) return NetObject::EmojiChat;
  if (object_id == net_object::kRoomLog) return NetObject::RoomLog;
  return std::nullopt;
}

// Null covers an unknown object as well as a known one without that method; the same method name
// under another kind of object does not match.
const MatchMessage* FindMatchMessage(std::string_view object_id, std::string_view method) {
  const std::optional<NetObject> object = NetObjectOf(object_id);
  if (!object) return nullptr;
  for (const MatchMessage& m : kMatchMessages)
    if (m.object == *object && m.method == method) return &m;
  return nullptr;
}

// `yellow_side` affects only MasterIfYellowElseOthers; the other targets ignore it.
RoomTarget TargetOf(const MatchMessage& message, bool yellow_side) {
  switch (message.target) {
    case MessageTarget::All:
      return RoomTarget::All;
    case MessageTarget::Others:
      return RoomTarget::Others;
    case MessageTarget::MasterClient:
      return RoomTarget::MasterClient;
    case MessageTarget::MasterIfYellowElseOthers:
      return yellow_side ? RoomTarget::MasterClient : RoomTarget::Others;
  }
  return RoomTarget::All;
}

bool AcceptRemoteCall(const RemoteCall& call, CallArrival arrival, Log& log) {
  const std::string what = "match message " + call.method + " to \"" + call.object_id + "\"";
  const MatchMessage* message = FindMatchMessage(call.object_id, call.method);
  if (!message) {
    log.warn("dropped " + what + ": not in the catalogue for that object (check both devices run one version)");
    return false;
  }
  if (!ArgsFit(*message, call.args)) {
    const std::size_t expected = message->arg == MessageArg::None ? 0 : 1;
    // A right count here means the type was wrong: an Int message given one text reports "an
    // argument of another type", given two integers "2 argument(s)".
    const std::string got = call.args.size() == expected ? "an argument of another type"
                                                         : std::to_string(call.args.size()) + " argument(s)";
    log.warn("dropped " + what + ": it takes " + std::string(arg_name(message->arg)) + ", got " + got);
    return false;
  }
  if (!TargetReaches(message->target, arrival)) {
    log.warn("dropped " + what + ": " + std::string(target_rule(message->target)));
    return false;
  }
  return true;
}

}  // namespace qv
