/*
 * Checks the BufFile operations against an in-memory platform, a wrapper that injects failing or
 * short calls, and once a real file under a size limit. Reading cases run through ReadLines, which
 * checks the cursor at each call and collects lines with their statuses. Writing cases mostly use
 * Writer, whose log shows which writes reached the system and when. There the bytes in the file
 * plus those still pending must equal what was written, so a lost, doubled or misplaced byte
 * shows. Many expected numbers come from the 1000-byte BufFile, which has 980 data bytes behind
 * its 20-byte header.
 */
#include "bufio/buffile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "platform/posix_platform.h"

namespace qh {
namespace {

// ---- helpers ----

std::string Escaped(const std::string& s) {
  // Control characters, high bytes and the backslash come out as hex, so a stray line end is
  // visible in a failure message: a CR prints as \x0d.
  std::string out;
  // Taken as unsigned: a negative char would be widened with its sign and print as eight hex
  // digits instead of two.
  for (unsigned char c : s) {
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

// The status is compared together with the text, so a right line with a wrong status still fails.
// The defaulted comparison is what lets whole lists be checked with one EXPECT_EQ.
struct Got {
  std::string line;
  Status status;
  bool operator==(const Got&) const = default;
};

// gtest finds this operator when it prints a failed comparison; without it the message would show
// the raw bytes of the object.
[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const Got& g) {
  return out << "{\"" << Escaped(g.line) << "\", " << g.status << "}";
}

std::string Pattern(size_t n, unsigned seed = 0) {
  std::string s(n, '\0');
  // 251 is prime, so the sequence repeats only after 251 bytes and a shifted or repeated stretch
  // is noticed. The seed moves the start: seed 0 gives 0, 7, 14 and seed 1 gives 1, 8, 15. Values
  // 10, 13 and 26 occur too, so the blocks also contain line-end bytes.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + seed) % 251);
  return s;
}

// The pointer is into the string itself, so the string must outlive the call that uses it; the
// tests keep their blocks in named variables.
const uint8_t* U8(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

// A copy of the 20 header bytes, which lets a test compare the header before and after a call in
// one step and so catch a change in a field it did not think of.
std::vector<uint8_t> HeaderBytes(const BufFile& f) {
  std::vector<uint8_t> bytes(kBufHeaderSize);
  std::memcpy(bytes.data(), &f, kBufHeaderSize);
  return bytes;
}

// Meaningful while writing: the bytes between the header and BufIndex are those not yet flushed.
// In a file being read the same range holds bytes already taken.
std::string Pending(const BufFile& f) {
  return std::string(reinterpret_cast<const char*>(f.Data),
                     f.BufIndex - kBufHeaderSize);
}

// Reads every line of bytes through a BufFile of the given size, checking
// the reading invariant after each call. The list ends with the first
// failing status; a further call must give the end of the file again.
std::vector<Got> ReadLines(const std::string& bytes, uint16_t max,
                           uint16_t size) {
  MemoryPlatform os;
  os.SetFile("in", bytes);
  BufFile f;
  std::vector<Got> got;
  Status open = BufOpen(os, "in", kModeRead, f, size);
  EXPECT_EQ(open, kStatusOk);
  if (open != kStatusOk) return got;
  // With max at least 1, a successful call takes at least one byte, so the input's length bounds
  // the number of lines. The guard turns a reader that never reaches the end into a failed
  // comparison instead of a hang.
  for (size_t guard = 0; guard <= bytes.size() + 2; ++guard) {
    ShortString line;
    line.length = 77;  // every return must set it
    Status status = BufReadLine(f, line, max);
    // Bytes taken plus bytes unread equal the last fill. It holds from the start (0 + 0 = 0),
    // across refills and after a byte is given back.
    EXPECT_EQ(f.BufIndex - kBufHeaderSize + f.BufLeft, f.FillCount);
    got.push_back({std::string(line.view()), status});
    if (status != kStatusOk) break;
  }
  if (!got.empty() && got.back().status == kStatusEof) {
    ShortString line;
    line.length = 77;
    EXPECT_EQ(BufReadLine(f, line, max), kStatusEof);
    EXPECT_EQ(line.length, 0);
  }
  EXPECT_EQ(BufClose(f), kStatusOk);
  EXPECT_EQ(os.open_handles(), 0u);
  return got;
}

// Pieces of a run of n equal characters, as lines of at most max.
std::vector<Got> Pieces(size_t n, char c, size_t max) {
  std::vector<Got> pieces;
  // The strict comparison keeps a run of exactly max as one piece, with no empty one after it. 979
  // characters at max 254 give three pieces of 254 and one of 217.
  for (; n > max; n -= max) pieces.push_back({std::string(max, c), 0});
  pieces.push_back({std::string(n, c), 0});
  return pieces;
}

std::vector<Got> Then(std::vector<Got> a, const std::vector<Got>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ---- reading lines ----

struct LineCase {
  const char* name;
  std::string input;
  uint16_t max;
  std::vector<Got> expected;
};

std::vector<LineCase> LineCases() {
  // Closes the expected lists, since ReadLines stops at the first status that is not 0 and records
  // it with its empty line.
  const Got kEnd{"", kStatusEof};
  // One byte less than the 980-byte data area, so the character after it is the last of the first
  // fill.
  const std::string x979(979, 'x');
  // The less obvious rows follow from when a line stops. At exactly 254 characters the line is
  // full before its CR is seen, so the next call returns an empty line. With 253 characters and a
  // 26, the 26 fills the line and stays, as the end of the file was not met. A lone final 13 looks
  // for a 10, meets the end of the file, and so lets a 26 before it be dropped.
  return {
      {"empty file", "", 254, {kEnd}},
      {"last line without line end", "one\r\ntwo", 254,
       {{"one", 0}, {"two", 0}, kEnd}},
      {"final 26 after the line end", "abc\r\n\x1a", 254, {{"abc", 0}, kEnd}},
      {"final 26 right after letters", "abc\x1a", 254, {{"abc", 0}, kEnd}},
      {"26 and a final lone 13", "abc\x1a\r", 254, {{"abc", 0}, kEnd}},
      {"26 before other characters", "abc\x1axy\r\n", 254,
       {{"abc\x1axy", 0}, kEnd}},
      {"26 before 13 10", "abc\x1a\r\n", 254, {{"abc\x1a", 0}, kEnd}},
      {"two final 26 on their own line", "abc\r\n\x1a\x1a", 254,
       {{"abc", 0}, {"\x1a", 0}, kEnd}},
      {"bare 13 ends the line", "a\rb\r\n", 254, {{"a", 0}, {"b", 0}, kEnd}},
      {"13 13 gives an empty line", "a\r\rb\r\n", 254,
       {{"a", 0}, {"", 0}, {"b", 0}, kEnd}},
      {"13 as the very last byte", "a\r\n\r", 254, {{"a", 0}, kEnd}},
      {"bare 10 stays in the line", "a\nb\r\n\n", 254,
       {{"a\nb", 0}, {"\n", 0}, kEnd}},
      {"empty lines", "\r\n\r\n", 254, {{"", 0}, {"", 0}, kEnd}},
      {"300 characters", std::string(300, 'a') + "\r\n", 254,
       {{std::string(254, 'a'), 0}, {std::string(46, 'a'), 0}, kEnd}},
      {"exactly 254 characters", std::string(254, 'a') + "\r\nz\r\n", 254,
       {{std::string(254, 'a'), 0}, {"", 0}, {"z", 0}, kEnd}},
      {"253 characters and a final 26", std::string(253, 'b') + "\x1a", 254,
       {{std::string(253, 'b') + "\x1a", 0}, kEnd}},
      {"max 255", std::string(256, 'c'), 255,
       {{std::string(255, 'c'), 0}, {"c", 0}, kEnd}},
      {"max 3", "abcdefg\r\n", 3, {{"abc", 0}, {"def", 0}, {"g", 0}, kEnd}},
      // At byte 979 the 13 is the last byte of the first fill of a
      // 1000-byte BufFile; what follows comes with the next fill.
      {"13 last of a fill, then a letter", x979 + "\ry\r\n", 254,
       Then(Pieces(979, 'x', 254), {{"y", 0}, kEnd})},
      {"13 last of a fill, 10 first of the next", x979 + "\r\ny", 254,
       Then(Pieces(979, 'x', 254), {{"y", 0}, kEnd})},
      {"13 last byte of a 980-byte file", x979 + "\r", 254,
       Then(Pieces(979, 'x', 254), {kEnd})},
  };
}

TEST(BufReadLineTest, LinesAndStatusesForEveryBufferSize) {
  // The data area's size must not show in the lines: 980 bytes as both
  // programs use, and areas of 1 to 3 bytes that put a fill between any
  // two bytes.
  for (uint16_t size : {uint16_t{1000}, uint16_t{21}, uint16_t{22},
                        uint16_t{23}}) {
    for (const LineCase& c : LineCases()) {
      SCOPED_TRACE(std::string(c.name) + ", size " + std::to_string(size));
      // The expected list is the same for the four sizes. At size 21 the data area is a single
      // byte, so the byte after a CR comes from a new fill and giving it back must work right
      // after that fill.
      EXPECT_EQ(ReadLines(c.input, c.max, size), c.expected);
    }
  }
}

// A refusal must take nothing from the file: after 256 is refused the next call still returns the
// first line, and after 255 is refused for a capacity of 254 the next one returns the second.
TEST(BufReadLineTest, RefusesMaxAboveTheLinesCapacity) {
  MemoryPlatform os;
  os.SetFile("in", "abc\r\nde\r\n");
  BufFile f;
  ASSERT_EQ(BufOpen(os, "in", kModeRead, f, 1000), kStatusOk);
  ShortString line;
  EXPECT_EQ(BufReadLine(f, line, 256), kStatusBadArgument);
  EXPECT_EQ(BufReadLine(f, line, 255), kStatusOk);
  EXPECT_EQ(line.view(), "abc");
  BasicShortString<254> shorter;
  EXPECT_EQ(BufReadLine(f, shorter, 255), kStatusBadArgument);
  EXPECT_EQ(BufReadLine(f, shorter, 254), kStatusOk);
  EXPECT_EQ(shorter.view(), "de");
  EXPECT_EQ(ErrorText(kStatusBadArgument), ErrorText(kErrBadArgument));
}

// ---- opening ----

TEST(BufOpenTest, FailuresGiveTheSystemsCode) {
  MemoryPlatform os;
  os.AddDirectory("dir");
  BufFile f;
  EXPECT_EQ(BufOpen(os, "missing", kModeRead, f, 1000), ENOENT);
  EXPECT_EQ(BufOpen(os, "dir", kModeRead, f, 1000), EISDIR);
  EXPECT_EQ(BufOpen(os, "dir", kModeCreate, f, 1000), EISDIR);
  // A failed open leaves no handle behind, so the caller has nothing to close.
  EXPECT_EQ(os.open_handles(), 0u);
}

// Size 20 would be all header with no data byte, and 1001 is above the largest BufFile. 21 is the
// smallest that works, with a data area of one byte.
TEST(BufOpenTest, RefusesSizesOutside21To1000) {
  MemoryPlatform os;
  os.SetFile("in", "x");
  BufFile f;
  EXPECT_EQ(BufOpen(os, "in", kModeRead, f, 20), kStatusBadArgument);
  EXPECT_EQ(BufOpen(os, "in", kModeRead, f, 1001), kStatusBadArgument);
  // The size is checked before the platform is asked for anything, so a refusal cannot leak a
  // handle.
  EXPECT_EQ(os.open_handles(), 0u);
  EXPECT_EQ(BufOpen(os, "in", kModeRead, f, 21), kStatusOk);
  EXPECT_EQ(BufClose(f), kStatusOk);
}

// The array goes on after the NUL, but the only file present is called "in", so the open succeeds
// only if the rest is ignored.
TEST(BufOpenTest, NameEndsAtItsFirstNul) {
  MemoryPlatform os;
  os.SetFile("in", "x");
  BufFile f;
  const char name[] = "in\0trailing";
  ASSERT_EQ(BufOpen(os, name, kModeRead, f, 1000), kStatusOk);
  EXPECT_EQ(BufClose(f), kStatusOk);
}

// ---- BufFill ----

TEST(BufFillTest, FileOfExactlyOneDataArea) {
  MemoryPlatform mem;
  mem.SetFile("in", Pattern(980));
  FaultPlatform os(mem);
  BufFile f;
  ASSERT_EQ(BufOpen(os, "in", kModeRead, f, 1000), kStatusOk);
  // Opening loads nothing; these zeros are what make the first read call BufFill.
  EXPECT_EQ(f.FillCount, 0);
  EXPECT_EQ(f.BufLeft, 0);
  EXPECT_EQ(f.FillPos, 0u);

  ASSERT_EQ(BufFill(f), kStatusOk);
  EXPECT_EQ(f.FillCount, 980);
  EXPECT_EQ(f.BufLeft, 980);
  EXPECT_EQ(f.BufIndex, kBufHeaderSize);
  // 980 bytes came for 980 asked, which is not short, so the end of the file is not known yet.
  EXPECT_EQ(f.EofFlag, 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f.Data), 980), Pattern(980));

  f.BufIndex += 980;  // taken by the caller, as AppendBufFile does
  f.BufLeft = 0;
  // The empty read returns 0, not -1, and only raises EofFlag. A caller must therefore look at
  // FillCount or BufLeft before taking a byte.
  ASSERT_EQ(BufFill(f), kStatusOk);
  EXPECT_EQ(f.FillCount, 0);
  EXPECT_EQ(f.BufLeft, 0);
  EXPECT_EQ(f.BufIndex, kBufHeaderSize);
  EXPECT_EQ(f.EofFlag, 1);
  EXPECT_EQ(f.FillPos, 980u);

  // Once EofFlag is set, a further fill must stop before it reaches the platform. The call counts
  // and the header copy show that it neither seeks nor reads nor changes a field.
  int reads = os.Calls(FakeOp::kRead), seeks = os.Calls(FakeOp::kSeek);
  std::vector<uint8_t> before = HeaderBytes(f);
  EXPECT_EQ(BufFill(f), kStatusEof);
  EXPECT_EQ(os.Calls(FakeOp::kRead), reads);
  EXPECT_EQ(os.Calls(FakeOp::kSeek), seeks);
  EXPECT_EQ(HeaderBytes(f), before);
}

// The caller takes nothing between fills, yet each one goes on where the last read stopped,
// because the handle's own position decides and not BufIndex. 2000 bytes come as 980, 980 and 40,
// and the 40 raise EofFlag.
TEST(BufFillTest, EachFillReadsOnAndDropsWhatWasUnread) {
  MemoryPlatform os;
  const std::string bytes = Pattern(2000);
  os.SetFile("in", bytes);
  BufFile f;
  ASSERT_EQ(BufOpen(os, "in", kModeRead, f, 1000), kStatusOk);
  const uint32_t kPositions[] = {0, 980, 1960};
  const uint16_t kCounts[] = {980, 980, 40};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(BufFill(f), kStatusOk);
    EXPECT_EQ(f.FillPos, kPositions[i]);
    EXPECT_EQ(f.FillCount, kCounts[i]);
    EXPECT_EQ(f.EofFlag, i == 2 ? 1 : 0);
    // The pattern has 0, 83 and 166 at these three positions, so loading the same stretch twice
    // would show.
    EXPECT_EQ(f.Data[0], static_cast<uint8_t>(bytes[kPositions[i]]));
  }
  EXPECT_EQ(BufFill(f), kStatusEof);
}

// The position is asked for before the header is touched and before the read, so a failure there
// must leave the header byte for byte the same and make no read.
TEST(BufFillTest, FailingPositionQueryChangesNothing) {
  MemoryPlatform mem;
  mem.SetFile("in", "abc\r\n");
  FaultPlatform os(mem);
  os.AddFault({.op = FakeOp::kSeek, .code = 9, .file = ""});
  BufFile f;
  ASSERT_EQ(BufOpen(os, "in", kModeRead, f, 1000), kStatusOk);
  std::vector<uint8_t> before = HeaderBytes(f);
  EXPECT_EQ(BufFill(f), 9);
  EXPECT_EQ(HeaderBytes(f), before);
  EXPECT_EQ(os.Calls(FakeOp::kRead), 0);
}

TEST(BufFillTest, FailingReadGivesItsCodeAndAnEmptyDataArea) {
  // A 4-byte data area: the second fill comes in the middle of the line.
  MemoryPlatform mem;
  // The first fill brings abcd; the line has no CR yet, so it needs the second read, which fails.
  mem.SetFile("in", "abcdefgh\r\n");
  FaultPlatform os(mem);
  os.AddFault({.op = FakeOp::kRead, .nth = 2, .code = 5, .file = ""});
  BufFile f;
  ASSERT_EQ(BufOpen(os, "in", kModeRead, f, 24), kStatusOk);
  ShortString line;
  // The error comes through although characters were stored: only an end of file after some
  // characters is turned into success.
  EXPECT_EQ(BufReadLine(f, line, 254), 5);
  EXPECT_EQ(line.view(), "abcd");  // what was stored before the failure
  EXPECT_EQ(f.BufIndex, kBufHeaderSize);
  EXPECT_EQ(f.FillCount, 0);
  EXPECT_EQ(f.BufLeft, 0);
  // A failure is not the end of the file, so a later BufFill may try the read again.
  EXPECT_EQ(f.EofFlag, 0);
}

// A read that fails after some bytes came (a bad block inside the range it
// reads) is a failing read: none of its bytes is there to take. A read that
// just comes short is the end of the file.
TEST(BufFillTest, ReadFailingAfterSomeBytesLeavesNothingToTake) {
  // The number of bytes delivered, the code returned with them (0 for a read that is merely
  // short), and what BufReadLine and EofFlag must then show.
  struct Case {
    long came;
    int code;
    Status status;  // of the BufReadLine that needs the second fill
    uint8_t eof;
  };
  // In the row with 980 and code 5 the whole data area came and the read still counts as failed:
  // the code decides, not the number of bytes. The last row has no code, so its 500 bytes are an
  // ordinary short fill that sets EofFlag and completes the line.
  const Case cases[] = {
      {1, 5, 5, 0}, {500, 5, 5, 0}, {979, 28, 28, 0}, {980, 5, 5, 0}, {500, 0, kStatusOk, 1},
  };
  // Lines of 254 characters; the fourth needs the second fill after 218.
  const std::string source(3000, 'a');
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.came) + " bytes, code " + std::to_string(c.code));
    MemoryPlatform mem;
    mem.SetFile("in", source);
    FaultPlatform os(mem);
    os.AddFault({.op = FakeOp::kRead, .nth = 2, .code = c.code, .short_to = c.came, .file = ""});
    BufFile f;
    ASSERT_EQ(BufOpen(os, "in", kModeRead, f, 1000), kStatusOk);
    ShortString line;
    // Three lines take 762 of the first 980 bytes. That leaves 218 for the fourth, which wants 36
    // more.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(BufReadLine(f, line, 254), kStatusOk);
    EXPECT_EQ(BufReadLine(f, line, 254), c.status);
    EXPECT_EQ(f.EofFlag, c.eof);
    if (c.code != 0) {
      EXPECT_EQ(f.BufLeft, 0);
      EXPECT_EQ(f.FillCount, 0);
      EXPECT_EQ(line.view(), std::string(218, 'a'));  // stored before the fill
    } else {
      // FillCount keeps the size of the fill even though the line has since taken 36 of those
      // bytes; BufLeft is what went down.
      EXPECT_EQ(f.FillCount, 500);
    }
  }
}

