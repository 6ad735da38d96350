#include "support/ordered_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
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
      pool.Submit([slot, task, pause](size_t) {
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

// Each task learns its thread, and no two tasks of one thread run at once:
// state kept per worker needs no lock.
TEST(OrderedPoolTest, EachWorkerRunsOneTaskAtATime) {
  for (size_t workers : {0, 1, 4}) {
    OrderedPool pool(workers);
    const size_t threads = pool.workers();
    EXPECT_EQ(threads, workers);
    std::vector<std::atomic<int>> busy(threads == 0 ? 1 : threads);
    std::vector<size_t> ran(busy.size());
    std::atomic<bool> overlap{false}, out_of_range{false};
    for (int task = 0; task < 300; ++task) {
      pool.Submit([&](size_t worker) {
        if (worker >= busy.size()) {
          out_of_range = true;
          return;
        }
        if (busy[worker].fetch_add(1) != 0) overlap = true;
        ++ran[worker];  // unguarded: only this worker's tasks touch it
        std::this_thread::sleep_for(std::chrono::microseconds(20));
        busy[worker].fetch_sub(1);
      });
      if (pool.pending() > 16) pool.TakeOldest();
    }
    while (pool.TakeOldest()) {
    }
    EXPECT_FALSE(out_of_range) << workers;
    EXPECT_FALSE(overlap) << workers;
    size_t total = 0;
    for (size_t n : ran) total += n;
    EXPECT_EQ(total, 300u) << workers;
  }
}

// A pool that ends with tasks given and not taken back lets those that run
// finish and starts no more: after it, what the tasks write is whole or
// untouched, and stays so.
TEST(OrderedPoolTest, EndingLeavesEveryTaskWholeOrNotStarted) {
  for (size_t workers : {1, 3}) {
    auto slots = std::make_unique<std::vector<std::vector<int>>>(64);
    {
      OrderedPool pool(workers);
      for (int task = 0; task < 64; ++task) {
        std::vector<int>* slot = &(*slots)[task];
        pool.Submit([slot, task](size_t) {
          for (int i = 0; i < 50; ++i) {
            slot->push_back(task);
            std::this_thread::sleep_for(std::chrono::microseconds(10));
          }
        });
      }
      ASSERT_TRUE(pool.TakeOldest());
    }
    const std::vector<std::vector<int>> after = *slots;
    size_t whole = 0;
    for (const std::vector<int>& slot : after) {
      EXPECT_TRUE(slot.empty() || slot.size() == 50u) << slot.size();
      whole += slot.size() == 50u;
    }
    EXPECT_GE(whole, 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(*slots, after);
    slots.reset();  // a task that ran later would write to freed memory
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
