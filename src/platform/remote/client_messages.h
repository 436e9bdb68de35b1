// Writing the messages a client sends (docs/protocol.md §4): one function per
// message type, each returning one JSON object as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/room_service.h"

namespace qv::remote {

struct HelloFields {
  std::string app_version;
  std::string user_id;  ///< empty: the server assigns one
  std::string nickname;
  RoomProperties props;
};

std::string encode_hello(const HelloFields& hello);
/// `nickname` and / or every property in `props` (merged on the server).
std::string encode_player(const std::optional<std::string>& nickname, const RoomProperties& props);
/// `token`: the rejoin token this client chose for its slot (empty: the server's).
std::string encode_create(std::string_view room, const RoomOptions& options, std::string_view token = {});
/// `seat`: the seat another node reserved when it sent this join here.
std::string encode_join(std::string_view room, const std::optional<std::string>& seat = std::nullopt,
                        std::string_view token = {});
/// `ack`: the highest server call seq this client has received in that room.
std::string encode_rejoin(std::string_view room, std::string_view token, std::uint64_t ack);
std::string encode_leave(bool inactive);
std::string encode_set_room(std::optional<bool> open, std::optional<bool> visible);
std::string encode_load_level(std::string_view level);
std::string encode_call(std::uint64_t seq, RoomTarget target, std::string_view obj, std::string_view method,
                        const RpcArgs& args);
std::string encode_ack(std::uint64_t seq);
/// The quick-match queue: enter it with the options of the room, when this player holds it.
std::string encode_queue(const RoomOptions& options);
std::string encode_unqueue();

}  // namespace qv::remote