TEST(BufFillTest, FailingFirstReadGivesAnEmptyLine) {
  MemoryPlatform mem;
  mem.SetFile("in", "abc\r\n");
  FaultPlatform os(mem);
  os.AddFault({.op = FakeOp::kRead, .code = 5, .file = ""});
  BufFile f;
  ASSERT_EQ(BufOpen(os, "in", kModeRead, f, 1000), kStatusOk);
  ShortString line;
  // A leftover length that the failing call must overwrite, or the caller would see nine
  // characters that were not read.
  line.length = 9;
  EXPECT_EQ(BufReadLine(f, line, 254), 5);
  EXPECT_EQ(line.length, 0);
  EXPECT_EQ(f.BufLeft, 0);
  EXPECT_EQ(f.FillCount, 0);
}

// ---- writing ----

// A 1000-byte BufFile created on "out", with every call logged.
struct Writer {
  // The order of the members matters: os wraps mem, so mem must be built first. f keeps a pointer
  // to os, so a copied Writer would have its file running on the original's platform.
  MemoryPlatform mem;
  FaultPlatform os{mem};
  BufFile f;
  // EXPECT and not ASSERT: gtest's fatal assertions return from the function, which a constructor
  // does not allow.
  Writer() { EXPECT_EQ(BufOpen(os, "out", kModeCreate, f, 1000), kStatusOk); }
  // Holds what reached the platform; bytes still in the data area are missing until a flush.
  std::string File() const { return mem.FileBytes("out"); }
  int Writes() const { return os.Calls(FakeOp::kWrite, "out"); }
  // The sizes of the writes handed to the system, in order.
  std::vector<std::string> WriteLog() const {
    std::vector<std::string> writes;
    // Log entries start with the operation, as in "write out 10". Searching backwards from
    // position 0 can match only at the start, so the word elsewhere in an entry does not count.
    for (const std::string& line : os.log())
      if (line.rfind("write ", 0) == 0) writes.push_back(line);
    return writes;
  }
  void ExpectInvariant() const {
    // While writing, used and free bytes add up to the whole BufFile: 20 + 980 after opening, 47 +
    // 953 after 27 bytes. FillCount stays 0 because no fill takes place.
    EXPECT_EQ(f.BufIndex + f.BufLeft, f.TotalSize);
    EXPECT_EQ(f.FillCount, 0);
  }
};

