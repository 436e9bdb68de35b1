#include "net/match_messages.h"

#include <array>
#include <string>
#include <variant>

#include "platform/log.h"

namespace qv {

namespace {

constexpr std::array<ArgType, 1> kInt{ArgType::Int};
constexpr std::array<ArgType, 1> kText{ArgType::Text};
constexpr std::span<const ArgType> kNone{};

constexpr std::array<MatchMessage, 18> kMessages{{
    {"DiceRollMethod", CallObject::Dice, kInt},
    {"GetDiceValue", CallObject::Dice, kInt},
    {"PinBlinkerOn", CallObject::Dice, kNone},
    {"PinClicked", CallObject::Dice, kNone},
    {"WinGame", CallObject::Dice, kInt},
    {"LoseGame", CallObject::Dice, kInt},
    {"PinBlinkerOnMethod", CallObject::Token, kNone},
    {"PinColourChange", CallObject::Token, kNone},
    {"OffBlinker", CallObject::Token, kNone},
    {"PinChalo", CallObject::Token, kNone},
    {"PinMove", CallObject::Token, kNone},
    {"PinStatus", CallObject::Token, kNone},
    {"AddGem", CallObject::Token, kNone},
    {"Chat", CallObject::TextChat, kText},
    {"ShowChatForMaster", CallObject::TextChat, kNone},
    {"ShowChatForNotMaster", CallObject::TextChat, kNone},
    {"ShowEmojiForMaster", CallObject::EmojiChat, kInt},
    {"ShowEmojiForNotMaster", CallObject::EmojiChat, kInt},
}};

std::optional<CallObject> object_kind(std::string_view id) {
  if (id == net_object::kDice) return CallObject::Dice;
  if (id == net_object::kYellowPin || id == net_object::kRedPin) return CallObject::Token;
  if (id == net_object::kTextChat) return CallObject::TextChat;
  if (id == net_object::kEmojiChat) return CallObject::EmojiChat;
  return std::nullopt;
}

bool has_type(const RpcValue& v, ArgType t) {
  return t == ArgType::Int ? std::holds_alternative<std::int32_t>(v) : std::holds_alternative<std::string>(v);
}

}  // namespace

std::span<const MatchMessage> MatchMessages() { return kMessages; }

const MatchMessage* FindMatchMessage(std::string_view object_id, std::string_view method) {
  const auto kind = object_kind(object_id);
  if (!kind) return nullptr;
  for (const MatchMessage& m : kMessages)
    if (m.object == *kind && m.method == method) return &m;
  return nullptr;
}

bool CheckMatchMessage(const RemoteCall& call, Log& log) {
  const MatchMessage* m = FindMatchMessage(call.object_id, call.method);
  bool ok = m && m->args.size() == call.args.size();
  for (std::size_t i = 0; ok && i < call.args.size(); ++i) ok = has_type(call.args[i], m->args[i]);
  if (!ok)
    log.warn("realtime: dropped malformed call " + call.object_id + "." + call.method + " with " +
             std::to_string(call.args.size()) + " argument(s): not in the match catalogue");
  return ok;
}

}  // namespace qv
