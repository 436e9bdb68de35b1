// The match message catalogue: every remote call two devices of a realtime
// match exchange, as one table (call, networked object, argument, target),
// and the check every received call passes before anything runs it.
//
// Networked objects of the match scene, named alike on both devices:
//   "Dice"       the die (its turn controller)
//   "YellowPin"  the yellow token (the master client's side)
//   "RedPin"     the red token (the other device's side)
//   "TextChat"   the text chat
//   "EmojiChat"  the emoji chat
//   "RoomLog"    the room log (the chat's running record)
// The token calls go to "the current token": either pin takes every one of them.
//
// The catalogue decides both ends: the sender takes a call's target from it
// (RoomLink::send), and the check is the wire's guard: a call unknown for its
// object, whose arguments are not the catalogue's (count and type), or that its
// target cannot have brought to this device, is dropped with one log line,
// never run. Integers are 32-bit signed.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "platform/room_service.h"

namespace qv {

class Log;

/// Who receives a call (the design's targets).
enum class MessageTarget {
  All,
  Others,
  MasterClient,
  /// The master client when the side concerned is yellow, the others when it is red.
  MasterIfYellowElseOthers,
};

/// A networked object of the match scene, by kind.
enum class NetObject { Dice, Token, TextChat, EmojiChat, RoomLog };

/// What a call carries.
enum class MessageArg { None, Int, Text };

struct MatchMessage {
  std::string_view method;
  NetObject object;
  MessageArg arg;
  MessageTarget target;
};

namespace net_object {
inline constexpr std::string_view kDice = "Dice";
inline constexpr std::string_view kYellowPin = "YellowPin";
inline constexpr std::string_view kRedPin = "RedPin";
inline constexpr std::string_view kTextChat = "TextChat";
inline constexpr std::string_view kEmojiChat = "EmojiChat";
inline constexpr std::string_view kRoomLog = "RoomLog";
}  // namespace net_object

/// The catalogue: one row per call and object that handles it ("Chat" has two).
inline constexpr std::array<MatchMessage, 21> kMatchMessages{{
    // The die.
    {"DiceRollMethod", NetObject::Dice, MessageArg::Int, MessageTarget::All},  // roll value 1..6
    {"GetDiceValue", NetObject::Dice, MessageArg::Int, MessageTarget::All},    // roll value
    {"PinBlinkerOn", NetObject::Dice, MessageArg::None, MessageTarget::MasterIfYellowElseOthers},
    {"PinClicked", NetObject::Dice, MessageArg::None, MessageTarget::All},
    {"WinGame", NetObject::Dice, MessageArg::Int, MessageTarget::MasterClient},  // 1 yellow won, 0 red won
    {"LoseGame", NetObject::Dice, MessageArg::Int, MessageTarget::Others},       // 1 defeat, 0 victory
    // The fair dice (net/fair_dice.h), to all so that each device's replay keeps its own.
    {"FairCommit", NetObject::Dice, MessageArg::Text, MessageTarget::All},  // a chain's head, 64 hex digits
    {"FairLink", NetObject::Dice, MessageArg::Text, MessageTarget::All},    // the next link, 64 hex digits
    // The current token.
    {"PinBlinkerOnMethod", NetObject::Token, MessageArg::None, MessageTarget::All},
    {"PinColourChange", NetObject::Token, MessageArg::None, MessageTarget::All},
    {"OffBlinker", NetObject::Token, MessageArg::None, MessageTarget::All},
    {"PinChalo", NetObject::Token, MessageArg::None, MessageTarget::All},
    {"PinMove", NetObject::Token, MessageArg::None, MessageTarget::All},
    {"PinStatus", NetObject::Token, MessageArg::None, MessageTarget::All},
    {"AddGem", NetObject::Token, MessageArg::None, MessageTarget::MasterIfYellowElseOthers},  // the climbing side
    // The text chat and the room log.
    {"Chat", NetObject::TextChat, MessageArg::Text, MessageTarget::All},
    {"ShowChatForMaster", NetObject::TextChat, MessageArg::None, MessageTarget::All},
    {"ShowChatForNotMaster", NetObject::TextChat, MessageArg::None, MessageTarget::All},
    {"Chat", NetObject::RoomLog, MessageArg::Text, MessageTarget::All},
    // The emoji chat.
    {"ShowEmojiForMaster", NetObject::EmojiChat, MessageArg::Int, MessageTarget::All},     // emoji index
    {"ShowEmojiForNotMaster", NetObject::EmojiChat, MessageArg::Int, MessageTarget::All},  // emoji index
}};

/// The kind of the object named `object_id`, or nullopt for a name the match does not use.
std::optional<NetObject> NetObjectOf(std::string_view object_id);

/// The catalogue row of `method` on the object named `object_id`, or nullptr.
const MatchMessage* FindMatchMessage(std::string_view object_id, std::string_view method);

/// The room target of `message` when sent for the side concerned (`yellow_side`: the
/// side to move, or the climbing side of AddGem).
RoomTarget TargetOf(const MatchMessage& message, bool yellow_side);

/// True when `args` are what `message` carries (count and type).
bool ArgsFit(const MatchMessage& message, const RpcArgs& args);

/// Where a received call runs.
struct CallArrival {
  bool from_here = false;         ///< inside this device's own send
  bool at_master_client = false;  ///< this device is the room's master client
};

/// Whether a call to `target` can run where `arrival` says. For the targets that
/// follow a side only what no side allows is refused; the receiver's copy of the
/// match knows the side and checks the rest.
bool TargetReaches(MessageTarget target, CallArrival arrival);

/// True when `call` is in the catalogue with the right arguments and its target
/// reaches this device as it arrived; otherwise one log line says what was dropped
/// and why, and the call must not be run.
bool AcceptRemoteCall(const RemoteCall& call, CallArrival arrival, Log& log);

}  // namespace qv
