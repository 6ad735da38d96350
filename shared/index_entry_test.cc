/*
 * Pins the entry layout with literal bytes, then checks the edges: a negative offset, an overlong
 * title, a reused entry and a damaged length.
 */
#include "shared/index_entry.h"

#include <gtest/gtest.h>

#include <vector>

namespace qh {
namespace {

TEST(IndexEntryTest, GoldenBytes) {
  IndexEntry e;
  e.SetTitle(kFormatTag);
  // Four different bytes, so that a swapped order would show.
  e.Offset = 0x01020304;
  e.LineCount = 0xA1B2;
  uint8_t bytes[kEntrySize];
  EncodeEntry(e, bytes);
  std::vector<uint8_t> want = {18};  // title length
  for (char c : std::string_view("!QUELM FORMAT 2.0!")) want.push_back(static_cast<uint8_t>(c));
  want.insert(want.end(), {0, 0});                    // the rest of the title: zeros
  want.insert(want.end(), {0x04, 0x03, 0x02, 0x01});  // Offset, little-endian
  want.insert(want.end(), {0xB2, 0xA1});              // LineCount
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + kEntrySize), want);
  IndexEntry back = DecodeEntry(bytes);
  EXPECT_EQ(back.title(), kFormatTag);
  EXPECT_EQ(back.Offset, 0x01020304);
  EXPECT_EQ(back.LineCount, 0xA1B2);
}

TEST(IndexEntryTest, NegativeOffsetAndCutTitle) {
  IndexEntry e;
  e.SetTitle("a title of more than twenty characters");
  e.Offset = -1;
  uint8_t bytes[kEntrySize];
  EncodeEntry(e, bytes);
  // The stored length is that of the cut title, not of the 38 characters given.
  EXPECT_EQ(bytes[0], 20);
  EXPECT_EQ(bytes[21], 0xFF);
  EXPECT_EQ(bytes[24], 0xFF);
  EXPECT_EQ(DecodeEntry(bytes).title(), "a title of more than");
  EXPECT_EQ(DecodeEntry(bytes).Offset, -1);
}

TEST(IndexEntryTest, ShorterTitleLeavesNoOldBytesBehind) {
  IndexEntry e;
  e.SetTitle("longer name");
  e.SetTitle("ab");
  uint8_t bytes[kEntrySize];
  EncodeEntry(e, bytes);
  // Byte 0 is the length and bytes 1 and 2 hold "ab"; the rest held "nger name" before.
  for (int i = 3; i <= 20; ++i) EXPECT_EQ(bytes[i], 0) << i;
}

TEST(IndexEntryTest, DamagedTitleLengthNeverReadsPastTheTitle) {
  uint8_t bytes[kEntrySize] = {};
  // SetTitle never gives such a length; DecodeEntry keeps it, and title() limits the view.
  bytes[0] = 255;
  EXPECT_EQ(DecodeEntry(bytes).title().size(), 20u);
}

}  // namespace
}  // namespace qh
