#include "editing/text_mapping.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/utf8.h"
#include "tests/iconv_cp437.h"

namespace qh {
namespace {

std::string TextOf(uint8_t byte) {
  std::string out;
  AppendLineAsText(out, &byte, 1);
  return out;
}

// The characters of the bytes below 0x20 and 0x7F, as the table in the
// header and in man/qhelp.1 gives them.
TEST(TextMappingTest, ControlBytesAndNulHaveTheirGraphics) {
  const char32_t low[32] = {
      0x2400, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
      0x25D8, 0x0009, 0x25D9, 0x2642, 0x000C, 0x266A, 0x266B, 0x263C,
      0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
      0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
  };
  for (int b = 0; b < 32; ++b)
    EXPECT_EQ(uint32_t{TextChar(static_cast<uint8_t>(b))}, uint32_t{low[b]}) << b;
  EXPECT_EQ(uint32_t{TextChar(0x7F)}, 0x2302u);
  for (int b = 0x20; b < 0x7F; ++b) EXPECT_EQ(uint32_t{TextChar(static_cast<uint8_t>(b))}, uint32_t(b));
  EXPECT_EQ(TextOf(0x00), "\xE2\x90\x80");
  EXPECT_EQ(TextOf(0x0C), "\f");
  EXPECT_EQ(TextOf(0xC4), "\xE2\x94\x80");
}

// The C library's own table for 0x80..0xFF.
TEST(TextMappingTest, HighHalfIsTheCLibrarysCodePage437) {
  ASSERT_TRUE(test::IconvCp437(0x80)) << "the C library's iconv has no CP437";
  for (int b = 0x80; b <= 0xFF; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    EXPECT_EQ(TextOf(byte), test::IconvCp437(byte).value_or("?")) << "byte " << b;
  }
}

// Every byte gives its own character, nothing that acts on a terminal or
// breaks a line, and the character gives the byte back.
TEST(TextMappingTest, TheMappingIsInjectiveSafeAndInvertible) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    const char32_t c = TextChar(byte);
    EXPECT_TRUE(seen.insert(c).second) << "byte " << b << " repeats U+" << std::hex << uint32_t{c};
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    EXPECT_TRUE(!control || c == '\t' || c == '\f') << "byte " << b;
    EXPECT_EQ(TextByte(c), b) << "byte " << b;
    // Its UTF-8 decodes strictly to that one character.
    const std::string text = TextOf(byte);
    char32_t back = 0;
    size_t skip = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    EXPECT_EQ(DecodeUtf8(p, p + text.size(), &back, &skip), text.size()) << b;
    EXPECT_EQ(uint32_t{back}, uint32_t{c}) << b;
  }
}

// Over every code point: a byte for ASCII and for each byte's own
// character, and for nothing else.
TEST(TextMappingTest, EveryCharacterHasTheByteItStandsFor) {
  std::map<char32_t, int> byte_of;
  for (int b = 0; b < 256; ++b) byte_of[TextChar(static_cast<uint8_t>(b))] = b;
  for (char32_t c = 0; c <= 0x7F; ++c) byte_of[c] = static_cast<int>(c);
  for (char32_t c = 0; c <= 0x110000; ++c) {
    const auto it = byte_of.find(c);
    ASSERT_EQ(TextByte(c), it == byte_of.end() ? -1 : it->second) << "U+" << std::hex << uint32_t{c};
  }
}

TEST(TextMappingTest, ControlCharactersWrittenByHandStandForThemselves) {
  for (char32_t c : {0x00u, 0x01u, 0x0Du, 0x1Bu, 0x1Au, 0x7Fu}) EXPECT_EQ(TextByte(c), int(c));
  for (char32_t c : {0x80u, 0x9Fu, 0x2014u, 0xFEFFu, 0x1F600u, 0x110000u}) EXPECT_EQ(TextByte(c), -1);
}

TEST(TextMappingTest, LinesAppendWhole) {
  const uint8_t line[] = {'\f', 'A', ' ', 0xBA, 0x00, '\t', 0xFF};
  std::string out = "x";
  AppendLineAsText(out, line, sizeof line);
  EXPECT_EQ(out, "x\fA \xE2\x95\x91\xE2\x90\x80\t\xC2\xA0");
  AppendLineAsText(out, line, 0);
  EXPECT_EQ(out.size(), 13u);
}

// Lines of printable ASCII, which go sixteen bytes at a time, with each
// byte value at each place of them: the text is each byte's character in
// turn, whatever the line's length.
TEST(TextMappingTest, EveryByteAtEveryPlaceOfALine) {
  for (size_t n : {1, 15, 16, 17, 31, 32, 33, 48, 254}) {
    for (size_t at = 0; at < n && at < 40; ++at) {
      for (int b = 0; b < 256; ++b) {
        std::vector<uint8_t> line(n);
        for (size_t k = 0; k < n; ++k) line[k] = static_cast<uint8_t>(0x20 + (k * 7) % 0x5F);
        line[at] = static_cast<uint8_t>(b);
        std::string want = "<";
        for (uint8_t c : line) want += TextOf(c);
        std::string out = "<";
        AppendLineAsText(out, line.data(), n);
        ASSERT_EQ(out, want) << "byte " << b << " at " << at << " of " << n;
      }
    }
  }
}

}  // namespace
}  // namespace qh
