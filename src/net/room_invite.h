// The room invitation: the plain-text share that carries a room code to a
// friend. The body quotes the room-id label as shown ("Id : 1234567"), so the
// friend reads the code exactly as the waiting player sees it.
#pragma once

#include <string>
#include <string_view>

namespace qv {

struct InviteTexts {
  std::string subject;  ///< "Join and play with me"
  std::string title;    ///< "Quorvane"
  std::string body;     ///< "My Room id is " + label + " Come and Play with me. I am waiting"
  std::string chooser;  ///< "Share Via"
};

/// The share texts for the room-id label text `room_id_label`.
InviteTexts MakeInvite(std::string_view room_id_label);

}  // namespace qv
