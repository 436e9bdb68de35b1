// The 100 invented display names of the rank page's generated rows: handles of
// 5 to 16 characters, letters and digits with an occasional punctuation mark,
// one with an accented letter; most read like gamer handles, some like first
// and last names. Short enough for the rank row's name label at its font size.
#pragma once

#include <array>
#include <string_view>

namespace qv {

/// The list, in no particular order; a generated row draws one uniformly.
const std::array<std::string_view, 100>& InventedPlayerNames();

}  // namespace qv
