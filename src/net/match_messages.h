// The wire contract of a realtime match: the networked objects both devices
// name alike, and every remote call they exchange with its argument types.
//
// A peer can send anything; `CheckMatchMessage` is the first gate a received
// call passes: a call that is not in this table for its object, or whose
// arguments are not of the listed types, is dropped here (and logged), before
// any rule of the match looks at it.
#pragma once

#include <span>
#include <string_view>

#include "platform/room_service.h"

namespace qv {

class Log;

/// Identities of the networked objects of the match scene.
namespace net_object {
inline constexpr std::string_view kDice = "Dice";
inline constexpr std::string_view kYellowPin = "YellowPin";
inline constexpr std::string_view kRedPin = "RedPin";
inline constexpr std::string_view kTextChat = "TextChat";
inline constexpr std::string_view kEmojiChat = "EmojiChat";
}  // namespace net_object

enum class ArgType { Int, Text };

/// Which objects handle a call.
enum class CallObject { Dice, Token, TextChat, EmojiChat };

/// One row of the catalogue.
struct MatchMessage {
  std::string_view method;
  CallObject object = CallObject::Dice;
  std::span<const ArgType> args;
};

/// Every call of the match, in the catalogue's order.
std::span<const MatchMessage> MatchMessages();

/// The row of `method` on `object_id`, or nullptr when that object takes no such call.
const MatchMessage* FindMatchMessage(std::string_view object_id, std::string_view method);

/// True when `call` is in the catalogue for its object with arguments of the
/// listed types (no more, no fewer); otherwise logs one line and returns false.
bool CheckMatchMessage(const RemoteCall& call, Log& log);

}  // namespace qv