TEST(BufWriteTest, BlocksBelowTheDataAreaAreHeldLargerOnesGoStraight) {
  struct Case {
    uint16_t count;
    int writes;
    uint16_t buf_left;
  } cases[] = {{1, 0, 979}, {979, 0, 1}, {980, 1, 980}, {2500, 1, 980}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Writer w;
    const std::string block = Pattern(c.count);
    ASSERT_EQ(BufWrite(w.f, U8(block), c.count, 0), kStatusOk);
    EXPECT_EQ(w.Writes(), c.writes);
    EXPECT_EQ(w.f.BufLeft, c.buf_left);
    w.ExpectInvariant();
    // Holds wherever the bytes went, to the file or to the data area.
    EXPECT_EQ(w.File() + Pending(w.f), block);
  }
}

// The 10 held bytes must go out before the large block does, or the file would have them in the
// wrong order. The log shows two writes, not one joined write.
TEST(BufWriteTest, LargeBlockFollowsThePendingBytes) {
  Writer w;
  const std::string a = Pattern(10, 1), b = Pattern(980, 2);
  ASSERT_EQ(BufWrite(w.f, U8(a), 10, 0), kStatusOk);
  ASSERT_EQ(BufWrite(w.f, U8(b), 980, 0), kStatusOk);
  EXPECT_EQ(w.WriteLog(),
            (std::vector<std::string>{"write out 10", "write out 980"}));
  EXPECT_EQ(w.File(), a + b);
  EXPECT_EQ(w.f.BufIndex, kBufHeaderSize);
  w.ExpectInvariant();
}

