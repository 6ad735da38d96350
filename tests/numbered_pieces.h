// The pieces that the tests of the ordered pools hand out: each a number,
// fetched in order, one fetch at a time (two at once are noted), and worked
// on for unequal times into twice the number.
#ifndef QH_TESTS_NUMBERED_PIECES_H_
#define QH_TESTS_NUMBERED_PIECES_H_

#include <atomic>
#include <chrono>
#include <cstddef>
#include <random>
#include <thread>
#include <vector>

namespace qh::test {

struct NumberedPieces {
  NumberedPieces(size_t slots, int count) : fetched(slots), worked(slots), count(count) {}

  // The next number into slot; false after the last.
  bool Fetch(size_t slot) {
    if (fetching.fetch_add(1) != 0) overlapped = true;
    const bool more = next < count;
    if (more) fetched[slot] = next++;
    fetching.fetch_sub(1);
    return more;
  }
  // Up to 300 µs, as the number chooses, then twice the number.
  void Work(size_t slot) {
    std::mt19937 random(static_cast<unsigned>(fetched[slot]));
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
    worked[slot] = fetched[slot] * 2;
  }

  std::vector<int> fetched, worked;  // per slot
  const int count;
  int next = 0;
  std::atomic<int> fetching{0};
  std::atomic<bool> overlapped{false};  // two fetches at once
};

}  // namespace qh::test

#endif  // QH_TESTS_NUMBERED_PIECES_H_
