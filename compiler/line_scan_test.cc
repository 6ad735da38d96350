#include "compiler/line_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qh {
namespace {

// What ScanToCr must give, one byte at a time.
size_t Expected(const std::vector<uint8_t>& bytes, uint64_t* feeds) {
  const auto cr = std::find(bytes.begin(), bytes.end(), 13);
  *feeds = static_cast<uint64_t>(std::count(bytes.begin(), cr, 10));
  return static_cast<size_t>(cr - bytes.begin());
}

// Each way on bytes of exactly their size on the heap, so that
// AddressSanitizer sees a read past them.
void ExpectBothWays(const std::vector<uint8_t>& bytes) {
  uint64_t want_feeds;
  const size_t want = Expected(bytes, &want_feeds);
  const std::vector<uint8_t> copy = bytes;
  for (auto scan : {ScanToCr, PlainScanToCr}) {
    uint64_t feeds = ~uint64_t{0};
    EXPECT_EQ(scan(copy.data(), copy.size(), &feeds), want) << copy.size();
    EXPECT_EQ(feeds, want_feeds) << copy.size();
  }
}

// A CR at every position of every length up to past four vectors of 64,
// with LFs before it, after it and at the vectors' edges; and none at all.
TEST(LineScanTest, CrAndLfAtEveryPositionOfEveryLength) {
  for (size_t n = 0; n <= 300; ++n) {
    std::vector<uint8_t> bytes(n, 'a');
    for (size_t k = 0; k < n; k += 63) bytes[k] = 10;
    ExpectBothWays(bytes);
    for (size_t at = 0; at < n; ++at) {
      std::vector<uint8_t> with_cr = bytes;
      with_cr[at] = 13;
      if (at + 1 < n) with_cr[at + 1] = 10;  // an LF after the CR is not the line's
      ExpectBothWays(with_cr);
      with_cr.assign(n, 10);  // every byte before the CR an LF
      with_cr[at] = 13;
      ExpectBothWays(with_cr);
    }
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace qh