// 500 pending leave 480 free, and a block of 480 is not below that, so the 500 are flushed
// although it would have fitted. The block is then held, leaving 980 - 480 = 500 free.
TEST(BufWriteTest, BlockExactlyAsLargeAsTheFreeSpaceFlushesFirst) {
  Writer w;
  const std::string a = Pattern(500, 1), b = Pattern(480, 2);
  ASSERT_EQ(BufWrite(w.f, U8(a), 500, 0), kStatusOk);
  ASSERT_EQ(w.f.BufLeft, 480);
  ASSERT_EQ(BufWrite(w.f, U8(b), 480, 0), kStatusOk);
  EXPECT_EQ(w.WriteLog(), (std::vector<std::string>{"write out 500"}));
  EXPECT_EQ(w.File(), a);
  EXPECT_EQ(Pending(w.f), b);
  EXPECT_EQ(w.f.BufLeft, 500);
  w.ExpectInvariant();
}

TEST(BufWriteTest, CountZero) {
  // A real address for blocks of length 0, so that the calls are given a valid pointer even though
  // nothing is read from it.
  const uint8_t none[1] = {0};
  {
    SCOPED_TRACE("flag 1 writes just the line end");
    Writer w;
    ASSERT_EQ(BufWrite(w.f, none, 0, 1), kStatusOk);
    EXPECT_EQ(Pending(w.f), "\r\n");
  }
  // The line end depends on flag being exactly 1, not just nonzero. With no line end and room
  // left, a count of 0 must change nothing.
  for (uint8_t flag : {uint8_t{0}, uint8_t{2}, uint8_t{255}}) {
    SCOPED_TRACE("flag other than 1 adds nothing: " + std::to_string(flag));
    Writer w;
    const std::string a = Pattern(30);
    ASSERT_EQ(BufWrite(w.f, U8(a), 30, flag), kStatusOk);
    std::vector<uint8_t> before = HeaderBytes(w.f);
    ASSERT_EQ(BufWrite(w.f, none, 0, flag), kStatusOk);
    EXPECT_EQ(HeaderBytes(w.f), before);
    EXPECT_EQ(Pending(w.f), a);
    EXPECT_EQ(w.Writes(), 0);
  }
  {
    SCOPED_TRACE("flag 0 with BufLeft 0 flushes");
    Writer w;
    // 978 characters and their CR LF make exactly 980. The full area is not flushed at once but
    // waits for the next write.
    const std::string a = Pattern(978);
    ASSERT_EQ(BufWrite(w.f, U8(a), 978, 1), kStatusOk);  // fills all 980
    ASSERT_EQ(w.f.BufLeft, 0);
    EXPECT_EQ(w.Writes(), 0);
    // With no room left, 0 is not below BufLeft, so even an empty block takes the flushing branch.
    ASSERT_EQ(BufWrite(w.f, none, 0, 0), kStatusOk);
    EXPECT_EQ(w.File(), a + "\r\n");
    EXPECT_EQ(w.f.BufLeft, 980);
    w.ExpectInvariant();
  }
}

