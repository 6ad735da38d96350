#include "support/ordered_relay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "tests/numbered_pieces.h"

namespace qh {
namespace {

// Each piece is a number: fetched in order, one fetch at a time, worked on
// for unequal times, and passed on in the order fetched, one at a time,
// each after its work.
TEST(OrderedRelayTest, PiecesArePassedOnInTheOrderFetched) {
  for (size_t helpers : {0, 1, 3, 8}) {
    for (size_t slots : {2, 5}) {
      constexpr int kPieces = 300;
      test::NumberedPieces pieces(slots, kPieces);
      std::vector<int> passed;
      std::atomic<int> passing{0};
      std::atomic<bool> overlapped{false};  // two passings at once
      std::set<std::thread::id> passers;
      OrderedRelay relay{
          [&](size_t slot) { return pieces.Fetch(slot); },
          [&](size_t slot) { pieces.Work(slot); },
          [&](size_t slot) {
            if (passing.fetch_add(1) != 0) overlapped = true;
            passed.push_back(pieces.worked[slot]);
            passers.insert(std::this_thread::get_id());
            passing.fetch_sub(1);
          }};
      relay.Run(slots, helpers);
      ASSERT_EQ(passed.size(), size_t{kPieces}) << helpers << " helpers, " << slots << " slots";
      for (int i = 0; i < kPieces; ++i) EXPECT_EQ(passed[i], 2 * i) << helpers << " helpers";
      EXPECT_FALSE(overlapped);
      EXPECT_FALSE(pieces.overlapped);
      // The passing goes to the threads that finish the pieces.
      if (helpers >= 3) {
        EXPECT_GT(passers.size(), 1u) << slots << " slots";
      }
    }
  }
}

// Pieces that take no time, so that the threads finish them nearly at once
// and meet each other passing on: none is left behind or passed twice. (A
// slot for each piece: a piece left behind shows in the count, rather
// than as a fetch that waits for its slot for ever.)
TEST(OrderedRelayTest, QuickPiecesAreAllPassedOnOnce) {
  for (size_t helpers : {1, 3, 6}) {
    for (int round = 0; round < 20; ++round) {
      constexpr uint64_t kPieces = 2000;
      std::vector<uint64_t> fetched(kPieces + 1);
      uint64_t next = 0, sum = 0, count = 0;
      bool in_order = true;
      OrderedRelay relay{
          [&](size_t slot) {
            fetched[slot] = next++;
            return fetched[slot] < kPieces;
          },
          [](size_t) {},
          [&](size_t slot) {
            in_order = in_order && fetched[slot] == count;
            sum += fetched[slot];
            ++count;
          }};
      relay.Run(fetched.size(), helpers);
      ASSERT_EQ(count, kPieces) << helpers << " helpers";
      EXPECT_EQ(sum, kPieces * (kPieces - 1) / 2) << helpers << " helpers";
      EXPECT_TRUE(in_order) << helpers << " helpers";
    }
  }
}

TEST(OrderedRelayTest, NoPieceAtAll) {
  OrderedRelay relay{[](size_t) { return false; }, [](size_t) { ADD_FAILURE(); },
                     [](size_t) { ADD_FAILURE(); }};
  relay.Run(3, 4);
}

}  // namespace
}  // namespace qh
