#include "browser/ascii_stand_in.h"

#include <gtest/gtest.h>

#include <string>

#include "browser/cell_grid.h"
#include "qhelp/display.h"

namespace qh {
namespace {

std::string StandIns(std::string_view cp437) {
  std::string out;
  for (char c : cp437) out += AsciiStandIn(DisplayChar(static_cast<uint8_t>(c)));
  return out;
}

TEST(AsciiStandInTest, DrawingAndLettersOfCodePage437) {
  const struct {
    std::string cp437, ascii;
  } cases[] = {
      {"\xC9\xCD\xCD\xBB", "+==+"},        // a double box
      {"\xBA x \xBA", "| x |"},
      {"\xDA\xC4\xC2\xC4\xBF", "+-+-+"},   // a single box with a join
      {"\xB3\xC3\xC5\xB4", "|+++"},
      {"\xB0\xB1\xB2\xDB\xDC\xDF", ".:####"},
      {"caf\x82 \x81" "ber \xA4o", "cafe uber no"},
      {"\x0C" "Name", "*Name"},            // the form feed of a chapter line
      {"\x10\x11\x18\x19\x1A\x1B", "><^v><"},
      {"\xE0\xE1\xE3\xF1\xF8", "asp+o"},
      {"plain ASCII ~!", "plain ASCII ~!"},
  };
  for (const auto& c : cases) EXPECT_EQ(StandIns(c.cp437), c.ascii) << c.ascii;
}

TEST(AsciiStandInTest, EveryByteGivesPrintableAscii) {
  // An int counter, since a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int b = 0; b < 256; ++b) {
    const char c = AsciiStandIn(DisplayChar(static_cast<uint8_t>(b)));
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << b;
    if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(c, static_cast<char>(b));
    }
  }
  EXPECT_EQ(AsciiStandIn(U'\uFFFD'), '?');
  EXPECT_EQ(AsciiStandIn(U'\u4E2D'), '?');
}

TEST(CellGridTest, TextThatWouldActOnTheTerminalIsReplaced) {
  CellGrid grid(20, 1);
  // ESC, a C1 control, a broken sequence and an overlong slash.
  grid.PutText(0, 0, "a\x1b[1mb\xC2\x9B" "c\xE2\x94" "d\xC0\xAF", Style::kText);
  // U+009B is a well-formed two-byte sequence and gives one U+FFFD; the truncated and the overlong
  // sequence give one for each of their bytes.
  EXPECT_EQ(grid.RowText(0), "a\uFFFD[1mb\uFFFDc\uFFFD\uFFFDd\uFFFD\uFFFD");
}

}  // namespace
}  // namespace qh