// 979 characters leave one free byte. The CR takes it, and the LF then flushes all 980 and becomes
// the first byte of the emptied area.
TEST(BufWriteTest, LineEndAcrossAFlush) {
  Writer w;
  const std::string a = Pattern(979);
  ASSERT_EQ(BufWrite(w.f, U8(a), 979, 1), kStatusOk);
  EXPECT_EQ(w.File(), a + "\r");
  EXPECT_EQ(Pending(w.f), "\n");
  w.ExpectInvariant();
}

// BufWriteLine is BufWrite with flag 1: the same writes to the system, the
// same position in the data area and the same pending bytes, for lines that fill the room left
// exactly, leave one or two bytes of it, or do not fit (a flush first, a
// line end across a flush, a line larger than the data area).
TEST(BufWriteTest, WriteLineIsWriteWithItsLineEnd) {
  // 500 pending leave 480: a line of 478 with its CR LF fits exactly, 477 and 476 leave one and
  // two bytes, and 479 no longer fits. 978 and 979 pending leave room for just the line end, or
  // for half of it.
  for (uint16_t before : {0, 1, 500, 977, 978, 979}) {
    for (uint16_t count : {0, 1, 2, 3, 254, 255, 476, 477, 478, 479, 480, 481, 979, 980, 2000}) {
      SCOPED_TRACE(std::to_string(before) + " pending, a line of " + std::to_string(count));
      Writer a, b;
      const std::string pending = Pattern(before, 1), line = Pattern(count, 2);
      ASSERT_EQ(BufWrite(a.f, U8(pending), before, 0), kStatusOk);
      ASSERT_EQ(BufWrite(b.f, U8(pending), before, 0), kStatusOk);
      ASSERT_EQ(BufWrite(a.f, U8(line), count, 1), kStatusOk);
      ASSERT_EQ(BufWriteLine(b.f, U8(line), count), kStatusOk);
      // The logs are compared and not just the files, since a flush at another moment would give
      // the same file through different writes.
      EXPECT_EQ(b.WriteLog(), a.WriteLog());
      EXPECT_EQ(b.File(), a.File());
      EXPECT_EQ(b.f.BufIndex, a.f.BufIndex);
      EXPECT_EQ(b.f.BufLeft, a.f.BufLeft);
      b.ExpectInvariant();
      EXPECT_EQ(Pending(b.f), Pending(a.f));
      EXPECT_EQ(b.File() + Pending(b.f), pending + line + "\r\n");
    }
  }
}

// A line made in place (BufLineRoom, BufEndLine) is BufWriteLine of it:
// the same writes, position and pending bytes, for every room left around
// a line's length (the line running past the data area's end into the
// room behind it, a flush first, a line end across a flush) and in data
// areas smaller than a line (written straight to the file); and a flush
// that fails leaves the same pending bytes.
TEST(BufWriteTest, LineMadeInPlaceIsWriteLineOfIt) {
  struct Case {
    uint16_t size;
    std::vector<uint16_t> befores;
  };
  // The longest line and its CR LF need 257 bytes, which is the room left at 723 pending. At 724
  // and 725 the characters still fit but their line end does not. Areas of 80 and 1 bytes are
  // smaller than many of the lines.
  const Case cases[] = {{1000, {0, 1, 500, 700, 720, 721, 722, 723, 724, 725, 900, 977, 978, 979, 980}},
                        {100, {0, 1, 50, 79, 80}},
                        {21, {0, 1}}};
  for (const Case& c : cases) {
    for (uint16_t before : c.befores) {
      // No row can start with more pending bytes than the data area holds; the values listed are
      // all within it.
      if (before > c.size - kBufHeaderSize) continue;
      for (uint16_t count = 0; count <= kBufLineRoom; ++count) {
        SCOPED_TRACE(std::to_string(c.size) + "-byte file, " + std::to_string(before) +
                     " pending, a line of " + std::to_string(count));
        MemoryPlatform mem_a, mem_b;
        FaultPlatform os_a{mem_a}, os_b{mem_b};
        BufFile a, b;
        ASSERT_EQ(BufOpen(os_a, "out", kModeCreate, a, c.size), kStatusOk);
        ASSERT_EQ(BufOpen(os_b, "out", kModeCreate, b, c.size), kStatusOk);
        const std::string pending = Pattern(before, 1), line = Pattern(count, 2);
        // A block as large as the whole data area (980, 80 or 1 bytes) is not held but goes
        // straight to the file, so those rows start with an empty area.
        ASSERT_EQ(BufWrite(a, U8(pending), before, 0), kStatusOk);
        ASSERT_EQ(BufWrite(b, U8(pending), before, 0), kStatusOk);
        ASSERT_EQ(BufWriteLine(a, U8(line), count), kStatusOk);
        // The copy may run past the data area. At worst it starts near its end and needs 255 bytes
        // more, which the room behind the area provides.
        std::memcpy(BufLineRoom(b), line.data(), count);
        ASSERT_EQ(BufEndLine(b, count), kStatusOk);
        EXPECT_EQ(os_b.log(), os_a.log());
        EXPECT_EQ(mem_b.FileBytes("out"), mem_a.FileBytes("out"));
        EXPECT_EQ(b.BufIndex, a.BufIndex);
        EXPECT_EQ(b.BufLeft, a.BufLeft);
        EXPECT_EQ(Pending(b), Pending(a));
        // Each row runs 256 line lengths, so one fault could repeat hundreds of times; the first
        // failure ends the test.
        if (HasFailure()) return;
      }
    }
  }
  // 900 pending leave 80, so both lengths need a flush. When it fails, the new line's bytes lie
  // beyond BufIndex and must not count as pending.
  for (uint16_t count : {100, 255}) {
    SCOPED_TRACE("a failing flush before a line of " + std::to_string(count));
    Writer w;
    const std::string pending = Pattern(900, 1), line = Pattern(count, 2);
    ASSERT_EQ(BufWrite(w.f, U8(pending), 900, 0), kStatusOk);
    w.os.AddFault({.op = FakeOp::kWrite, .code = ENOSPC, .file = ""});
    std::memcpy(BufLineRoom(w.f), line.data(), count);
    EXPECT_EQ(BufEndLine(w.f, count), ENOSPC);
    EXPECT_EQ(Pending(w.f), pending);
    EXPECT_EQ(w.File(), "");
    w.ExpectInvariant();
  }
}

