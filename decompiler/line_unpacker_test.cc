#include "decompiler/line_unpacker.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "compiler/line_packer.h"

namespace qh {
namespace {

std::string Unpack(const std::vector<uint8_t>& record) {
  uint8_t line[kMaxText];
  size_t n = UnpackLine(record.data(), record.size(), line);
  return std::string(reinterpret_cast<const char*>(line), n);
}

struct Golden {
  const char* what;
  std::vector<uint8_t> record;
  std::string line;
};

TEST(UnpackLineTest, GoldenRecords) {
  const std::vector<Golden> goldens = {
      {"L = 0: empty line", {}, ""},
      {"table 1, table code 2", {0x21}, "e"},
      {"table 2, table code 1", {0x12}, "I"},
      {"raw form of one character", {0x80, 0x07}, "x"},
      {"raw form without characters", {0x00}, ""},
      {"raw form of nine digits",
       {0x10, 0x23, 0x33, 0x43, 0x53, 0x63, 0x73, 0x83, 0x93, 0x03}, "123456789"},
      {"fill nibble read as an escape ends the line", {0x51, 0x80, 0x03}, "aaaa"},
      {"run at the start gives NULs", {0x01, 0x28, 0x8F}, std::string("\0\0x", 3)},
      {"table 4 and a run of 39", {0x14, 0xA0, 0x07}, std::string(40, '\xC4')},
      {"high literal last", {0x41, 0x52, 0x00, 0x02}, "tea\x82"},
      {"tabs and literals", {0x81, 0xD9, 0x54, 0x2E, 0x98, 0xCE, 0x67, 0x02}, "\tTab\tline"},
      {"table 11", {0xBB, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0x79}, "1234567890"},
      {"run count 0 appends nothing", {0x21, 0x80, 0x00}, "e"},
      // Damaged records: never past the record, never over 255 characters.
      {"table number 12", {0x2C, 0x22}, ""},
      {"table number 15", {0xFF}, ""},
      {"literal cut off after its first nibble", {0x81}, ""},
      {"escape and one nibble cut off", {0x21, 0x80}, "e"},
  };
  for (const Golden& g : goldens) EXPECT_EQ(Unpack(g.record), g.line) << g.what;
}

TEST(UnpackLineTest, RawRecordOf255BytesGives254Characters) {
  std::vector<uint8_t> record(255);
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 37 + 16);
  record[0] &= 0xF0;  // table number 0
  std::string line = Unpack(record);
  ASSERT_EQ(line.size(), 254u);
  for (size_t k = 0; k < line.size(); ++k)
    ASSERT_EQ(static_cast<uint8_t>(line[k]), (record[k] >> 4) | ((record[k + 1] & 15) << 4));
}

TEST(UnpackLineTest, RunsBeyond255CharactersAreCut) {
  // Table 1, 'e', then the nibbles 0 F F (a run of 127) over and over.
  std::vector<uint8_t> record = {0x21};
  for (int i = 0; i < 40; ++i) record.insert(record.end(), {0xF0, 0x0F, 0xFF});
  std::string line = Unpack(record);
  EXPECT_EQ(line.size(), kMaxText);
}

// Every line the packer can meet comes back byte for byte.
TEST(UnpackLineTest, RoundTripThroughPackLine) {
  std::vector<std::string> lines;
  for (int c = 0; c < 256; ++c) {
    lines.push_back(std::string(1, static_cast<char>(c)));
    lines.push_back(std::string("a") + static_cast<char>(c) + "b");
  }
  std::string every;
  for (int c = 0; c < 254; ++c) every += static_cast<char>(c);
  lines.push_back(every);
  for (int c : {0, 32, 101, 0xC4, 0xFF}) {
    for (size_t n = 1; n <= 254; ++n) {
      lines.push_back(std::string(n, static_cast<char>(c)));
      lines.push_back("x" + std::string(n - 1, static_cast<char>(c)));
    }
  }
  for (const char* table : {" eotani", "IMNE UT", "aeiou t", "\xC4\xCD \tet", "AEIOU T",
                            ".[]@^ \t", " e[]@^\t", "@[]^IEM", "ENOI RA", "OESTRP_",
                            " '\xBA\xB3-\xCD" "0"}) {
    std::string line;
    while (line.size() + 7 <= 254) line += table;
    lines.push_back(line);
  }
  std::mt19937 random(20261222);
  for (int i = 0; i < 20000; ++i) {
    size_t n = random() % 255;
    std::string line;
    int alphabet = 1 + static_cast<int>(random() % 256);
    for (size_t k = 0; k < n; ++k) {
      // Mostly from a small alphabet, so runs and table characters appear.
      line += static_cast<char>(random() % 4 == 0 ? random() % 256 : random() % alphabet);
    }
    lines.push_back(line);
  }
  for (const std::string& line : lines) {
    uint8_t record[kMaxRecord];
    size_t n = PackLine(reinterpret_cast<const uint8_t*>(line.data()), line.size(), record);
    ASSERT_LE(n, kMaxRecord);
    if (n > 0 && (record[0] & 15) == 0) {
      ASSERT_EQ(n, line.size() + 1) << "raw form";
    } else if (n > 0) {
      ASSERT_LE(n, line.size()) << "packed form no longer than the line";
    }
    uint8_t back[kMaxText];
    size_t m = UnpackLine(record, n, back);
    ASSERT_EQ(std::string(reinterpret_cast<char*>(back), m), line);
  }
}

}  // namespace
}  // namespace qh
