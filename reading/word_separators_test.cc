#include "reading/word_separators.h"

#include <gtest/gtest.h>

#include <string>

namespace qh {
namespace {

// The vector path against the byte-at-a-time one: every byte at every
// place of lines of every length up to three blocks, in each block (the
// last bytes of a line are read as the 16 that end it).
TEST(WordSeparators, VectorMaskIsThePlainMask) {
  std::string base;
  for (size_t i = 0; i < 150; ++i) base += static_cast<char>('A' + i % 26);
  for (size_t size = 1; size <= 150; ++size) {
    for (size_t p = 0; p < size; ++p) {
      for (int b = 0; b < 256; ++b) {
        std::string line = base.substr(0, size);
        line[p] = static_cast<char>(b);
        for (size_t block = 0; block < size; block += 64)
          ASSERT_EQ(SeparatorMask(line, block), PlainSeparatorMask(line, block))
              << "size " << size << " byte " << b << " at " << p << " block " << block;
      }
    }
  }
}

TEST(WordSeparators, TheRule) {
  // Blank, tab, controls, DEL and the drawing characters; not letters,
  // punctuation or the accented letters around the drawings.
  const std::string line = std::string("a \tb\x01\x7F\xB0\xDF\xAF\xE0.", 11);
  EXPECT_EQ(PlainSeparatorMask(line, 0), (~uint64_t{0} << 11) | 0b00011110110);
  EXPECT_EQ(SeparatorMask(line, 0), PlainSeparatorMask(line, 0));
}

}  // namespace
}  // namespace qh