TEST(BufPosTest, CountsEveryByteBeforeAndAfterFlushes) {
  Writer w;
  // A value no position can have, so the 0 checked below must have been stored by the call.
  int32_t position = -5;
  ASSERT_EQ(BufPos(w.f, &position), kStatusOk);
  EXPECT_EQ(position, 0);
  int32_t total = 0;
  // Each round ends with a flush, so each block meets an empty area: those up to 979 are held,
  // while 980 and 2000 go straight out. Both paths must be counted.
  for (uint16_t count : {300, 300, 27, 979, 980, 2000, 1}) {
    SCOPED_TRACE(count);
    const std::string block = Pattern(count);
    ASSERT_EQ(BufWrite(w.f, U8(block), count, 0), kStatusOk);
    total += count;
    ASSERT_EQ(BufPos(w.f, &position), kStatusOk);
    EXPECT_EQ(position, total);
    ASSERT_EQ(BufFlush(w.f), kStatusOk);
    ASSERT_EQ(BufPos(w.f, &position), kStatusOk);
    // The flush moves the bytes from BufIndex's share of the sum to the handle's: 0 + 300 before
    // it, 300 + 0 after it.
    EXPECT_EQ(position, total);
  }
  EXPECT_EQ(static_cast<int32_t>(w.File().size()), total);
}

TEST(BufPosTest, FailingQueryLeavesThePositionAlone) {
  Writer w;
  w.os.AddFault({.op = FakeOp::kSeek, .code = 9, .file = ""});
  // A marker that must survive the failure: the sum is stored only after the query succeeded.
  int32_t position = 1234;
  EXPECT_EQ(BufPos(w.f, &position), 9);
  EXPECT_EQ(position, 1234);
}

// The 102 bytes are still only in the data area when BufClose is called, and it is Mode 1 together
// with a moved BufIndex that makes it flush them before closing.
TEST(BufCloseTest, WrittenFileGetsItsPendingBytes) {
  Writer w;
  const std::string a = Pattern(100);
  ASSERT_EQ(BufWrite(w.f, U8(a), 100, 1), kStatusOk);
  EXPECT_EQ(w.f.Mode, 1);
  EXPECT_EQ(w.File(), "");
  EXPECT_EQ(BufClose(w.f), kStatusOk);
  EXPECT_EQ(w.File(), a + "\r\n");
  EXPECT_EQ(w.mem.open_handles(), 0u);
}

// With BufIndex still at the header's end no flush is tried. The empty file exists because opening
// created it.
TEST(BufCloseTest, NothingPendingWritesNothing) {
  Writer w;
  EXPECT_EQ(BufClose(w.f), kStatusOk);
  EXPECT_EQ(w.Writes(), 0);
  EXPECT_TRUE(w.mem.HasFile("out"));
}

// Reading the first line moved BufIndex from 20 to 25, which looks like five pending bytes. Mode 0
// is what keeps BufClose from writing them.
TEST(BufCloseTest, FileBeingReadWritesNothing) {
  MemoryPlatform mem;
  mem.SetFile("in", "abc\r\ndef\r\n");
  FaultPlatform os(mem);
  BufFile f;
  ASSERT_EQ(BufOpen(os, "in", kModeRead, f, 1000), kStatusOk);
  EXPECT_EQ(f.Mode, 0);
  ShortString line;
  ASSERT_EQ(BufReadLine(f, line, 254), kStatusOk);
  EXPECT_EQ(BufClose(f), kStatusOk);
  EXPECT_EQ(os.Calls(FakeOp::kWrite), 0);
  EXPECT_EQ(mem.FileBytes("in"), "abc\r\ndef\r\n");
  EXPECT_EQ(mem.open_handles(), 0u);
}

// Nothing is pending, so the status of the close itself is what comes back.
TEST(BufCloseTest, FailingCloseGivesItsCode) {
  Writer w;
  w.os.AddFault({.op = FakeOp::kClose, .code = 9, .file = ""});
  EXPECT_EQ(BufClose(w.f), 9);
}

// The pattern of a file whose header is filled in last: BufSeek flushes the tail of the 5000 bytes
// before it moves to the start, and the 27 new bytes then overwrite without shortening the file.
TEST(BufSeekTest, RewriteOfTheFirst27BytesKeepsTheRest) {
  Writer w;
  const std::string original = Pattern(5000);
  for (size_t at = 0; at < original.size(); at += 100)
    ASSERT_EQ(BufWrite(w.f, U8(original) + at, 100, 0), kStatusOk);
  ASSERT_EQ(BufSeek(w.f, 0, 0), kStatusOk);
  EXPECT_EQ(w.f.BufIndex, kBufHeaderSize);
  w.ExpectInvariant();
  const std::string header(27, 'H');
  ASSERT_EQ(BufWrite(w.f, U8(header), 27, 0), kStatusOk);
  int32_t position = 0;
  ASSERT_EQ(BufPos(w.f, &position), kStatusOk);
  // The handle stands at 0 after the move and 27 bytes are pending.
  EXPECT_EQ(position, 27);
  ASSERT_EQ(BufClose(w.f), kStatusOk);
  EXPECT_EQ(w.File(), header + original.substr(27));
}

TEST(BufSeekTest, OriginsAndAFailingMove) {
  Writer w;
  const std::string a = Pattern(100);
  ASSERT_EQ(BufWrite(w.f, U8(a), 100, 0), kStatusOk);
  int32_t position = 0;
  // The 100 bytes are still pending here. The end of the file is at 100, and the target at 90,
  // only because the flush comes first.
  ASSERT_EQ(BufSeek(w.f, 2, -10), kStatusOk);
  ASSERT_EQ(BufPos(w.f, &position), kStatusOk);
  EXPECT_EQ(position, 90);
  ASSERT_EQ(BufSeek(w.f, 1, -40), kStatusOk);
  ASSERT_EQ(BufPos(w.f, &position), kStatusOk);
  EXPECT_EQ(position, 50);
  // A move before the start is refused by the platform, and the position of 50 must survive it.
  EXPECT_EQ(BufSeek(w.f, 0, -1), EINVAL);
  ASSERT_EQ(BufPos(w.f, &position), kStatusOk);
  EXPECT_EQ(position, 50);
}

