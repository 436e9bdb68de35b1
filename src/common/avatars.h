// The avatar index of the player record and of the opponents names one of
// the avatar pictures; a stored index can be anything (an old or edited save),
// so every screen checks it the same way before it shows a picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv {

/// The slot of avatar `index` in `pictures`, or nullopt when it names none.
inline std::optional<std::size_t> AvatarSlot(const std::vector<std::string>& pictures, std::int64_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= pictures.size()) return std::nullopt;
  return static_cast<std::size_t>(index);
}

/// The picture of avatar `index`, or of avatar 0 when it names none ("" when there are no pictures).
inline const std::string& AvatarPictureOrFirst(const std::vector<std::string>& pictures, std::int64_t index) {
  static const std::string kNone;
  if (pictures.empty()) return kNone;
  return pictures[AvatarSlot(pictures, index).value_or(0)];
}

}  // namespace qv
