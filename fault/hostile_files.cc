#include "fault/hostile_files.h"

#include <cstdio>
#include <random>

#include "bufio/buffile.h"
#include "compiler/line_packer.h"
#include "compiler/qbuild_driver.h"
#include "platform/fake_platform.h"
#include "reference/reference_line_code.h"
#include "shared/index_entry.h"
#include "tests/buffile_model.h"

namespace qh {
namespace {

std::vector<std::string> SampleLines() {
  std::vector<std::string> lines = {
      "Lines before the first chapter are records like any other.",
      "",
      "\fIntro  The first chapter",
      "  \xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
      "  \xBA  A framed box  \xBA",
      "  \xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
      std::string(60, '\xC4'),
      std::string("\0\0\0NULs first", 13),
      "123456789",
      "eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
      "\fUSAGE Capitals MIXED with lower case, [links] and @marks^",
      "\tTabbed\tline\twith\ttabs",
  };
  // A line of 254 characters that no table holds, no two neighbours equal:
  // the raw form, a 255-byte record.
  std::string raw;
  for (int i = 0; i < 254; ++i) raw += static_cast<char>(i % 2 ? 0x81 : 0x82);
  lines.push_back(raw);
  lines.push_back("\fThird");
  for (int i = 0; i < 30; ++i)
    lines.push_back("Line " + std::to_string(i) +
                    " of the third chapter, plain English text to pack.");
  lines.push_back("\f");
  lines.push_back("The last line has no line end");
  return lines;
}

std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

std::string WithOffset(std::string file, uint32_t offset) {
  file.replace(21, 4, Le32(offset));
  return file;
}

// A header entry with the format tag and Offset 27: records follow it.
std::string Header27() {
  return HostileSampleCompiled().substr(0, 21) + Le32(27) + std::string(2, '\0');
}

std::string Record(const std::vector<uint8_t>& bytes) {
  return std::string(1, static_cast<char>(bytes.size())) +
         std::string(bytes.begin(), bytes.end());
}

// Nibbles into record bytes, low half first, odd counts filled with 0.
std::vector<uint8_t> FromNibbles(const std::vector<uint8_t>& nibbles) {
  std::vector<uint8_t> bytes((nibbles.size() + 1) / 2, 0);
  for (size_t k = 0; k < nibbles.size(); ++k)
    bytes[k / 2] |= static_cast<uint8_t>((nibbles[k] & 15) << (k % 2 ? 4 : 0));
  return bytes;
}

}  // namespace

QunbuildOutcome ExpectQunbuild(const std::string& file) {
  if (file.size() < static_cast<size_t>(kEntrySize)) return {1, ""};
  const auto* b = reinterpret_cast<const uint8_t*>(file.data());
  const int32_t offset = static_cast<int32_t>(b[21] | b[22] << 8 | b[23] << 16 |
                                              static_cast<uint32_t>(b[24]) << 24);
  if (offset < 0) return {1, ""};
  std::vector<std::string> lines;
  for (size_t pos = static_cast<size_t>(offset); pos < file.size();) {
    const size_t L = b[pos];
    // The lines before a cut record stay as far as the output's flushes
    // passed them on.
    if (pos + 1 + L > file.size()) return {1, test::FlushedAfter(lines, lines.size(), true)};
    lines.push_back(ReferenceLine(b + pos + 1, L));
    pos += 1 + L;
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return {0, text};
}

namespace {

void Add(std::vector<HostileFile>& files, std::string name, std::string bytes,
         std::string why) {
  QunbuildOutcome e = ExpectQunbuild(bytes);
  files.push_back({name + ".HLX", std::move(bytes), std::move(why), e.exit_code,
                   e.exit_code ? kQunbuildReadError : "", std::move(e.output)});
}

std::string Numbered(const char* stem, size_t n) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s_%04zu", stem, n);
  return buf;
}

}  // namespace

std::string ReferenceLine(const uint8_t* record, size_t L) {
  const std::vector<uint8_t> line = ReferenceUnpack(record, L);
  return std::string(line.begin(), line.end());
}

std::string HostileSampleSource() {
  std::string source;
  for (const std::string& line : SampleLines()) source += line + "\r\n";
  source.resize(source.size() - 2);
  return source;
}

std::string HostileSampleCompiled() {
  static const std::string compiled = [] {
    MemoryPlatform memory;
    memory.SetFile("sample.txt", HostileSampleSource());
    if (RunQbuild({"sample.txt"}, memory) != 0) return std::string();
    return memory.FileBytes("sample.HLX");
  }();
  return compiled;
}

std::string HostileSampleText() {
  // The lines as the reader yields them: the 254-character line is followed
  // by an empty one, since the reader stops at 254 before the line end.
  MemoryPlatform memory;
  memory.SetFile("sample.txt", HostileSampleSource());
  BufFile source;
  if (BufOpen(memory, "sample.txt", kModeRead, source, kBufFileSize) != 0) return "";
  std::string text;
  ShortString line;
  while (BufReadLine(source, line, kMaxLine) == kStatusOk) text += std::string(line.view()) + "\r\n";
  BufClose(source);
  return text;
}

std::vector<HostileFile> HostileFiles() {
  std::vector<HostileFile> files;
  const std::string good = HostileSampleCompiled();
  const uint32_t size = static_cast<uint32_t>(good.size());

  for (size_t k = 0; k < good.size(); ++k)
    Add(files, Numbered("cut", k), good.substr(0, k), "cut to " + std::to_string(k) + " bytes");

  const struct {
    const char* name;
    uint32_t offset;
  } offsets[] = {
      {"offset_minus1", 0xFFFFFFFFu}, {"offset_0", 0},          {"offset_1", 1},
      {"offset_26", 26},              {"offset_size", size},    {"offset_size_plus1", size + 1},
      {"offset_int32_max", 0x7FFFFFFFu}, {"offset_top_bit", 0x80000000u},
  };
  for (const auto& o : offsets)
    Add(files, o.name, WithOffset(good, o.offset), "header Offset " + std::to_string(o.offset));

  // Short files that are not a cut of the sample.
  Add(files, "short_ff26", std::string(26, '\xFF'), "26 bytes of 0xFF");
  Add(files, "short_zero26", std::string(26, '\0'), "26 zero bytes");
  Add(files, "short_header_only", Header27().substr(0, 25), "a header without LineCount");

  // A length byte as the file's last byte.
  for (int L : {0, 1, 2, 255})
    Add(files, "last_length_" + std::to_string(L), good + static_cast<char>(L),
        "a length byte " + std::to_string(L) + " at the end");

  // Table numbers 12..15 between good records.
  const std::string e_record = Record({0x21});  // "e"
  for (uint8_t t = 12; t <= 15; ++t) {
    std::string body = Header27() + e_record;
    body += Record({static_cast<uint8_t>(0x20 | t)});
    body += Record({static_cast<uint8_t>(0x80 | t), 0x07, 0xFF, 0x0F});
    std::vector<uint8_t> long_record(255, 0x11);
    long_record[0] = static_cast<uint8_t>(0x10 | t);
    body += Record(long_record);
    body += e_record;
    Add(files, "table_" + std::to_string(t), body, "table number " + std::to_string(t));
  }

  // Codes that would give more than 255 characters.
  {
    std::vector<uint8_t> runs = {1, 2};  // table 1, "e"
    for (int i = 0; i < 4; ++i) runs.insert(runs.end(), {0, 15, 15});  // 4 x 127
    std::vector<uint8_t> nul_runs = {3};
    for (int i = 0; i < 3; ++i) nul_runs.insert(nul_runs.end(), {0, 15, 15});
    std::vector<uint8_t> table_codes(255, 0x11);  // 509 blanks
    std::vector<uint8_t> literals(255, 0x9E);     // 'i' literals, then 0x9E...
    literals[0] = 0xE1;
    std::vector<uint8_t> high(255);
    for (size_t i = 0; i < high.size(); ++i) high[i] = i % 3 == 0 ? 0x01 : 0x70;
    std::string body = Header27() + Record(FromNibbles(runs)) + Record(FromNibbles(nul_runs)) +
                       Record(table_codes) + Record(literals) + Record(high) + e_record;
    Add(files, "over_255", body, "runs, table codes and literals past 255 characters");
  }

  // Codes cut off by the end of their record.
  {
    const std::vector<std::vector<uint8_t>> cut = {
        {1, 9},           // a literal without its second nibble
        {1, 2, 0, 3},     // a high literal without its last nibble
        {1, 2, 0, 9},     // a run code without its count's low nibble
        {1, 2, 0},        // an escape nibble as the last nibble
        {1, 0, 9, 15, 2, 2, 0, 12},
    };
    std::string body = Header27();
    for (const auto& nibbles : cut) {
      std::vector<uint8_t> bytes = FromNibbles(nibbles);
      // An even count puts the cut at the record's very end.
      body += Record(bytes);
    }
    body += e_record;
    Add(files, "cut_codes", body, "codes cut off by the end of the record");
  }

  // Random bytes from a fixed seed. mt19937's sequence is fixed by the
  // language; its raw output is used directly, since the distributions are
  // not.
  std::mt19937 random(20261222);
  auto bytes = [&random](size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(random() & 0xFF);
    return s;
  };
  for (size_t i = 0; i < 32; ++i)
    Add(files, Numbered("random", i), bytes(random() % 700), "random bytes");
  for (size_t i = 0; i < 64; ++i)
    Add(files, Numbered("random_records", i), Header27() + bytes(random() % 3000),
        "a good header, then random bytes");
  for (size_t i = 0; i < 64; ++i) {
    // Whole records of random bytes: every record gets decoded.
    std::string body = Header27();
    for (int r = 1 + random() % 19; r > 0; --r) {  // a header alone is a sound, empty file
      std::string rec = bytes(random() % 256);
      body += static_cast<char>(rec.size());
      body += rec;
    }
    Add(files, Numbered("random_framed", i), body, "whole records of random bytes");
  }
  // What qbuild left with exit 0 before a read that failed after some
  // bytes came was reported: the copy of its scratch file behind the index
  // ended at the short read, as at the end of the file.
  {
    MemoryPlatform memory;
    FaultPlatform platform(memory);
    memory.SetFile("left.txt", HostileSampleSource());
    platform.AddFault({FakeOp::kRead, 1, false, 0, 500, "left.HLC"});
    if (RunQbuild({"left.txt"}, platform) == 0)
      Add(files, "left_copy_cut", memory.FileBytes("left.HLX"),
          "the copy of the scratch file cut short by a failing read");
  }
  // And before it saw that its compiled file was its scratch file (a link):
  // index and records written over one another in the one file.
  {
    MemoryPlatform memory;
    FaultPlatform platform(memory);
    platform.BlindToLinks();
    memory.SetFile("left.txt", HostileSampleSource());
    memory.SetFile("left.HLC", "");
    memory.Link("left.HLC", "left.HLX");
    if (RunQbuild({"left.txt"}, platform) == 0)
      Add(files, "left_linked", memory.FileBytes("left.HLX"),
          "the compiled file that was its own scratch file");
  }
  return files;
}

}  // namespace qh