// A disk that fills up during a flush: the operation that caused the flush
// reports it, and the pending bytes stay in the data area.
TEST(DiskFullTest, EveryOperationThatFlushesReportsIt) {
  // A named call that must trigger a flush on a Writer with 500 bytes pending; the name goes into
  // the trace and picks out BufClose below.
  struct Op {
    const char* name;
    std::function<Status(Writer&)> run;
  };
  // Larger than the 480 bytes left after 500 are pending, so BufWrite has to flush before it can
  // hold the block.
  const std::string block = Pattern(600, 3);
  const Op ops[] = {
      {"BufWrite", [&](Writer& w) { return BufWrite(w.f, U8(block), 600, 0); }},
      {"BufFlush", [](Writer& w) { return BufFlush(w.f); }},
      {"BufSeek", [](Writer& w) { return BufSeek(w.f, 0, 0); }},
      {"BufClose", [](Writer& w) { return BufClose(w.f); }},
  };
  struct Kind {
    const char* name;
    Fault fault;
    Status expected;
  } kinds[] = {
      {"short write", {.op = FakeOp::kWrite, .code = 0, .short_to = 100, .file = ""},
       kStatusShortWrite},
      {"nothing written", {.op = FakeOp::kWrite, .code = 0, .short_to = 0, .file = ""},
       kStatusShortWrite},
      {"write error", {.op = FakeOp::kWrite, .code = ENOSPC, .file = ""}, ENOSPC},
  };
  for (const Op& op : ops) {
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(std::string(op.name) + ", " + kind.name);
      Writer w;
      const std::string pending = Pattern(500, 1);
      ASSERT_EQ(BufWrite(w.f, U8(pending), 500, 0), kStatusOk);
      w.os.AddFault(kind.fault);
      // Counted before the operation, so that a BufSeek that moved the pointer after its failed
      // flush would be found: the pending bytes would then land in the wrong place.
      int seeks = w.os.Calls(FakeOp::kSeek);
      EXPECT_EQ(op.run(w), kind.expected);
      if (std::string(op.name) == "BufClose") {
        EXPECT_EQ(w.mem.open_handles(), 0u);  // closed all the same
        // The handle is gone after BufClose, so the retry below would have nothing to write to.
        continue;
      }
      EXPECT_EQ(Pending(w.f), pending);
      w.ExpectInvariant();
      EXPECT_EQ(w.os.Calls(FakeOp::kSeek), seeks);  // the pointer stays
      // Once the disk has room again the pending bytes go out.
      EXPECT_EQ(BufFlush(w.f), kStatusOk);
      // Only the tail is compared. After the short write of 100 bytes those are already in the
      // file, and the retry writes all 500 again behind them.
      EXPECT_EQ(w.File().substr(w.File().size() - 500), pending);
    }
  }
}

// The 979 characters and the CR fill the area without a system call, and the LF needs the flush
// that comes up short. The call fails with everything but the LF held.
TEST(DiskFullTest, LineEndThatNeedsAFlush) {
  Writer w;
  const std::string a = Pattern(979);
  w.os.AddFault({.op = FakeOp::kWrite, .code = 0, .short_to = 10, .file = ""});
  EXPECT_EQ(BufWrite(w.f, U8(a), 979, 1), kStatusShortWrite);
  EXPECT_EQ(Pending(w.f), a + "\r");  // the 10 was not stored
  EXPECT_EQ(w.f.BufLeft, 0);
}

// The first write carries the 10 held bytes and succeeds; the second is the large block, of which
// 1000 bytes are taken. The area was already reset by the flush, so the 10 bytes cannot be written
// twice by a later one.
TEST(DiskFullTest, ShortDirectWriteLeavesTheDataAreaEmpty) {
  Writer w;
  const std::string a = Pattern(10, 1), b = Pattern(2000, 2);
  ASSERT_EQ(BufWrite(w.f, U8(a), 10, 0), kStatusOk);
  w.os.AddFault({.op = FakeOp::kWrite, .nth = 2, .code = 0, .short_to = 1000, .file = ""});
  EXPECT_EQ(BufWrite(w.f, U8(b), 2000, 0), kStatusShortWrite);
  EXPECT_EQ(w.File(), a + b.substr(0, 1000));
  EXPECT_EQ(w.f.BufIndex, kBufHeaderSize);
  w.ExpectInvariant();
}

// The real thing: a file-size limit with SIGXFSZ ignored gives the short
// writes of a full disk. Runs in a child so that the limit ends with it.
TEST(DiskFullTest, RealFileSizeLimit) {
  // mkdtemp replaces the six X characters in place, which is why it is handed the string's own
  // writable buffer.
  std::string dir = ::testing::TempDir() + "qh_bufio_XXXXXX";
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  // The child's results travel through this pipe as text, since a gtest failure recorded in the
  // child would not reach the parent.
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(report[0]);
    ::signal(SIGXFSZ, SIG_IGN);
    // Both limits are 1000 bytes. With the signal ignored, writing past that gives a short write
    // or EFBIG instead of ending the child.
    struct rlimit limit = {1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    PosixPlatform os;
    BufFile f;
    const std::string block = Pattern(900);
    std::string statuses;
    auto note = [&](Status s) { statuses += std::to_string(s) + " "; };
    note(BufOpen(os, (dir + "/out").c_str(), kModeCreate, f, 1000));
    note(BufWrite(f, U8(block), 900, 0));  // held
    // The second block does not fit the 80 bytes left, so the first 900 reach the file here.
    note(BufWrite(f, U8(block), 900, 0));  // flushes 900, holds 900
    note(BufFlush(f));                     // only 100 fit
    // The failed flush left its 900 bytes pending, so BufClose tries them again, now with the file
    // already at the limit, and returns that error after closing.
    note(BufClose(f));                     // nothing fits
    (void)!::write(report[1], statuses.data(), statuses.size());
    ::_exit(0);
  }
  ::close(report[1]);
  std::string statuses;
  char buffer[256];
  ssize_t n;
  // Ends when the pipe reports its end, which needs the parent's own writing side closed first, as
  // it is above.
  while ((n = ::read(report[0], buffer, sizeof buffer)) > 0)
    statuses.append(buffer, static_cast<size_t>(n));
  ::close(report[0]);
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0);
  EXPECT_EQ(statuses, "0 0 0 241 " + std::to_string(EFBIG) + " ");
  // Keeps the filesystem calls from throwing. If the file is missing, file_size returns its error
  // value, and the comparison with 1000 fails in the ordinary way.
  std::error_code ignored;
  EXPECT_EQ(std::filesystem::file_size(dir + "/out", ignored), 1000u);
  std::filesystem::remove_all(dir, ignored);
}

// ---- the header ----

