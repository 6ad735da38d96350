#include "reading/record_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "compiler/line_packer.h"

namespace qh {
namespace {

struct Case {
  const char* what;
  std::vector<uint8_t> record;
  RecordDamage damage;
  const char* says;  // part of DescribeDamage
};

TEST(RecordCheckTest, TellsEachDamage) {
  const Case cases[] = {
      {"empty line", {}, RecordDamage::kNone, "sound"},
      {"e, table 1", {0x21}, RecordDamage::kNone, "sound"},
      {"x, raw form", {0x80, 0x07}, RecordDamage::kNone, "sound"},
      {"aaaa: table code and run", {0x51, 0x80, 0x03}, RecordDamage::kNone, "sound"},
      {"table 12", {0x2C}, RecordDamage::kTableNumber, "table number 12"},
      {"table 15", {0x0F, 0x00}, RecordDamage::kTableNumber, "table number 15"},
      // nibbles 1 8: a literal code without its second nibble
      {"cut literal", {0x81}, RecordDamage::kCutCode, "cut off"},
      // nibbles 1 2 0 3: a high literal without its last nibble
      {"cut high literal", {0x21, 0x30}, RecordDamage::kCutCode, "cut off"},
      // nibbles 1 2 0 F F 0 F F: e and two runs of 127
      {"255 characters", {0x21, 0xF0, 0x0F, 0xFF}, RecordDamage::kTooManyChars,
       "255 characters"},
      // nibbles 1 F 8 0: x as a literal, 2 bytes for 1 character
      {"packed longer than line", {0xF1, 0x08}, RecordDamage::kPackedTooLong,
       "2 bytes for 1 character,"},
      {"e under table 3", {0x23}, RecordDamage::kNotPackerCoding, "not the record"},
      {"raw x with a fill nibble 1", {0x80, 0x17}, RecordDamage::kNotPackerCoding, ""},
      {"raw empty line", {0x00}, RecordDamage::kNotPackerCoding, ""},
      // nibbles 1 0 8 1: a run of 1
      {"run of one", {0x01, 0x18}, RecordDamage::kPackedTooLong, ""},
  };
  for (const Case& c : cases) {
    const RecordCheck check = CheckRecord(c.record.data(), c.record.size());
    EXPECT_EQ(check.damage, c.damage) << c.what;
    EXPECT_NE(DescribeDamage(check, c.record.size()).find(c.says), std::string::npos)
        << c.what << ": " << DescribeDamage(check, c.record.size());
  }
}

// Every record the packer writes is sound: text, drawing, runs and every
// byte value, lengths 0 to 254.
TEST(RecordCheckTest, EveryPackedLineIsSound) {
  std::mt19937 random(20261222);
  const std::string alphabets[] = {
      "etaoin shrdlu", "\xC4\xCD\xBA\xB3 -'0", "ABC", std::string("\0\0x", 3)};
  uint8_t record[kMaxRecord];
  for (int i = 0; i < 3000; ++i) {
    const size_t n = i % 255;
    std::vector<uint8_t> line(n);
    const std::string& alphabet = alphabets[i % 4];
    for (auto& c : line)
      c = i % 5 == 4 ? static_cast<uint8_t>(random())
                     : static_cast<uint8_t>(alphabet[random() % alphabet.size()]);
    // Stretches longer than one run can hold.
    if (i % 7 == 6) std::fill(line.begin(), line.end(), line.empty() ? 0 : line[0]);
    const size_t L = PackLine(line.data(), n, record);
    EXPECT_EQ(CheckRecord(record, L).damage, RecordDamage::kNone) << "line " << i;
  }
}

}  // namespace
}  // namespace qh
