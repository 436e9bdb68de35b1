/*
 * Builds the fixed invitation texts, putting the room-id label unchanged into the middle of the
 * body.
 */
#include "net/room_invite.h"

namespace qv {

InviteTexts MakeInvite(std::string_view room_id_label) {
  return {
      .subject = "Join and play with me",
      .title = "Quorvane",
      .body = "My Room id is " + std::string(room_id_label) + " Come and Play with me. I am waiting",
      .chooser = "Share Via",
  };
}

}  // namespace qv
