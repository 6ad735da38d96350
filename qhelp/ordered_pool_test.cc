#include "qhelp/ordered_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <vector>

namespace qh {
namespace {

// Tasks that take unequal times come back in the order they were given,
// and each one's result is complete when it is taken back.
TEST(OrderedPoolTest, TasksComeBackInTheOrderGiven) {
  for (size_t workers : {0, 1, 3, 8}) {
    OrderedPool pool(workers);
    constexpr size_t kSlots = 5;
    std::vector<std::vector<int>> slots(kSlots);
    std::vector<int> taken;
    std::mt19937 random(static_cast<unsigned>(workers));
    size_t next = 0, oldest = 0;
    auto take = [&] {
      ASSERT_TRUE(pool.TakeOldest());
      const std::vector<int>& done = slots[oldest];
      // A task fills its slot with its number, 100 times.
      ASSERT_EQ(done.size(), 100u);
      taken.push_back(done.front());
      for (int v : done) EXPECT_EQ(v, done.front());
      oldest = (oldest + 1) % kSlots;
    };
    for (int task = 0; task < 200; ++task) {
      if (pool.pending() == kSlots) take();
      std::vector<int>* slot = &slots[next];
      const int pause = static_cast<int>(random() % 200);
      pool.Submit([slot, task, pause] {
        slot->clear();
        std::this_thread::sleep_for(std::chrono::microseconds(pause));
        slot->assign(100, task);
      });
      next = (next + 1) % kSlots;
    }
    while (pool.pending() > 0) take();
    EXPECT_FALSE(pool.TakeOldest());
    ASSERT_EQ(taken.size(), 200u) << workers;
    for (int i = 0; i < 200; ++i) EXPECT_EQ(taken[i], i) << workers;
  }
}

TEST(OrderedPoolTest, WorkersLeaveACoreAndKeepTheLimit) {
  const size_t cores = std::thread::hardware_concurrency();
  EXPECT_LE(OrderedPool::WorkersFor(4), 4u);
  EXPECT_LT(OrderedPool::WorkersFor(1000), cores > 0 ? cores : 1);
  EXPECT_EQ(OrderedPool::WorkersFor(0), 0u);
}

}  // namespace
}  // namespace qh
