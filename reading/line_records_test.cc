/*
 * Tests the block reader and the record decoder against help files compiled in memory. Source
 * makes the text, CompiledHelp compiles it, and the tests then read the bytes back through a
 * memory platform, at times after changing or cutting them. Expected positions and counts come
 * from walking the raw bytes or from the known number of source lines, not from the reader under
 * test. The last test needs no file: it compares DecodeLineRecord with the unpacker and the full
 * record check on generated records.
 */
#include "qhelp/line_records.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "compiler/line_packer.h"
#include "decompiler/line_unpacker.h"
#include "platform/fake_platform.h"
#include "reading/help_file.h"
#include "reading/record_blocks.h"
#include "reading/record_check.h"
#include "tests/compiled_help.h"

namespace qh {
namespace {

std::string Source(int lines) {
  std::string s = "front\r\n";
  for (int i = 0; i < lines; ++i) {
    if (i % 50 == 0) s += "\fChapter " + std::to_string(i) + "\r\n";
    s += "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 90), 'x') + "\r\n";
  }
  return s;
}

// Reads the four bytes at 21 to 24, lowest first, by starting from the highest: 51 00 00 00 in hex
// gives 0x51 = 81, which is 27 * 3.
int32_t HeaderOffset(const std::string& bytes) {
  int32_t offset = 0;
  for (int i = 3; i >= 0; --i) offset = offset << 8 | static_cast<uint8_t>(bytes[21 + i]);
  return offset;
}

// The shift is done unsigned, so that -1 is written as four FF bytes.
void SetHeaderOffset(std::string& bytes, int32_t offset) {
  for (int i = 0; i < 4; ++i) bytes[21 + i] = static_cast<char>(static_cast<uint32_t>(offset) >> (8 * i));
}

// Every block that a reader gives, up to the empty one at the end.
struct Blocks {
  std::vector<RecordBlock> blocks;
  int code = 0;
};

// On a failure the blocks read before it are kept beside the code, which the read failure test
// relies on.
Blocks ReadAllBlocks(LineRecordReader& reader, size_t max_records) {
  Blocks read;
  RecordBlock block;
  for (;;) {
    if ((read.code = reader.ReadBlock(max_records, &block)) != 0) return read;
    if (block.count == 0) return read;
    read.blocks.push_back(block);
  }
}

// memory is declared before reader, which holds a reference to it. The constructor uses EXPECT,
// since gtest's ASSERT macros return from the function and cannot stand in a constructor.
struct Opened {
  MemoryPlatform memory;
  LineRecordReader reader{memory};
  RecordsHeader header;

