// The main of every test program that links the game's libraries: a failed
// QV_ASSERT is a misuse that a test has run into, so it ends that test's run
// (each test runs in a process of its own under ctest) instead of being a line
// in a log nobody reads.
#include <gtest/gtest.h>

#include "engine/assert.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  qv::set_assert_aborts(true);
  return RUN_ALL_TESTS();
}
