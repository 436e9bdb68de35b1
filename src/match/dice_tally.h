// The player's own rolls on this device, counted so the player can check the
// die: how often each face came, the share of sixes, the longest run without a
// six, and a chi-square test against a fair die told in plain words.
//
// The tally is kept as one line of text ("n1,n2,n3,n4,n5,n6;longest;current")
// so it fits a preference key; a line that does not parse is a fresh tally
// (the counts are a curiosity, not progress, and must never stop the game).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

struct DiceTally {
  std::array<std::int64_t, 6> faces{};   ///< [0] counts ones … [5] counts sixes
  std::int64_t longest_without_six = 0;  ///< the longest run of rolls between sixes
  std::int64_t current_without_six = 0;  ///< rolls since the last six

  /// Counts one roll of `face` (1..6); other values are ignored.
  void add(int face);
  std::int64_t rolls() const;
  double six_share() const;  ///< 0 before the first roll
};

/// Pearson's chi-square statistic of the counts against a fair die (5 degrees
/// of freedom) and its p-value: the chance that a fair die is at least this
/// uneven.
struct FairnessTest {
  double chi_square = 0;
  double p_value = 1;
};
FairnessTest TestFairness(const DiceTally& tally);

/// "fair: 1214 rolls, p = 0.41" (p at least 0.01), "uneven: 60 rolls, p = 0.0012",
/// "uneven: 1214 rolls, p < 0.000001", or, below 30 rolls (too few for the
/// test), "too few rolls to tell: 12 rolls".
std::string FairnessVerdict(const DiceTally& tally);

std::string FormatDiceTally(const DiceTally& tally);
std::optional<DiceTally> ParseDiceTally(std::string_view text);

}  // namespace qv
