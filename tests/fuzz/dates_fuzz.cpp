// The two stored date forms on any text: a parsed instant lies in the game's
// years and, a day away from their ends (where a zone offset can carry the local
// year out of them), formats back to a text that parses to the same instant.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "record/date_forms.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace std::chrono;
  if (size < 1) return 0;
  // The first byte picks the reader's zone offset, -14 h to +14 h in quarter hours.
  const seconds offset{(static_cast<int>(data[0] % 113) - 56) * 15 * 60};
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto low = sys_days{year{1969} / 12 / 31};
  const auto high = sys_days{year{2201} / 1 / 2};
  const auto inner_low = sys_days{year{1970} / 1 / 2};
  const auto inner_high = sys_days{year{2200} / 12 / 31};

  if (const auto t = qv::ParseRoundTrip(text, offset)) {
    if (*t < low || *t > high) std::abort();
    if (*t < inner_low || *t >= inner_high) return 0;
    const auto back = qv::ParseRoundTrip(qv::FormatRoundTrip(*t, offset), offset);
    if (!back || *back != *t) std::abort();
  }
  if (const auto t = qv::ParseGeneral(text, offset)) {
    if (*t < low || *t > high) std::abort();
    if (*t < inner_low || *t >= inner_high) return 0;
    const auto back = qv::ParseGeneral(qv::FormatGeneral(*t, offset), offset);
    if (!back || *back != *t) std::abort();
  }
  return 0;
}
