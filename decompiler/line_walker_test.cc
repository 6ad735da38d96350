#include "decompiler/line_walker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/char_tables.h"

namespace qh {
namespace {

// Nibbles into record bytes, low half first.
std::vector<uint8_t> FromNibbles(const std::vector<uint8_t>& nibbles) {
  std::vector<uint8_t> bytes((nibbles.size() + 1) / 2, 0);
  for (size_t k = 0; k < nibbles.size(); ++k)
    bytes[k / 2] |= static_cast<uint8_t>(nibbles[k] << (k % 2 ? 4 : 0));
  return bytes;
}

TEST(LineWalkerTest, ReportsWhatEachRecordHolds) {
  struct Case {
    const char* what;
    std::vector<uint8_t> record;
    std::string line;
    size_t made;
    bool cut;
  };
  const Case cases[] = {
      {"the empty record", {}, "", 0, false},
      {"table 1, e", {0x21}, "e", 1, false},
      {"raw x", {0x80, 0x07}, "x", 1, false},
      {"a fill nibble ends aaaa", {0x51, 0x80, 0x03}, "aaaa", 4, false},
      {"a literal without its second nibble", FromNibbles({1, 2, 3, 9}), "eo", 2, true},
      {"a high literal without its last nibble", FromNibbles({1, 2, 0, 3}), "e", 1, true},
      {"a run without its count's low nibble", FromNibbles({1, 2, 0, 9}), "e", 1, true},
      {"an escape nibble last is the fill", FromNibbles({1, 2, 0, 3, 3, 0}), "e\xB3", 2, false},
      {"table 12 gives nothing", {0x2C, 0x11}, "", 0, false},
      {"a run of 0 gives nothing", FromNibbles({1, 2, 0, 8, 0}), "e", 1, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> line(255);
    const LineWalk walk = WalkLine(c.record.data(), c.record.size(), line.data());
    EXPECT_EQ(std::string(line.begin(), line.begin() + walk.stored), c.line) << c.what;
    EXPECT_EQ(walk.made, c.made) << c.what;
    EXPECT_EQ(walk.cut, c.cut) << c.what;
  }
}

// Past 255 characters the count goes on, the line stops.
TEST(LineWalkerTest, CountsPast255AndStoresTheFirst255) {
  std::vector<uint8_t> nibbles = {1, 2};  // table 1, "e"
  for (int i = 0; i < 4; ++i) nibbles.insert(nibbles.end(), {0, 15, 15});  // 4 x 127
  nibbles.push_back(4);  // "t"
  const std::vector<uint8_t> record = FromNibbles(nibbles);
  std::vector<uint8_t> line(255);
  const LineWalk walk = WalkLine(record.data(), record.size(), line.data());
  EXPECT_EQ(walk.table, 1u);
  EXPECT_EQ(walk.made, 1 + 4 * 127 + 1u);
  EXPECT_EQ(walk.stored, 255u);
  EXPECT_EQ(std::string(line.begin(), line.end()), std::string(255, 'e'));
  // Taken up half way: the same line from nibble 5 on, after 128 e's.
  std::vector<uint8_t> resumed(255, 'e');
  const LineWalk rest = WalkLineFrom(record.data(), record.size(), CharTables[0], 5, 128, 'e',
                                     resumed.data());
  EXPECT_EQ(rest.stored, 255u);
  EXPECT_EQ(rest.made, 128 + 3 * 127 + 1u);
  EXPECT_EQ(resumed, line);
}

}  // namespace
}  // namespace qh
