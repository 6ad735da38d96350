#include "compiler/line_packer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qh {
namespace {

std::string Pack(const std::string& line) {
  uint8_t out[kMaxRecord];
  size_t n = PackLine(reinterpret_cast<const uint8_t*>(line.data()), line.size(), out);
  return std::string(reinterpret_cast<const char*>(out), n);
}

struct Golden {
  const char* what;
  std::string line;
  std::vector<uint8_t> record;  // the L bytes behind the length byte
};

// Each record written out by hand from the line code.
const std::vector<Golden>& Goldens() {
  static const std::vector<Golden> goldens = {
      {"empty line: empty record", "", {}},
      {"e: tables 1,3,4,7 tie, table 1", "e", {0x21}},
      {"I: tables 2,5,8,9 tie, table 2", "I", {0x12}},
      {"x: literal would lengthen it, raw form", "x", {0x80, 0x07}},
      {"aaaa: table code and a run of 3", "aaaa", {0x51, 0x80, 0x03}},
      {"eee: table code and a run of 2", "eee", {0x21, 0x80, 0x02}},
      {"aab: two equal characters make no run", "aab", {0x51, 0xE5, 0x02}},
      {"TAB Tab TAB line: tables 1 and 4 tie at 4", "\tTab\tline",
       {0x81, 0xD9, 0x54, 0x2E, 0x98, 0xCE, 0x67, 0x02}},
      {"digits 1-9: raw form", "123456789",
       {0x10, 0x23, 0x33, 0x43, 0x53, 0x63, 0x73, 0x83, 0x93, 0x03}},
      {"digits 1-9 0: table 11, packed form as long as the line", "1234567890",
       {0xBB, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0x79}},
      {"forty 0xC4: table 4, a run of 39", std::string(40, '\xC4'), {0x14, 0xA0, 0x07}},
      {"NUL NUL x: a run of the starting NUL", std::string("\0\0x", 3), {0x01, 0x28, 0x8F}},
      {"tea 0x82: a high literal last", "tea\x82", {0x41, 0x52, 0x00, 0x02}},
      {"box line: table 11 wins with 4", "\xBA Box \xBA",
       {0x3B, 0xC1, 0xE2, 0xFF, 0x18, 0x03}},
      // A stretch longer than a run can hold: run of 127 after the first
      // 'e', then a run of 2 for the remaining two (three in all repeat the
      // previous character).
      {"130 e: runs capped at 127", std::string(130, 'e'), {0x21, 0xF0, 0x0F, 0x28}},
      {"128 e: table code and a run of 127", std::string(128, 'e'), {0x21, 0xF0, 0x0F}},
      // The 129th 'e' has no equal character after it: a table code.
      {"129 e: run of 127 then a table code", std::string(129, 'e'), {0x21, 0xF0, 0x2F}},
  };
  return goldens;
}

TEST(PackLineTest, GoldenRecords) {
  for (const Golden& g : Goldens()) {
    std::string want(g.record.begin(), g.record.end());
    EXPECT_EQ(Pack(g.line), want) << g.what;
  }
}

TEST(PackLineTest, HighCharactersWithoutNeighboursUseAllOf255Bytes) {
  std::string line;
  for (int i = 0; i < 254; ++i) line += static_cast<char>(0x80 + (i % 2 ? 0x11 : 0x22));
  std::string record = Pack(line);
  ASSERT_EQ(record.size(), 255u);
  EXPECT_EQ(record[0] & 0x0F, 0) << "raw form";
  EXPECT_EQ(static_cast<uint8_t>(record[0]) >> 4, line[0] & 0x0F);
  EXPECT_EQ(static_cast<uint8_t>(record[254]), static_cast<uint8_t>(line[253]) >> 4);
}

// The short-string form takes a source line, which cannot hold a 255th
// character, and no other short string.
template <typename Line>
constexpr bool kPacks = requires(const Line& line, ShortString& packed) { PackLine(line, packed); };
static_assert(kPacks<SourceLine> && !kPacks<ShortString>);

TEST(PackLineTest, ShortStringFormMatchesSpanForm) {
  SourceLine line;
  ShortString packed;
  std::string high;  // no table character, no two neighbours alike: the raw form
  for (int i = 0; i < 300; ++i) high += static_cast<char>(i % 2 ? 0x81 : 0x82);
  for (const std::string& text : {std::string("\fIndex  The first chapter"), high}) {
    line.assign(text);
    PackLine(line, packed);
    EXPECT_EQ(packed.view(), Pack(text.substr(0, kMaxLine)));
  }
  EXPECT_EQ(line.length, kMaxLine);  // assign cut the longer text to the type's capacity
  EXPECT_EQ(packed.length, kMaxLine + 1);
}

}  // namespace
}  // namespace qh
