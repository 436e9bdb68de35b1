// Texts that come from the other device: chat messages and nicknames. They are
// counted in code points (never cut inside a UTF-8 sequence), and shown as the
// literal text in labels that read colour tags (engine/rich_text.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/room_service.h"

namespace qv {

/// The longest chat message, in code points; longer ones are cut on sending and on arrival.
inline constexpr std::size_t kChatMaxCodePoints = 120;

/// Code points in `text` (every byte that does not continue a sequence starts one).
std::size_t CountCodePoints(std::string_view text);

/// The first `max_code_points` code points of `text`; the cut never falls inside a sequence.
std::string_view CutToCodePoints(std::string_view text, std::size_t max_code_points);

/// `text` without its last `count` code points ("" when it has no more than that).
std::string_view DropLastCodePoints(std::string_view text, std::size_t count);

/// The chat's name for a sender: "anonymous" without one, "player " and its user
/// id for an empty nickname, a nickname shorter than two characters whole, and
/// otherwise the nickname without its last two characters.
std::string ChatDisplayName(const std::optional<RpcSender>& sender);

/// `name` cut to `max_code_points` with "..." when longer, so it fits its label.
std::string FitName(std::string_view name, std::size_t max_code_points);

}  // namespace qv
