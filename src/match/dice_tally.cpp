/*
 * Counts die rolls, judges whether they look fair, and turns the tally into a line of text and
 * back. The verdict goes from the counts to a chi-square value, then to a p-value, and compares
 * that with a fixed limit. FormatDiceTally and ParseDiceTally must agree on field order and
 * separators, or stored tallies are refused.
 */
#include "match/dice_tally.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace qv {
namespace {

constexpr std::int64_t kFewestForTest = 30;  // five expected per face, the test's usual floor
constexpr double kUnevenBelow = 0.01;

/// P(X >= x) for a chi-square X with 5 degrees of freedom, in closed form:
/// erfc(sqrt(x/2)) + sqrt(2/pi) e^(-x/2) (x^(1/2) + x^(3/2)/3).
double ChiSquare5Survival(double x) {
  // Perfectly even counts give 0 and so a p-value of 1; a negative x would have no real square
  // root.
  if (x <= 0) return 1;
  const double root = std::sqrt(x);
  const double p = std::erfc(root / std::numbers::sqrt2) +
                   std::sqrt(2 / std::numbers::pi) * std::exp(-x / 2) * (root + x * root / 3);
  return std::clamp(p, 0.0, 1.0);
}

/// "= 0.41" (two decimals), "= 0.0012" (two significant digits below 0.01),
/// "< 0.000001" for what plain digits cannot show; never an exponent.
std::string FormatP(double p) {
  constexpr double kSmallest = 1e-6;
  if (p < kSmallest) return "< 0.000001";
  char text[32];
  if (p >= 0.01) {
    std::snprintf(text, sizeof text, "= %.2f", p);
  } else {
    // For 0.0012 the logarithm is about -2.9, its floor -3, and so 4 decimals are printed, which
    // keeps two significant digits.
    const int decimals = 1 - static_cast<int>(std::floor(std::log10(p)));
    std::snprintf(text, sizeof text, "= %.*f", decimals, p);
  }
  return text;
}

// Takes one count off the front of the text together with its separator; an end of '\0' means the
// rest of the text. Empty fields, stray characters such as "5x", negative numbers and values too
// large for 64 bits are refused.
bool ReadCount(std::string_view& text, char end, std::int64_t& out) {
  const std::size_t stop = end ? text.find(end) : text.size();
  if (stop == std::string_view::npos || stop == 0) return false;
  const std::string_view digits = text.substr(0, stop);
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  if (ec != std::errc() || ptr != digits.data() + digits.size() || out < 0) return false;
  text.remove_prefix(end ? stop + 1 : stop);
  return true;
}

}  // namespace

void DiceTally::add(int face) {
  if (face < 1 || face > 6) return;
  ++faces[face - 1];
  if (face == 6) {
    // A six ends the run but leaves the longest one: rolls 6, 2, 3, 6 give a current run of 0 and
    // a longest of 2.
    current_without_six = 0;
  } else {
    ++current_without_six;
    longest_without_six = std::max(longest_without_six, current_without_six);
  }
}

std::int64_t DiceTally::rolls() const {
  std::int64_t n = 0;
  for (std::int64_t c : faces) n += c;
  return n;
}

double DiceTally::six_share() const {
  const std::int64_t n = rolls();
  return n == 0 ? 0.0 : static_cast<double>(faces[5]) / static_cast<double>(n);
}

FairnessTest TestFairness(const DiceTally& tally) {
  const std::int64_t n = tally.rolls();
  // Without rolls the expected count would be 0 and the division below undefined, so the default
  // result (0, p 1) stands.
  if (n == 0) return {};
  const double expected = static_cast<double>(n) / 6;
  double chi = 0;
  for (std::int64_t c : tally.faces) {
    const double d = static_cast<double>(c) - expected;
    // With 60 rolls, 10 are expected per face; counts of 20, 8, 8, 8, 8, 8 add 10 + 5 x 0.4 = 12.
    chi += d * d / expected;
  }
  return {chi, ChiSquare5Survival(chi)};
}

std::string FairnessVerdict(const DiceTally& tally) {
  const std::int64_t n = tally.rolls();
  const std::string rolls = std::to_string(n) + (n == 1 ? " roll" : " rolls");
  if (n < kFewestForTest) return "too few rolls to tell: " + rolls;
  const FairnessTest test = TestFairness(tally);
  // The limit itself still counts as fair.
  return std::string(test.p_value < kUnevenBelow ? "uneven: " : "fair: ") + rolls + ", p " + FormatP(test.p_value);
}

// A one followed by a six is written as "1,0,0,0,0,1;1;0".
std::string FormatDiceTally(const DiceTally& tally) {
  std::string out;
  for (std::size_t i = 0; i < tally.faces.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(tally.faces[i]);
  }
  out += ';' + std::to_string(tally.longest_without_six) + ';' + std::to_string(tally.current_without_six);
  return out;
}

std::optional<DiceTally> ParseDiceTally(std::string_view text) {
  DiceTally t;
  for (std::size_t i = 0; i < t.faces.size(); ++i)
    if (!ReadCount(text, i + 1 < t.faces.size() ? ',' : ';', t.faces[i])) return std::nullopt;
  if (!ReadCount(text, ';', t.longest_without_six) || !ReadCount(text, '\0', t.current_without_six))
    return std::nullopt;
  // add() keeps the current run no longer than the longest, so a line that breaks this is refused
  // as damaged.
  if (!text.empty() || t.current_without_six > t.longest_without_six) return std::nullopt;
  return t;
}

}  // namespace qv
