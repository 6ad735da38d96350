#include "support/ordered_fetch.h"

#include <gtest/gtest.h>

#include <atomic>

#include "tests/numbered_pieces.h"

namespace qh {
namespace {

// Each piece is a number: fetched in order, one fetch at a time, worked on
// for unequal times, and taken back in the order fetched, complete.
TEST(OrderedFetchTest, PiecesComeBackInTheOrderFetched) {
  for (size_t workers : {1, 3, 8}) {
    for (size_t slots : {2, 5}) {
      for (bool spin : {true, false}) {
        constexpr int kPieces = 300;
        test::NumberedPieces pieces(slots, kPieces);
        OrderedFetch fetch(
            slots, workers, [&](size_t slot) { return pieces.Fetch(slot); },
            [&](size_t slot, size_t) { pieces.Work(slot); }, spin);
        size_t slot;
        for (int i = 0; i < kPieces; ++i) {
          ASSERT_TRUE(fetch.TakeNext(&slot)) << i;
          EXPECT_EQ(pieces.worked[slot], 2 * i)
              << workers << " workers, " << slots << " slots, spin " << spin;
          fetch.Release();
        }
        EXPECT_FALSE(fetch.TakeNext(&slot));
        EXPECT_FALSE(fetch.TakeNext(&slot));
        EXPECT_FALSE(pieces.overlapped);
      }
    }
  }
}

TEST(OrderedFetchTest, NoPieceAtAll) {
  OrderedFetch fetch(3, 4, [](size_t) { return false; }, [](size_t, size_t) { ADD_FAILURE(); });
  size_t slot;
  EXPECT_FALSE(fetch.TakeNext(&slot));
}

// A taker that stops early (a failed write) ends the workers, which wait
// for slots it no longer frees, and no fetch comes after the end.
TEST(OrderedFetchTest, StoppingEarlyEndsTheWorkers) {
  std::atomic<int> fetches{0};
  std::atomic<bool> ended{false};
  {
    OrderedFetch fetch(
        4, 3,
        [&](size_t) {
          if (ended) ADD_FAILURE() << "a fetch after the end";
          return ++fetches < 100000;
        },
        [](size_t, size_t) {});
    size_t slot;
    for (int i = 0; i < 10; ++i) {
      ASSERT_TRUE(fetch.TakeNext(&slot));
      fetch.Release();
    }
    ASSERT_TRUE(fetch.TakeNext(&slot));
  }
  ended = true;
  EXPECT_LT(fetches.load(), 100);
}

}  // namespace
}  // namespace qh