  explicit Opened(const std::string& bytes) {
    memory.SetFile("f.HLX", bytes);
    EXPECT_EQ(reader.Open("f.HLX"), 0);
    EXPECT_EQ(reader.ReadHeader(&header), 0);
  }
};

// The blocks hold every record from the header's Offset on, whole and in
// file order: max_records each, fewer only at the end.
TEST(LineRecordReaderTest, BlocksHoldEveryRecordWholeInFileOrder) {
  const std::string bytes = CompiledHelp(Source(3000));
  const uint64_t offset = static_cast<uint64_t>(HeaderOffset(bytes));
  // The file has 3061 records. Blocks of 7 come to 437 full ones and a last one of 2; the bound of
  // 100000 is more than the file holds, so a single block must bring them all.
  for (size_t max_records : {1, 7, 512, 100000}) {
    Opened f(bytes);
    ASSERT_EQ(f.header.state, RecordsHeader::State::kSound);
    EXPECT_TRUE(f.header.tagged);
    EXPECT_EQ(f.header.offset, static_cast<int32_t>(offset));
    ASSERT_EQ(f.reader.GoToRecords(), 0);
    const Blocks read = ReadAllBlocks(f.reader, max_records);
    ASSERT_EQ(read.code, 0);
    std::string joined;
    uint64_t position = offset, number = 0;
    for (size_t b = 0; b < read.blocks.size(); ++b) {
      const RecordBlock& block = read.blocks[b];
      EXPECT_EQ(block.position, position) << max_records;
      EXPECT_EQ(block.number, number) << max_records;
      if (b + 1 < read.blocks.size()) {
        EXPECT_EQ(block.count, max_records);
      }
      EXPECT_LE(block.count, max_records);
      size_t at = 0;
      // A record is its length byte and that many bytes more. Landing exactly on block.size shows
      // that the block ends between two records.
      for (size_t i = 0; i < block.count; ++i) at += 1 + block.bytes[at];
      EXPECT_EQ(at, block.size) << max_records;
      joined.append(reinterpret_cast<const char*>(block.bytes.data()), block.size);
      position += block.size;
      number += block.count;
    }
    EXPECT_EQ(joined, bytes.substr(offset)) << max_records;
    // The front line, 3000 numbered lines and 3000 / 50 = 60 chapter lines.
    EXPECT_EQ(number, 3000u + 3000u / 50 + 1);
    CutRecord cut;
    EXPECT_FALSE(f.reader.CutOff(&cut));
  }
}

TEST(LineRecordReaderTest, TellsOfARecordThatTheEndCutsOff) {
  std::string bytes = CompiledHelp(Source(100));
  // The last record: walk the records from the Offset.
  size_t last = static_cast<size_t>(HeaderOffset(bytes)), records = 0;
  // Stops at the record whose end reaches the end of the file. records then counts those before
  // it, which is also its number, counted from 0.
  while (last + 1 + static_cast<uint8_t>(bytes[last]) < bytes.size()) {
    last += 1 + static_cast<uint8_t>(bytes[last]);
    ++records;
  }
  const size_t length = static_cast<uint8_t>(bytes[last]);
  // Takes three bytes off the last record but leaves its length byte, so the reader can still tell
  // the full length from what is present.
  bytes.resize(bytes.size() - 3);
  Opened f(bytes);
  ASSERT_EQ(f.reader.GoToRecords(), 0);
  const Blocks read = ReadAllBlocks(f.reader, 512);
  ASSERT_EQ(read.code, 0);
  const RecordBlock& end = read.blocks.back();
  EXPECT_EQ(end.position + end.size, last);
  CutRecord cut;
  ASSERT_TRUE(f.reader.CutOff(&cut));
  EXPECT_EQ(cut.position, last);
  EXPECT_EQ(cut.number, records);
  EXPECT_EQ(cut.length, length);
  EXPECT_EQ(cut.present, length - 3);
}

// Whatever the index holds, the records are read from the header's Offset
// on, as the decompiler reads them; the header says what is wrong.
TEST(LineRecordReaderTest, HeaderTellsWhatIsWrongAndRecordsStartAtItsOffset) {
  const std::string sound = CompiledHelp(Source(10));
  const int32_t offset = HeaderOffset(sound);
  struct Case {
    const char* what;
    std::string bytes;
    RecordsHeader::State state;
    std::string problem;
    bool tagged;
  };
  std::string odd = sound, negative = sound, past = sound, untagged = sound;
  // One more than a multiple of 27 is no multiple of 27.
  SetHeaderOffset(odd, offset + 1);
  SetHeaderOffset(negative, -1);
  // 54000 is 27 * 2000, so it passes the test for whole entries and fails for lying past the end
  // of this small file.
  SetHeaderOffset(past, 54000);
  // Spoils the format tag but not the Offset: a wrong tag shows in tagged and leaves the state
  // kSound.
  untagged[1] = '?';
  const Case cases[] = {
      {"sound", sound, RecordsHeader::State::kSound, "", true},
      {"untagged", untagged, RecordsHeader::State::kSound, "", false},
      {"short", sound.substr(0, 26), RecordsHeader::State::kTooShort,
       "not a compiled help file: 26 bytes, shorter than its header entry (27 bytes)", false},
      {"odd", odd, RecordsHeader::State::kBadOffset,
       "header Offset " + std::to_string(offset + 1) + " is not 27 times the number of entries",
       true},
      {"negative", negative, RecordsHeader::State::kBadOffset,
       "header Offset -1 is negative (an unfinished file holds -1)", true},
      {"past the end", past, RecordsHeader::State::kBadOffset,
       "header Offset 54000 lies past the end of the file (" + std::to_string(past.size()) +
           " bytes)",
       true},
  };
  for (const Case& c : cases) {
    Opened f(c.bytes);
    EXPECT_EQ(f.header.state, c.state) << c.what;
    EXPECT_EQ(f.header.problem, c.problem) << c.what;
    EXPECT_EQ(f.header.tagged, c.tagged) << c.what;
    // A file that is too short gives no Offset, and a negative one is no position to start from.
    if (c.state == RecordsHeader::State::kTooShort || f.header.offset < 0) continue;
    ASSERT_EQ(f.reader.GoToRecords(), 0) << c.what;
    const Blocks read = ReadAllBlocks(f.reader, 512);
    ASSERT_EQ(read.code, 0) << c.what;
    const uint64_t from = static_cast<uint64_t>(f.header.offset);
    // Starting past the end is no read error: the first block is simply empty.
    if (from >= c.bytes.size()) {
      EXPECT_TRUE(read.blocks.empty()) << c.what;
      continue;
    }
    // The first record begins there, whole or cut off by the end.
    CutRecord cut;
    // With the odd Offset, a byte inside the first record is taken for a length. It may ask for
    // more bytes than the file has left, and then there is no whole record but a cut one.
    if (read.blocks.empty()) {
      ASSERT_TRUE(f.reader.CutOff(&cut)) << c.what;
      EXPECT_EQ(cut.position, from) << c.what;
      EXPECT_EQ(cut.length, static_cast<uint8_t>(c.bytes[from])) << c.what;
      continue;
    }
    EXPECT_EQ(read.blocks[0].position, from) << c.what;
    EXPECT_EQ(read.blocks[0].bytes[0], static_cast<uint8_t>(c.bytes[from])) << c.what;
  }
}

// A read that fails, also after some bytes came, ends the reading with its
// code.
TEST(LineRecordReaderTest, ReadFailureIsReturned) {
  const std::string bytes = CompiledHelp(Source(3000));
  for (long short_to : {-1L, 100L}) {
    MemoryPlatform memory;
    memory.SetFile("f.HLX", bytes);
    FaultPlatform faults(memory);
    LineRecordReader reader(faults);
    ASSERT_EQ(reader.Open("f.HLX"), 0);
    RecordsHeader header;
    ASSERT_EQ(reader.ReadHeader(&header), 0);
    ASSERT_EQ(reader.GoToRecords(), 0);
    // Added after the header is read, so that the failure falls within ReadAllBlocks.
    faults.AddFault({FakeOp::kRead, 2, false, EIO, short_to, ""});
    const Blocks read = ReadAllBlocks(reader, 512);
    EXPECT_EQ(read.code, EIO) << short_to;
    // Records that came before the failing read are still handed out.
    EXPECT_FALSE(read.blocks.empty()) << short_to;
  }
  MemoryPlatform memory;
  LineRecordReader reader(memory);
  EXPECT_EQ(reader.Open("missing.HLX"), ENOENT);
}

TEST(LineRecordReaderTest, KnowsItsFileUnderAnotherName) {
  MemoryPlatform memory;
  memory.SetFile("f.HLX", CompiledHelp(Source(10)));
  // A second name for the same file: IsFile must go by the file's identity and not compare names.
  // A name that does not exist gives false.
  memory.Link("f.HLX", "link.HLX");
  memory.SetFile("other.HLX", "x");
  LineRecordReader reader(memory);
  ASSERT_EQ(reader.Open("f.HLX"), 0);
  EXPECT_TRUE(reader.IsFile("f.HLX"));
  EXPECT_TRUE(reader.IsFile("link.HLX"));
  EXPECT_FALSE(reader.IsFile("other.HLX"));
  EXPECT_FALSE(reader.IsFile("missing.HLX"));
}

// A block bound by bytes is what one read brings, less a record that its
// end cuts, which begins the next block.
TEST(RecordBlockReaderTest, ABlockBoundByBytesIsWhatOneReadBrings) {
  const std::string bytes = CompiledHelp(Source(3000));
  const uint64_t offset = static_cast<uint64_t>(HeaderOffset(bytes));
  // Much smaller than the file, so that many reads are needed and records get cut at their ends.
  constexpr size_t kPiece = 4096;
  MemoryPlatform memory;
  memory.SetFile("f.HLX", bytes);
  // No fault is added here; the platform serves to count the calls.
  FaultPlatform logged(memory);
  HelpFileReader file(logged);
  ASSERT_EQ(file.Open("f.HLX"), 0);
  RecordBlockReader blocks(file, kPiece);
  ASSERT_EQ(blocks.Start(offset), 0);
  std::string joined;
  RecordBlock block;
  for (;;) {
    const int reads_before = logged.Calls(FakeOp::kRead);
    ASSERT_EQ(blocks.Next(SIZE_MAX, kPiece, &block), 0);
    if (block.count == 0) break;
    const int reads = logged.Calls(FakeOp::kRead) - reads_before;
    // Blocks near the end of the file are left out, since a read there may bring less than a full
    // piece.
    if (block.position + block.size + kPiece < bytes.size()) {
      EXPECT_EQ(reads, 1) << block.position;
      // A record takes at most 1 + 255 bytes, so the part of one cut at the end of a read is at
      // most 255: a block holds at least 4096 - 255 = 3841 bytes.
      EXPECT_GT(block.size, kPiece - 256) << block.position;
    }
    joined.append(reinterpret_cast<const char*>(block.bytes.data()), block.size);
  }
  EXPECT_EQ(joined, bytes.substr(offset));
  // Every read is by position: the file pointer is never moved.
  EXPECT_EQ(logged.Calls(FakeOp::kSeek), 0);
}

// The quick test of a sound record (packing its line again) finds what the
// full check finds, for records of the packer, damaged ones and noise.
TEST(DecodeLineRecordTest, DamageIsWhatTheRecordCheckFinds) {
  // A fixed seed gives the same records on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::vector<std::vector<uint8_t>> records;
  for (int i = 0; i < 20000; ++i) {
    uint8_t line[kMaxLine];
    // The length runs from 0 to kMaxLine, both included, so empty and full lines are covered.
    const size_t n = random() % (kMaxLine + 1);
    const bool plain = i % 2 == 0;
    for (size_t k = 0; k < n; ++k)
      line[k] = static_cast<uint8_t>(plain ? " etaoinshr"[random() % 10] : random() % 256);
    uint8_t packed[kMaxRecord];
    const size_t L = PackLine(line, n, packed);
    std::vector<uint8_t> record(packed, packed + L);
    // Of every three records the first stays as packed, the second gets one bit flipped and the
    // third becomes noise of 0 to 255 bytes. An empty record has no byte to flip, and random() % 0
    // would be undefined, hence the test of L.
    if (i % 3 == 1 && L > 0) record[random() % L] ^= static_cast<uint8_t>(1u << (random() % 8));
    if (i % 3 == 2) {
      record.resize(random() % 256);
      for (uint8_t& b : record) b = static_cast<uint8_t>(random() % 256);
    }
    // The length byte goes in last, so that it fits the final size and the flipped bit falls in
    // the codes.
    record.insert(record.begin(), static_cast<uint8_t>(record.size()));
    records.push_back(std::move(record));
  }
  size_t damaged = 0;
  for (const std::vector<uint8_t>& record : records) {
    const size_t L = record[0];
    Line line;
    DecodeLineRecord(record.data(), &line);
    uint8_t text[kMaxText];
    const size_t n = UnpackLine(record.data() + 1, L, text);
    // The text must come out the same for damaged records too, not just for sound ones.
    EXPECT_EQ(line.bytes, std::string(reinterpret_cast<const char*>(text), n));
    const RecordCheck check = CheckRecord(record.data() + 1, L);
    // CheckRecord runs here on sound records as well, where DecodeLineRecord may have settled the
    // matter without it.
    ASSERT_EQ(line.sound(), check.damage == RecordDamage::kNone);
    // The two enums name the same damages in the same order.
    EXPECT_EQ(static_cast<int>(line.damage), static_cast<int>(check.damage));
    EXPECT_EQ(line.problem, line.sound() ? "" : DescribeDamage(check, L));
    damaged += !line.sound();
  }
  // Guards the test itself: both outcomes must be common, or the comparison would show little. The
  // 6667 records left as packed should be sound, so at most 13333 can be damaged; a flipped bit
  // may also happen to give another sound record, so the count is only bounded.
  EXPECT_GT(damaged, 5000u);
  EXPECT_LT(damaged, 15000u);
}

}  // namespace
}  // namespace qh
