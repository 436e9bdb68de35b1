// The plumbing every service shares: the main-thread queue and the room listener
// list, whose re-entrancy rules the scenes rely on when they unload mid-event.
#include <gtest/gtest.h>

#include <thread>

#include "platform/main_thread_queue.h"
#include "platform/room_listeners.h"

namespace qv {
namespace {

TEST(MainThreadQueue, RunsInOrderAndLeavesTasksPostedMeanwhileForTheNextFrame) {
  MainThreadQueue queue;
  std::vector<int> ran;
  queue.post([&] { ran.push_back(1); });
  queue.post([&] {
    ran.push_back(2);
    queue.post([&] { ran.push_back(3); });  // an answer that triggers another answer
  });
  EXPECT_TRUE(ran.empty()) << "nothing runs inside post";
  EXPECT_EQ(queue.run_pending(), 2u);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(queue.pending(), 1u);
  EXPECT_EQ(queue.run_pending(), 1u);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(MainThreadQueue, AcceptsPostsFromOtherThreads) {
  MainThreadQueue queue;
  int sum = 0;  // touched only by tasks, i.e. on this thread
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&queue, &sum] {
      for (int i = 0; i < 250; ++i) queue.post([&sum] { ++sum; });
    });
  }
  for (auto& t : threads) t.join();
  queue.run_pending();
  EXPECT_EQ(sum, 1000);
}

struct CountingListener : RoomListener {
  void on_joined_room() override {
    ++joined;
    if (on_join) on_join();
  }
  int joined = 0;
  std::function<void()> on_join;
};

TEST(RoomListenerList, HandlersMayAddAndRemoveListenersDuringDelivery) {
  RoomListenerList list;
  CountingListener first, second, late;
  list.add(&first);
  list.add(&first);  // a second add is ignored
  list.add(&second);
  first.on_join = [&] {
    list.remove(&second);  // a scene unloading its other component mid-event
    list.remove(&first);   // and itself
    list.add(&late);
  };
  list.notify([](RoomListener& l) { l.on_joined_room(); });
  EXPECT_EQ(first.joined, 1);
  EXPECT_EQ(second.joined, 0) << "removed before its turn: hears nothing";
  EXPECT_EQ(late.joined, 0) << "added during the event: hears the next one";

  list.notify([](RoomListener& l) { l.on_joined_room(); });
  EXPECT_EQ(first.joined, 1);
  EXPECT_EQ(late.joined, 1);
  list.remove(&late);
  EXPECT_TRUE(list.empty());
}

TEST(RpcValue, TypedReadsOfArguments) {
  const RpcArgs args{std::int32_t{6}, std::string("hi"), 1.5f};
  EXPECT_EQ(rpc_int(args, 0), 6);
  EXPECT_EQ(rpc_string(args, 1), "hi");
  EXPECT_EQ(rpc_int(args, 1), std::nullopt) << "a text is not an integer";
  EXPECT_EQ(rpc_int(args, 2), std::nullopt) << "a float is not an integer";
  EXPECT_EQ(rpc_int(args, 3), std::nullopt) << "missing";
  const RpcValue from_literal = "Chat";
  EXPECT_TRUE(std::holds_alternative<std::string>(from_literal)) << "a literal must not turn into a bool";
}

}  // namespace
}  // namespace qv
