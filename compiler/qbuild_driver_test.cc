/*
 * Runs the whole help compiler through RunQbuild on files kept in memory and checks exit code,
 * console text and the files left behind. A MemoryPlatform holds the files and the console; a
 * FaultPlatform wrapped around it counts calls and makes a chosen one fail, so results are read
 * from the memory object even when the driver ran on the wrapper. Where a test needs the number of
 * the last read or write, it first makes a clean run on the same source and takes the count from
 * there. That works only while both runs make the same calls in the same order.
 */
#include "compiler/qbuild_driver.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "shared/index_entry.h"

namespace qh {
namespace {

// Must match the first line RunQbuild writes, since it comes before the usage text and the check
// for arguments; the exact console comparisons begin with it.
const char kBanner[] = "Hypertext Compiler/Indexer 2.0\r\n";

// The bytes come from EncodeEntry, which the driver uses too, so a comparison with them checks
// title, offset and count but not the layout: a change of layout would alter both sides alike. The
// string is built with its size because the entry may hold zero bytes.
std::string Entry(std::string_view title, int32_t offset, uint16_t count) {
  IndexEntry e;
  e.SetTitle(title);
  e.Offset = offset;
  e.LineCount = count;
  uint8_t bytes[kEntrySize];
  EncodeEntry(e, bytes);
  return std::string(reinterpret_cast<char*>(bytes), kEntrySize);
}

// A source of `chapters` chapters of `lines` lines each, records well over
// one data area.
std::string BigSource(int chapters, int lines) {
  // This line stands ahead of the first form feed, so the records of chapter 0 do not start at
  // offset 0. BigSource(3, 5) gives 1 + 3 * (1 + 5) = 19 source lines.
  std::string s = "Some lines before the first chapter\r\n";
  for (int c = 0; c < chapters; ++c) {
    s += "\fChapter" + std::to_string(c) + " title words\r\n";
    for (int i = 0; i < lines; ++i)
      s += "Line " + std::to_string(i) + " of a chapter with \xC4\xC4\xC4\xC4 box and x-ray text\r\n";
  }
  return s;
}

// The console ends with message as a line of its own (after a line end, or
// after the carriage return of a progress message).
bool EndsWithLine(const std::string& console, const std::string& message) {
  // Looking at the byte before the message rejects one that merely ends a longer line. "Chapter
  // 1\rError writing to .HLX\r\n" passes, as progress messages end with a bare CR.
  std::string line = message + "\r\n";
  if (!console.ends_with(line)) return false;
  size_t before = console.size() - line.size();
  return before == 0 || console[before - 1] == '\n' || console[before - 1] == '\r';
}

// Two sets of files, with the first difference named rather than shown.
::testing::AssertionResult SameFiles(const std::map<std::string, std::string>& got,
                                     const std::map<std::string, std::string>& want) {
  // This pass finds files that are gone or changed; names that exist only in got are left to the
  // second loop.
  for (const auto& [name, bytes] : want) {
    auto it = got.find(name);
    if (it == got.end()) return ::testing::AssertionFailure() << name << " is gone";
    if (it->second == bytes) continue;
    // Stops at the end of the shorter string, so when one is a prefix of the other the position
    // named is the shorter length: 2 for "ab" against "abc".
    size_t at = 0;
    while (at < bytes.size() && at < it->second.size() && bytes[at] == it->second[at]) ++at;
    return ::testing::AssertionFailure() << name << ": " << it->second.size() << " bytes, not "
                                         << bytes.size() << ", first differing at " << at;
  }
  for (const auto& [name, bytes] : got)
    if (!want.count(name)) return ::testing::AssertionFailure() << name << " is new";
  return ::testing::AssertionSuccess();
}

struct Outcome {
  int code;
  std::string console;
};

// The driver runs on os, but the console is read from memory. For a run without faults both
// arguments are the same object; otherwise os is the FaultPlatform built on memory.
Outcome Compile(MemoryPlatform& memory, Platform& os, std::vector<std::string> args) {
  int code = RunQbuild(args, os);
  return {code, memory.console()};
}

TEST(QbuildDriverTest, SmallSourceGivesTheExactFile) {
  MemoryPlatform memory;
  // "e", then chapter "e" with "x", then a chapter line of a form feed alone.
  memory.SetFile("src.txt", "e\r\n\fe\r\nx\r\n\f\r\n");
  Outcome run = Compile(memory, memory, {"src.txt"});
  ASSERT_EQ(run.code, 0) << run.console;
  // Each piece is given its length because the last one ends in a zero byte, which a plain literal
  // conversion would drop. The sizes are 2, 3, 3 and 3 bytes, 11 together.
  std::string records = std::string("\x01\x21", 2) +      // e
                        std::string("\x02\x81\x2C", 3) +  // FF e
                        std::string("\x02\x80\x07", 3) +  // x (raw form)
                        std::string("\x02\xC0\x00", 3);   // FF (raw form)
  // The header's offset is the size of the index, 3 entries of 27 bytes = 81. Chapter offsets
  // count from the first record instead: "e" starts at 2, behind the 2-byte record of the leading
  // line, and the untitled chapter at 2 + 3 + 3 = 8. The file has 81 + 11 = 92 bytes.
  std::string want = Entry(kFormatTag, 81, 1) + Entry("e", 2, 2) + Entry("", 8, 1) + records;
  EXPECT_EQ(memory.FileBytes("src.HLX"), want);
  EXPECT_FALSE(memory.HasFile("src.HLC"));
  // 13 source bytes, 92 compiled: 100 - 9200 / 13 = -607.
  EXPECT_EQ(run.console, std::string(kBanner) + "Chapter 1\rChapter 2\r" +
                             "Original file: 0K, New file (with index):  0K, "
                             "Percent gained: -607%\r\n");
}

TEST(QbuildDriverTest, EmptySourceGivesHeaderOnlyAndZeroPercent) {
  MemoryPlatform memory;
  memory.SetFile("empty", "");
  Outcome run = Compile(memory, memory, {"empty"});
  EXPECT_EQ(run.code, 0);
  // With no chapters the index is the header alone, hence offset 27. The 0% below comes from the
  // driver's own case for a source size of 0, which keeps it from dividing by zero.
  EXPECT_EQ(memory.FileBytes("empty.HLX"), Entry(kFormatTag, 27, 0));
  EXPECT_EQ(run.console, std::string(kBanner) +
                             "Original file: 0K, New file (with index):  0K, Percent gained: 0%\r\n");
}

TEST(QbuildDriverTest, UsageWithoutArgumentOpensNothing) {
  MemoryPlatform memory;
  FaultPlatform faults(memory);
  Outcome run = Compile(memory, faults, {});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.console, std::string(kBanner) +
                             "USAGE:  QBUILD inputfilename\r\n        generates .HLX file\r\n");
  EXPECT_TRUE(faults.log().empty());
}

TEST(QbuildDriverTest, SourceThatIsItsOwnOutputIsRefusedBeforeAnythingIsCreated) {
  // The first two names equal one of the outputs derived from them. "link" differs from both its
  // outputs by name and clashes only because it is the same file as link.HLX, so comparing names
  // would not catch it.
  for (std::string name : {"x.HLX", "x.HLC", "link"}) {
    MemoryPlatform memory;
    FaultPlatform faults(memory);
    std::string target = name == "link" ? "link.HLX" : name;
    memory.SetFile(target, "\fA\r\ntext\r\n");
    if (name == "link") memory.Link(target, name);
    Outcome run = Compile(memory, faults, {name});
    EXPECT_EQ(run.code, 1) << name;
    // The message names the output that clashes, not the argument: for "link" it is link.HLX.
    std::string clash = name == "x.HLC" ? "x.HLC" : target;
    EXPECT_EQ(run.console, std::string(kBanner) + "Error opening " + clash + ": it is the input file\r\n");
    EXPECT_EQ(memory.FileBytes(target), "\fA\r\ntext\r\n");
    // Creating would empty the source, so the refusal has to come before the first create, that of
    // the scratch file included.
    EXPECT_EQ(faults.Calls(FakeOp::kCreate), 0) << name;
  }
}

// Every status the driver tests, provoked through the double.
TEST(QbuildDriverTest, EachFailureEndsWithItsMessage) {
  struct Case {
    const char* what;
    Fault fault;
    const char* message;  // the last console line; "" for a complete run
  };
  // In each fault the number after the operation says which such call on the named file fails,
  // counted from 1; 0 marks the last read of the source and is filled in below. The number before
  // the file name is how many bytes still pass before the failure, or -1.
  Case cases[] = {
      {"source cannot be opened", {FakeOp::kOpen, 1, false, 2, -1, "s.txt"}, "Error opening s.txt"},
      {"scratch file cannot be created", {FakeOp::kCreate, 1, false, 13, -1, "s.HLC"}, "Error opening s.HLC"},
      {"compiled file cannot be created", {FakeOp::kCreate, 1, false, 13, -1, "s.HLX"}, "Error opening s.HLX"},
      {"reading the source", {FakeOp::kRead, 3, false, 5, -1, "s.txt"}, "Error reading input file"},
      {"a source read that fails after 500 bytes came", {FakeOp::kRead, 3, false, 5, 500, "s.txt"},
       "Error reading input file"},
      {"the last source read fails after its bytes came", {FakeOp::kRead, 0, false, 5, 980, "s.txt"},
       "Error reading input file"},
      {"position query of the source's fill", {FakeOp::kSeek, 2, false, 5, -1, "s.txt"}, "Error reading input file"},
      {"a chapter entry", {FakeOp::kWrite, 1, false, 28, -1, "s.HLX"}, "Error writing to .HLX"},
      {"a line record", {FakeOp::kWrite, 1, false, 28, -1, "s.HLC"}, "Error writing to .HLC"},
      {"a short line-record write", {FakeOp::kWrite, 2, false, 0, 10, "s.HLC"}, "Error writing to .HLC"},
      {"BufPos at a chapter line", {FakeOp::kSeek, 3, false, 5, -1, "s.HLC"}, "Error writing to .HLC"},
      {"closing the scratch file after writing", {FakeOp::kClose, 1, false, 5, -1, "s.HLC"}, "Error writing to .HLC"},
      {"reopening the scratch file", {FakeOp::kOpen, 1, false, 24, -1, "s.HLC"}, "Error opening s.HLC"},
      {"reading the scratch file", {FakeOp::kRead, 2, false, 5, -1, "s.HLC"}, "Error writing to .HLX"},
      {"a scratch read that fails after 1 byte came", {FakeOp::kRead, 4, false, 5, 1, "s.HLC"},
       "Error writing to .HLX"},
      {"copying behind the index", {FakeOp::kWrite, 1, true, 28, -1, "s.HLX"}, "Error writing to .HLX"},
      {"closing the compiled file", {FakeOp::kClose, 1, false, 5, -1, "s.HLX"}, "Error writing to .HLX"},
      {"closing the source", {FakeOp::kClose, 1, false, 5, -1, "s.txt"}, ""},
      {"closing the scratch file after reading", {FakeOp::kClose, 2, false, 5, -1, "s.HLC"}, ""},
      {"deleting the scratch file", {FakeOp::kDelete, 1, false, 5, -1, "s.HLC"}, ""},
  };
  // Large enough that the line records are written out several times during the run, so that
  // faults at later calls are reached.
  const std::string source = BigSource(60, 40);
  MemoryPlatform probe_memory;
  FaultPlatform probe(probe_memory);
  probe_memory.SetFile("s.txt", source);
  ASSERT_EQ(RunQbuild({"s.txt"}, probe), 0);
  // The count of a clean run is the number of its last read, so this has to follow the probe run
  // and precede the loop that installs the faults.
  for (Case& c : cases)
    if (c.fault.nth == 0) c.fault.nth = probe.Calls(FakeOp::kRead, "s.txt");
  for (const Case& c : cases) {
    MemoryPlatform memory;
    FaultPlatform faults(memory);
    memory.SetFile("s.txt", source);
    faults.AddFault(c.fault);
    // The files as the failing call left them: everything earlier flushes
    // passed to the system, and the part of the failing write it took.
    std::map<std::string, std::string> at_fault;
    // The snapshot is taken at the moment of the fault, so the comparison below shows what the
    // driver did afterwards. Runs that go on to completion are not compared, as they rightly
    // change files later.
    faults.OnFirstFault([&] { at_fault = memory.Contents(); });
    int code = RunQbuild({"s.txt"}, faults);
    const std::string& console = memory.console();
    if (*c.message) {
      EXPECT_EQ(code, 1) << c.what;
      EXPECT_TRUE(EndsWithLine(console, c.message)) << c.what << ": " << console;
      // Nothing changes on disk after the failure: no flush, no close that
      // writes, no deletion.
      EXPECT_TRUE(SameFiles(memory.Contents(), at_fault)) << c.what;
      // A failing read of the scratch file rings the alarm before the message.
      if (c.fault.op == FakeOp::kRead && c.fault.file == "s.HLC") {
        EXPECT_TRUE(console.ends_with("\a\a\a***** Wow ****5\r\nError writing to .HLX\r\n"))
            << c.what;
      }
    } else {
      EXPECT_EQ(code, 0) << c.what << ": " << console;
      EXPECT_NE(console.find("Percent gained:"), std::string::npos) << c.what;
    }
    EXPECT_EQ(memory.FileBytes("s.txt"), source) << c.what;
    // The source is among the files from the start, so an empty snapshot can only mean that the
    // callback never ran. Without this check a case whose call number is too high would pass
    // unnoticed when a complete run is expected.
    EXPECT_FALSE(at_fault.empty()) << c.what << ": the run never met the fault";
  }
}

// A compiled file that is the scratch file is refused once the scratch file
// exists, before anything is written: both names then stand for the one
// empty file, and the source is untouched.
TEST(QbuildDriverTest, CompiledFileThatIsTheScratchFileIsRefused) {
  for (const std::string dir : {"", "sub/"}) {
    MemoryPlatform memory;
    FaultPlatform faults(memory);
    const std::string source = BigSource(3, 5);
    memory.SetFile(dir + "s.txt", source);
    memory.SetFile(dir + "s.HLX", "an older compiled file");
    // Both names now stand for one file, so creating the scratch file also empties the older
    // compiled file. That is why both are expected to be empty below.
    memory.Link(dir + "s.HLX", dir + "s.HLC");
    EXPECT_EQ(RunQbuild({dir + "s.txt"}, faults), 1) << dir;
    EXPECT_EQ(memory.console(),
              std::string(kBanner) + "Error opening " + dir + "s.HLX: it is the scratch file\r\n");
    EXPECT_EQ(memory.FileBytes(dir + "s.txt"), source);
    EXPECT_EQ(memory.FileBytes(dir + "s.HLC"), "");
    EXPECT_EQ(memory.FileBytes(dir + "s.HLX"), "");
    // The one create is the scratch file's; the clash is found before the compiled file is
    // created.
    EXPECT_EQ(faults.Calls(FakeOp::kCreate), 1);
    EXPECT_EQ(faults.Calls(FakeOp::kWrite), 0);
    // Deleting is left out as well.
    EXPECT_EQ(faults.Calls(FakeOp::kDelete), 0);
  }
}

TEST(QbuildDriverTest, FailingFinalFlushOfTheHeaderIsReported) {
  const std::string source = BigSource(3, 5);
  MemoryPlatform probe_memory;
  FaultPlatform probe(probe_memory);
  probe_memory.SetFile("s.txt", source);
  ASSERT_EQ(RunQbuild({"s.txt"}, probe), 0);
  // The header entry is written last, over the start of the file, and stays in the buffer until
  // the compiled file is closed. The last write of a clean run is therefore that flush.
  int writes = probe.Calls(FakeOp::kWrite, "s.HLX");

  MemoryPlatform memory;
  FaultPlatform faults(memory);
  memory.SetFile("s.txt", source);
  // Error code 0 with 3 bytes taken makes this a short write rather than a reported error; the
  // driver must treat it as a failure too.
  faults.AddFault({FakeOp::kWrite, writes, false, 0, 3, "s.HLX"});
  EXPECT_EQ(RunQbuild({"s.txt"}, faults), 1);
  EXPECT_TRUE(EndsWithLine(memory.console(), "Error writing to .HLX"));
}

TEST(QbuildDriverTest, LimitsEndTheRunInsteadOfWrapping) {
  struct Case {
    const char* what;
    std::string source;
    const char* message;
  };
  std::string many_chapters;
  // Runs to kMaxChapters inclusive, one chapter line too many.
  for (unsigned i = 0; i <= kMaxChapters; ++i) many_chapters += "\f\r\n";
  std::string long_chapter = "\fLong\r\n";
  // Stops one short of the loops around it because the chapter line itself counts: 1 + 65535 =
  // 65536 lines.
  for (unsigned i = 0; i < kMaxChapterLines; ++i) long_chapter += "\r\n";
  std::string no_chapters;
  for (unsigned i = 0; i <= kMaxChapterLines; ++i) no_chapters += "\r\n";
  const Case cases[] = {
      {"2427 chapter lines", many_chapters, "Error: too many chapters (at most 2426)"},
      {"65536 lines in a chapter", long_chapter,
       "Error: too many lines in one chapter (at most 65535)"},
      {"65536 lines without chapter lines", no_chapters,
       "Error: too many lines (at most 65535 without chapter lines)"},
  };
  for (const Case& c : cases) {
    MemoryPlatform memory;
    memory.SetFile("s", c.source);
    EXPECT_EQ(RunQbuild({"s"}, memory), 1) << c.what;
    EXPECT_TRUE(EndsWithLine(memory.console(), c.message)) << c.what;
  }
  // One below each limit compiles.
  many_chapters.resize(many_chapters.size() - 3);
  long_chapter.resize(long_chapter.size() - 2);
  no_chapters.resize(no_chapters.size() - 2);
  for (const std::string* s : {&many_chapters, &long_chapter, &no_chapters}) {
    MemoryPlatform memory;
    memory.SetFile("s", *s);
    EXPECT_EQ(RunQbuild({"s"}, memory), 0);
  }
}

TEST(QbuildDriverTest, LinesBeforeTheFirstChapterAreNotLimited) {
  std::string source;
  // 65545 lines, more than a source without chapter lines may have. As both sources begin alike,
  // that limit can only be applied once it is known that no chapter line follows.
  for (unsigned i = 0; i < kMaxChapterLines + 10; ++i) source += "\r\n";
  source += "\fEnd\r\n";
  MemoryPlatform memory;
  memory.SetFile("s", source);
  ASSERT_EQ(RunQbuild({"s"}, memory), 0);
  std::string file = memory.FileBytes("s.HLX");
  IndexEntry header = DecodeEntry(reinterpret_cast<const uint8_t*>(file.data()));
  IndexEntry chapter = DecodeEntry(reinterpret_cast<const uint8_t*>(file.data()) + kEntrySize);
  // Header and one chapter: 2 * 27 bytes of index.
  EXPECT_EQ(header.Offset, 54);
  EXPECT_EQ(header.LineCount, 1);
  // Each empty line takes one byte of records, so the offset equals the number of leading lines,
  // 65545, which would not fit in 16 bits.
  EXPECT_EQ(chapter.Offset, static_cast<int32_t>(kMaxChapterLines + 10));  // empty records
}

TEST(QbuildDriverTest, OnlyTheFirstArgumentCounts) {
  MemoryPlatform one, two;
  one.SetFile("a.txt", BigSource(2, 3));
  two.SetFile("a.txt", BigSource(2, 3));
  ASSERT_EQ(RunQbuild({"a.txt"}, one), 0);
  // Neither "b.txt" nor "c" exists here, so an attempt to open them would fail the run.
  ASSERT_EQ(RunQbuild({"a.txt", "b.txt", "c"}, two), 0);
  EXPECT_EQ(one.FileBytes("a.HLX"), two.FileBytes("a.HLX"));
  EXPECT_EQ(one.console(), two.console());
  // The list also shows that no output was made for the extra arguments and that the scratch file
  // is gone.
  EXPECT_EQ(two.FileNames(), (std::vector<std::string>{"a.HLX", "a.txt"}));
}

}  // namespace
}  // namespace qh
