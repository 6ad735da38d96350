#include "shared/char_tables.h"

#include <gtest/gtest.h>

#include <set>

namespace qh {
namespace {

// A table code must name one character: a table that held a character
// twice would give the packer two codes for it.
TEST(CharTablesTest, NoTableHoldsACharacterTwice) {
  for (int t = 0; t < kTableCount; ++t) {
    std::set<uint8_t> seen(CharTables[t], CharTables[t] + kTableWidth);
    EXPECT_EQ(seen.size(), static_cast<size_t>(kTableWidth)) << "table " << t + 1;
  }
}

}  // namespace
}  // namespace qh
