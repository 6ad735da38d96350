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

// Every character survives the way there and back, in its shortest form.
TEST(Utf8Test, EveryCharacterEncodesAndDecodesBack) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    char bytes[4];
    const size_t n = EncodeUtf8(c, bytes);
    ASSERT_EQ(n, c < 0x80 ? 1u : c < 0x800 ? 2u : c < 0x10000 ? 3u : 4u) << uint32_t{c};
    char32_t back = 0;
    ASSERT_EQ(DecodeUtf8(std::string_view(bytes, n), 0, &back), n) << uint32_t{c};
    ASSERT_EQ(uint32_t{back}, uint32_t{c});
  }
  std::string out = "x";
  AppendUtf8(out, 0x2014);
  EXPECT_EQ(out, "x\xE2\x80\x94");
}

TEST(Utf8Test, TellsWholeTexts) {
  EXPECT_TRUE(IsUtf8(""));
  EXPECT_TRUE(IsUtf8("caf\xC3\xA9 \xE2\x80\x94 ok"));
  EXPECT_FALSE(IsUtf8("caf\xC3"));          // cut off at the end
  EXPECT_FALSE(IsUtf8("\xC1\x81"));         // overlong 'A'
  EXPECT_FALSE(IsUtf8("a\x82" "b"));        // a continuation byte alone
  EXPECT_FALSE(IsUtf8("\xED\xA0\x80"));     // a surrogate
}

}  // namespace
}  // namespace qh
