#include "support/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace qh {
namespace {

TEST(Utf8Test, DecodesTheShortestFormsOnly) {
  struct Case {
    std::string bytes;
    size_t length;  // 0: no character
    char32_t c;     // when there is one
    size_t skip;    // when there is none
  };
  const Case cases[] = {
      {"A", 1, 'A', 0},
      {"\xC3\xA9", 2, 0xE9, 0},
      {"\xE2\x80\x94", 3, 0x2014, 0},
      {"\xEF\xBB\xBF", 3, 0xFEFF, 0},
      {"\xF0\x9F\x98\x80", 4, 0x1F600, 0},
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF, 0},
      {"\x80", 0, 0, 1},              // a continuation byte alone
      {"\xC0\x80", 0, 0, 1},          // overlong NUL
      {"\xC1\xBF", 0, 0, 1},          // overlong
      {"\xE0\x9F\xBF", 0, 0, 1},      // overlong
      {"\xED\xA0\x80", 0, 0, 1},      // a surrogate
      {"\xF4\x90\x80\x80", 0, 0, 1},  // past U+10FFFF
      {"\xF5\x80\x80\x80", 0, 0, 1},  // no lead byte
      {"\xE2\x80", 0, 0, 2},          // cut off by the end
      {"\xE2\x80" "A", 0, 0, 2},      // cut off by another character
      {"\xF0\x9F\x98", 0, 0, 3},
      {"\xC3", 0, 0, 1},
  };
  for (const Case& c : cases) {
    const auto* p = reinterpret_cast<const uint8_t*>(c.bytes.data());
    char32_t got = 0;
    size_t skip = 99;
    EXPECT_EQ(DecodeUtf8(p, p + c.bytes.size(), &got, &skip), c.length) << c.bytes;
    if (c.length > 0) {
      EXPECT_EQ(static_cast<uint32_t>(got), static_cast<uint32_t>(c.c)) << c.bytes;
    } else {
      EXPECT_EQ(skip, c.skip) << c.bytes;
    }
  }
}

}  // namespace
}  // namespace qh
