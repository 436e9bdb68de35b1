// Secrets made from a seed play again alike for the same seed, and differ
// between seeds and from one draw to the next (two devices of a test with
// different seeds never commit to the same chain).
#include "common/seeded_secrets.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace qv {
namespace {

using Bytes = std::array<std::uint8_t, 40>;  // more than one block of the stream

Bytes Draw(SecretSource& source) {
  Bytes b{};
  EXPECT_TRUE(source.fill(b));
  return b;
}

TEST(SeededSecrets, SameSeedSameStreamOtherSeedOtherStream) {
  SeededSecrets a(11), again(11), other(22);
  const Bytes first = Draw(a);
  EXPECT_EQ(Draw(again), first);
  EXPECT_NE(Draw(other), first);
  EXPECT_NE(Draw(a), first) << "each draw is fresh";
}

}  // namespace
}  // namespace qv
