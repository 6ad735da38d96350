#include "reading/cp437.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/iconv_cp437.h"

namespace qh {
namespace {

// The C library's own code page 437 table gives the same characters for
// 0x80..0xFF (it leaves the control bytes alone, where this one shows
// their screen graphics).
TEST(Cp437Test, HighHalfMatchesTheCLibrary) {
  ASSERT_TRUE(test::IconvCp437(0x80)) << "the C library's iconv has no CP437";
  for (int b = 0x80; b <= 0xFF; ++b) {
    EXPECT_EQ(Cp437ToUtf8(std::string(1, static_cast<char>(b))),
              test::IconvCp437(static_cast<uint8_t>(b)).value_or("?"))
        << "byte " << b;
  }
}

TEST(Cp437Test, ControlBytesShowAsGraphics) {
  struct Case {
    uint8_t byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0x00, " "},            {0x01, "\xE2\x98\xBA"},  // white smiling face
      {0x09, "\t"},           {0x0A, "\xE2\x97\x99"},  // inverse white circle
      {0x0C, "\xE2\x99\x80"},  // female sign: the form feed of a chapter line
      {0x0D, "\xE2\x99\xAA"}, {0x1B, "\xE2\x86\x90"},  // escape: leftwards arrow
      {0x1F, "\xE2\x96\xBC"}, {0x20, " "},
      {0x41, "A"},            {0x7E, "~"},
      {0x7F, "\xE2\x8C\x82"},  // house
      {0xC4, "\xE2\x94\x80"}, {0xFF, "\xC2\xA0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Cp437ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8)
        << int(c.byte);
}

TEST(Cp437Test, TypedNamesComeBack) {
  for (int b = 1; b <= 255; ++b) {
    std::string back;
    ASSERT_TRUE(Utf8ToCp437(Cp437ToUtf8(std::string(1, static_cast<char>(b))), &back)) << b;
    EXPECT_EQ(back, std::string(1, static_cast<char>(b))) << b;
  }
  std::string out;
  EXPECT_FALSE(Utf8ToCp437("\xE2\x82\xAC", &out));  // the euro sign is not in it
  EXPECT_FALSE(Utf8ToCp437("\xC4", &out));          // cut UTF-8
  EXPECT_FALSE(Utf8ToCp437("\xC1\x81", &out));      // an overlong A, no UTF-8
}

}  // namespace
}  // namespace qh
