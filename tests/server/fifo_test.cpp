// The kept-call queue: order through compaction, and no memory once drained.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/rooms/fifo.h"

namespace qv::server {
namespace {

std::vector<int> contents(const Fifo<int>& q) { return {q.begin(), q.end()}; }

TEST(Fifo, KeepsOrderAcrossCompactionAndInterleavedPushes) {
  Fifo<int> q;
  EXPECT_TRUE(q.empty());
  int next_in = 0, next_out = 0;
  // Pops past the compaction point, with pushes in between, many times over.
  for (int round = 0; round < 20; ++round) {
    for (int i = 0; i < 50; ++i) q.push_back(next_in++);
    for (int i = 0; i < 37; ++i) {
      ASSERT_EQ(q.front(), next_out) << "round " << round;
      ++next_out;
      q.pop_front();
    }
    ASSERT_EQ(q.size(), static_cast<std::size_t>(next_in - next_out));
    std::vector<int> expected;
    for (int v = next_out; v < next_in; ++v) expected.push_back(v);
    ASSERT_EQ(contents(q), expected) << "round " << round;
  }
  while (!q.empty()) {
    ASSERT_EQ(q.front(), next_out++);
    q.pop_front();
  }
  EXPECT_EQ(next_out, next_in);
  q.push_back(7);  // usable again once drained
  EXPECT_EQ(contents(q), std::vector<int>{7});
}

TEST(Fifo, MovedOutFrontsDoNotShowAndStringsSurviveCompaction) {
  Fifo<std::string> q;
  for (int i = 0; i < 100; ++i) q.push_back("call " + std::to_string(i));
  for (int i = 0; i < 60; ++i) {
    std::string taken = std::move(q.front());  // as the core recycles a kept call's text
    EXPECT_EQ(taken, "call " + std::to_string(i));
    q.pop_front();
  }
  ASSERT_EQ(q.size(), 40u);
  int i = 60;
  for (const std::string& s : q) EXPECT_EQ(s, "call " + std::to_string(i++));
}

}  // namespace
}  // namespace qv::server
