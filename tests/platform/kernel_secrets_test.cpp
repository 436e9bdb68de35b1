// The kernel's random source fills what it is asked for, fresh each time.
#include "platform/desktop/kernel_secrets.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "platform_test_support.h"

namespace qv {
namespace {

TEST(KernelSecrets, FillsFreshBytes) {
  test::RecordingLog log;
  KernelSecrets source(log);
  std::array<std::uint8_t, 32> a{}, b{};
  ASSERT_TRUE(source.fill(a));
  ASSERT_TRUE(source.fill(b));
  EXPECT_NE(a, b);
  EXPECT_NE(a, (std::array<std::uint8_t, 32>{}));
  EXPECT_TRUE(log.lines.empty());
}

}  // namespace
}  // namespace qv