TEST(BufFileHeaderTest, FieldsSitAtTheirOffsetsLittleEndian) {
  MemoryPlatform os;
  os.SetFile("in", Pattern(2000));
  BufFile f;
  // A background that shows which bytes BufOpen leaves alone: the one at offset 13 must still be
  // 0xAA afterwards.
  std::memset(static_cast<void*>(&f), 0xAA, sizeof f);
  // Mode 0x80 | 5: bit 7 is cleared, bit 2 creates.
  ASSERT_EQ(BufOpen(os, "out", 0x85, f, 1000), kStatusOk);
  std::vector<uint8_t> h = HeaderBytes(f);
  // The platform picks the handle's number, so it is checked through the name it stands for and
  // then zeroed to keep the table below fixed.
  EXPECT_EQ(os.HandleName(h[2] | h[3] << 8), "out");
  h[2] = h[3] = 0;
  EXPECT_EQ(h, (std::vector<uint8_t>{
                   0xE8, 0x03,              // TotalSize 1000
                   0x00, 0x00,              // Handle (checked above)
                   0x14, 0x00,              // BufIndex 20
                   0x00, 0x00,              // FillCount 0
                   0xD4, 0x03,              // BufLeft 980: all free
                   0x00, 0x00,              // EofFlag, always-0 byte
                   0x01,                    // Mode 0x85 AND 0x73
                   0xAA,                    // reserved, untouched
                   0x00, 0x00,              // reserved, set to 0
                   0x00, 0x00, 0x00, 0x00,  // FillPos 0
               }));
  const std::string entry = Pattern(27);
  ASSERT_EQ(BufWrite(f, U8(entry), 27, 0), kStatusOk);
  h = HeaderBytes(f);
  // 27 bytes were stored: 20 + 27 = 47 and 980 - 27 = 953.
  EXPECT_EQ(h[4] | h[5] << 8, 47);   // BufIndex
  EXPECT_EQ(h[8] | h[9] << 8, 953);  // BufLeft
  ASSERT_EQ(BufClose(f), kStatusOk);

  ASSERT_EQ(BufOpen(os, "in", kModeRead, f, 1000), kStatusOk);
  // Two fills, so that FillPos is 980 and not 0; taking 5 bytes by hand then puts BufIndex at 25
  // and BufLeft at 975.
  ASSERT_EQ(BufFill(f), kStatusOk);
  ASSERT_EQ(BufFill(f), kStatusOk);
  f.BufIndex += 5;
  f.BufLeft -= 5;
  h = HeaderBytes(f);
  EXPECT_EQ(os.HandleName(h[2] | h[3] << 8), "in");
  h[2] = h[3] = 0;
  EXPECT_EQ(h, (std::vector<uint8_t>{
                   0xE8, 0x03,              // TotalSize 1000
                   0x00, 0x00,              // Handle (checked above)
                   0x19, 0x00,              // BufIndex 25
                   0xD4, 0x03,              // FillCount 980
                   0xCF, 0x03,              // BufLeft 975
                   0x00, 0x00,              // EofFlag, always-0 byte
                   0x00,                    // Mode 0
                   0xAA,                    // reserved, untouched
                   0x00, 0x00,              // reserved, set to 0
                   0xD4, 0x03, 0x00, 0x00,  // FillPos 980
               }));
  // Takes the remaining 975 bytes of the second fill, which leaves the cursor as the operations
  // themselves would: BufIndex 1000, BufLeft 0.
  f.BufIndex += 975;
  f.BufLeft = 0;
  ASSERT_EQ(BufFill(f), kStatusOk);  // the last 40 bytes
  h = HeaderBytes(f);
  EXPECT_EQ(h[6] | h[7] << 8, 40);      // FillCount
  // Reading offsets 10 and 11 as one word works only because the byte after EofFlag is kept at 0.
  EXPECT_EQ(h[10] | h[11] << 8, 1);     // EofFlag tested as 16 bits
  EXPECT_EQ(h[16] | h[17] << 8, 1960);  // FillPos
  EXPECT_EQ(h[18] | h[19] << 8, 0);
  EXPECT_EQ(BufClose(f), kStatusOk);
}

// A caller that takes bytes straight from the data area, as AppendBufFile
// does, and one that writes to the handle after a flush: the operations
// stay correct around them.
TEST(BufFileHeaderTest, DirectUseOfTheHeader) {
  MemoryPlatform os;
  // The bytes include 13 and 10, which would split it into lines; the copy below takes blocks and
  // must bring them through unchanged.
  const std::string tail = Pattern(2500);
  os.SetFile("in", "first\r\nsecond line\r\n" + tail);
  BufFile f;
  ASSERT_EQ(BufOpen(os, "in", kModeRead, f, 1000), kStatusOk);
  ShortString line;
  ASSERT_EQ(BufReadLine(f, line, 254), kStatusOk);
  EXPECT_EQ(line.view(), "first");
  // BufIndex counts from the start of the BufFile, header included, so it is added to this address
  // without taking off 20.
  const uint8_t* base = reinterpret_cast<const uint8_t*>(&f);
  ASSERT_GE(f.BufLeft, 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(base + f.BufIndex), 3),
            "sec");
  // Both fields move together; the next BufReadLine then starts in the middle of the line, after
  // "sec".
  f.BufIndex += 3;
  f.BufLeft -= 3;
  ASSERT_EQ(BufReadLine(f, line, 254), kStatusOk);
  EXPECT_EQ(line.view(), "ond line");

  std::string copied;
  // The copy needs about a dozen passes; the bound only stops a loop that makes no progress.
  for (int guard = 0; guard < 100; ++guard) {
    if (f.BufLeft == 0) {
      uint16_t eof;
      std::memcpy(&eof, base + 10, 2);
      // Looked at only when BufLeft is 0: the short fill that sets the flag still brings bytes
      // that have to be copied first.
      if (eof != 0) break;
      ASSERT_EQ(BufFill(f), kStatusOk);
      continue;
    }
    // 333 does not divide the fills evenly, so the last piece of each is smaller and must be cut
    // to BufLeft.
    uint16_t n = f.BufLeft < 333 ? f.BufLeft : 333;
    copied.append(reinterpret_cast<const char*>(base + f.BufIndex), n);
    f.BufIndex += n;
    f.BufLeft -= n;
  }
  EXPECT_EQ(copied, tail);
  ASSERT_EQ(BufClose(f), kStatusOk);

  // The same storage, opened again for writing.
  ASSERT_EQ(BufOpen(os, "out", kModeCreate, f, 1000), kStatusOk);
  const std::string a = Pattern(100, 1), b = Pattern(50, 2),
                    c = Pattern(30, 3);
  ASSERT_EQ(BufWrite(f, U8(a), 100, 0), kStatusOk);
  // Without this flush the 100 bytes would still be held while b is written to the handle, and
  // would land behind it.
  ASSERT_EQ(BufFlush(f), kStatusOk);
  size_t written = 0;
  ASSERT_EQ(os.Write(f.Handle, b.data(), b.size(), &written), 0);
  ASSERT_EQ(written, b.size());
  ASSERT_EQ(BufWrite(f, U8(c), 30, 0), kStatusOk);
  int32_t position = 0;
  ASSERT_EQ(BufPos(f, &position), kStatusOk);
  // The handle stands at 150, counting the 50 bytes written around the buffer, and 30 are pending.
  EXPECT_EQ(position, 180);
  ASSERT_EQ(BufClose(f), kStatusOk);
  EXPECT_EQ(os.FileBytes("out"), a + b + c);
}

}  // namespace
}  // namespace qh
