/*
 * Runs RunQunbuild on files held in memory and checks the exit code, the console text and the
 * bytes left in the output. Small hand-made files pin down how the header's Offset is used, while
 * sources compiled by CompiledHelp must come back byte for byte. For the failures a FaultPlatform
 * wrapped round the memory makes one chosen call fail, and a model of the buffered writer works
 * out what the output must then hold. A run without faults comes first there, to count the calls
 * that can be made to fail.
 */
#include "decompiler/qunbuild_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "platform/record_file.h"
#include "shared/index_entry.h"
#include "tests/buffile_model.h"
#include "tests/compiled_help.h"

namespace qh {
namespace {

const std::string kBanner = "Hypertext De-compiler 2.0\r\n";

// A header alone, so that a test chooses where decoding starts. The cases below rely on its 27
// bytes: Offset 27 points just behind it, and with 6 bytes of records Offset 33 is the end of the
// file.
std::string Header(int32_t offset) {
  IndexEntry e;
  e.SetTitle(kFormatTag);
  e.Offset = offset;
  uint8_t bytes[kEntrySize];
  EncodeEntry(e, bytes);
  return std::string(reinterpret_cast<char*>(bytes), kEntrySize);
}

// A compiled help file made by qbuild from source.
std::string ManyLines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i % 50 == 0) s += "\fPart" + std::to_string(i) + "\r\n";
    s += "Line " + std::to_string(i) + " \xBA with some \xC4\xC4\xC4 drawing\r\n";
  }
  return s;
}

TEST(QunbuildDriverTest, GivesTheSourceBack) {
  const std::string source = ManyLines(500);
  MemoryPlatform memory;
  memory.SetFile("s.HLX", CompiledHelp(source));
  ASSERT_EQ(RunQunbuild({"s.HLX"}, memory), 0);
  EXPECT_EQ(memory.FileBytes("s.HLP"), source);
  EXPECT_EQ(memory.console(), kBanner);
}

TEST(QunbuildDriverTest, HeaderOffsetDecidesWhereRecordsStart) {
  struct Case {
    const char* what;
    std::string file;
    int code;
    std::string output;
  };
  // The size is given because the third byte is 0, which would end a C string. The records have
  // lengths 1, 0 and 2, so the cut to 5 bytes loses the last byte of the third record and the cut
  // to 4 leaves only its length byte.
  const std::string records = std::string("\x01\x21\x00\x02\x80\x07", 6);  // e, "", x
  const Case cases[] = {
      {"records behind the header", Header(27) + records, 0, "e\r\n\r\nx\r\n"},
      {"a title other than the tag is decoded all the same",
       std::string(1, '\x03') + "ABC" + Header(27).substr(4) + records, 0, "e\r\n\r\nx\r\n"},
      {"Offset at the end of the file", Header(33) + records, 0, ""},
      {"Offset past the end", Header(1000) + records, 0, ""},
      {"Offset -1 of an unfinished file", Header(-1) + records, 1, ""},
      {"Offset with its top bit set", Header(INT32_MIN) + records, 1, ""},
      {"file shorter than the header", Header(27).substr(0, 20), 1, ""},
      {"empty file", "", 1, ""},
      {"cut inside a record", Header(27) + records.substr(0, 5), 1, ""},
      {"cut right after a length byte", Header(27) + records.substr(0, 4), 1, ""},
  };
  for (const Case& c : cases) {
    MemoryPlatform memory;
    memory.SetFile("in", c.file);
    EXPECT_EQ(RunQunbuild({"in", "out"}, memory), c.code) << c.what;
    // The output exists after a failure too, but empty: the lines decoded before the cut were
    // still in the buffer and are not flushed.
    EXPECT_TRUE(memory.HasFile("out")) << c.what;
    EXPECT_EQ(memory.FileBytes("out"), c.output) << c.what;
    EXPECT_EQ(memory.console(),
              std::string(kBanner) + (c.code ? "Error reading input file.\r\n" : ""))
        << c.what;
    EXPECT_EQ(memory.FileBytes("in"), c.file) << c.what;
  }
}

// Every failure, with exactly what it leaves in the output: what the
// flushes before it passed to the system (tests/buffile_model.h), the
// records before the failing read being the ones that came in full. The
// input is more than three read-ahead blocks long, so that reads fail in
// the middle of the records and at their end.
TEST(QunbuildDriverTest, EachFailureEndsWithItsMessageAndLeavesWhatWasFlushed) {
  const std::string source = ManyLines(4000);
  const std::string compiled = CompiledHelp(source);
  const size_t block = RecordFile::kReadAhead;
  ASSERT_GT(compiled.size(), 3 * block);
  const std::vector<std::string> lines = test::LinesOfText(source);
  const test::ModelWrites writes = test::WritesOf(lines, true);
  const size_t first = DecodeEntry(reinterpret_cast<const uint8_t*>(compiled.data())).Offset;
  // The lines whose records end at or before a position of the file.
  auto lines_before = [&](size_t position) {
    size_t n = 0;
    for (size_t at = first; at < compiled.size(); ++n) {
      // A record is its length byte and that many bytes after it. Without the cast a length above
      // 127 would be negative where char is signed.
      at += 1 + static_cast<uint8_t>(compiled[at]);
      if (at > position) break;
    }
    return n;
  };
  // Read 1 takes the header's block; read k >= 2 the block from the
  // first record on at k - 2 blocks.
  auto after_failed_read = [&](int k) {
    // Read 2 fails before any record came, so it gives no line; read 3 fails with one block of
    // records in hand. A record that crosses the end of that block does not count, as its last
    // bytes never came.
    return k == 1 ? std::string()
                  : test::FlushedAfter(lines, lines_before(first + (k - 2) * block), true);
  };
  MemoryPlatform probe_memory;
  FaultPlatform probe(probe_memory);
  probe_memory.SetFile("in", compiled);
  ASSERT_EQ(RunQunbuild({"in", "out"}, probe), 0);
  const int reads = probe.Calls(FakeOp::kRead, "in");
  ASSERT_GE(reads, 5);
  const int out_writes = probe.Calls(FakeOp::kWrite, "out");

  struct Case {
    std::string what;
    Fault fault;
    std::string message;  // "" for a normal end
    std::string output;
  };
  const std::string kRead = "Error reading input file.";
  const std::string kWrite = "Error writing to output file.";
  // A failing close of the output is an error although the whole text is there, while a failing
  // close of the input changes neither the exit code nor the console. The short write leaves the
  // first write whole and 7 bytes of the second.
  std::vector<Case> cases = {
      {"input cannot be opened", {FakeOp::kOpen, 1, false, 2, -1, "in"}, "Error opening input file.", ""},
      {"output cannot be created", {FakeOp::kCreate, 1, false, 13, -1, "out"}, "Error opening output file.", ""},
      {"move to Offset", {FakeOp::kSeek, 1, false, 22, -1, "in"}, kRead, ""},
      {"the first write of the output", {FakeOp::kWrite, 1, false, 28, -1, "out"}, kWrite, ""},
      {"a short write of the output", {FakeOp::kWrite, 2, false, 0, 7, "out"}, kWrite,
       test::FileAfterWrites(writes, 1, 7)},
      {"a write in the middle", {FakeOp::kWrite, out_writes / 2, true, 28, -1, "out"}, kWrite,
       test::FileAfterWrites(writes, out_writes / 2 - 1)},
      {"the closing flush", {FakeOp::kWrite, out_writes, false, 28, -1, "out"}, kWrite,
       test::FileAfterWrites(writes, out_writes - 1)},
      {"closing the output", {FakeOp::kClose, 1, false, 5, -1, "out"}, kWrite, source},
      {"closing the input", {FakeOp::kClose, 1, false, 5, -1, "in"}, "", source},
  };
  for (int k = 1; k <= reads; ++k) {
    // The bytes that come with a failing read are not decoded: the same output is expected whether
    // none, 1 or 1000 of them came.
    for (long came : {-1L, 1L, 1000L}) {
      cases.push_back({"read " + std::to_string(k) + " of " + std::to_string(reads) +
                           (came < 0 ? "" : " after " + std::to_string(came) + " bytes came"),
                       {FakeOp::kRead, k, false, 5, came, "in"}, kRead, after_failed_read(k)});
    }
  }
  for (const Case& c : cases) {
    MemoryPlatform memory;
    FaultPlatform faults(memory);
    memory.SetFile("in", compiled);
    faults.AddFault(c.fault);
    const int code = RunQunbuild({"in", "out"}, faults);
    EXPECT_EQ(memory.FileBytes("in"), compiled) << c.what;
    EXPECT_EQ(code, c.message.empty() ? 0 : 1) << c.what;
    EXPECT_EQ(memory.console(), kBanner + (c.message.empty() ? "" : c.message + "\r\n")) << c.what;
    // The output is created before the input is moved or read, so a failure of either still leaves
    // a file behind.
    const bool created = c.fault.op != FakeOp::kOpen && c.fault.op != FakeOp::kCreate;
    EXPECT_EQ(memory.HasFile("out"), created) << c.what;
    const std::string out = memory.FileBytes("out");
    EXPECT_EQ(out.size(), c.output.size()) << c.what;
    // Compared as a truth value so that a mismatch does not print the whole text; the sizes above
    // give the first hint.
    EXPECT_TRUE(out == c.output) << c.what;
  }
}

// Ten bytes of output wait in the buffer until the end, so the first write is already the closing
// flush.
TEST(QunbuildDriverTest, FailingFinalFlushIsReported) {
  MemoryPlatform memory;
  FaultPlatform faults(memory);
  memory.SetFile("in", CompiledHelp("one line\r\n"));
  faults.AddFault({FakeOp::kWrite, 1, false, 28, -1, "out"});
  EXPECT_EQ(RunQunbuild({"in", "out"}, faults), 1);
  EXPECT_EQ(memory.console(), std::string(kBanner) + "Error writing to output file.\r\n");
}

// The refusal has to come before the output is created, because creating it would empty the input;
// hence the count of 0 create calls.
TEST(QunbuildDriverTest, OutputThatIsTheInputIsRefused) {
  const std::string compiled = CompiledHelp("text\r\n");
  struct Case {
    const char* what;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"argument 2 names it", {"in.HLP", "in.HLP"}},
      {"default name of an input ending in .HLP", {"in.HLP"}},
      {"a link to it", {"in.HLP", "alias"}},
  };
  for (const Case& c : cases) {
    MemoryPlatform memory;
    FaultPlatform faults(memory);
    memory.SetFile("in.HLP", compiled);
    memory.Link("in.HLP", "alias");
    EXPECT_EQ(RunQunbuild(c.args, faults), 1) << c.what;
    EXPECT_EQ(memory.console(), std::string(kBanner) + "Error: output file is the input file.\r\n");
    EXPECT_EQ(memory.FileBytes("in.HLP"), compiled) << c.what;
    EXPECT_EQ(faults.Calls(FakeOp::kCreate), 0) << c.what;
  }
}

TEST(QunbuildDriverTest, ReadOnlyInputDecompiles) {
  MemoryPlatform memory;
  memory.SetFile("ro.HLX", CompiledHelp("text\r\n"));
  memory.SetReadOnly("ro.HLX");
  EXPECT_EQ(RunQunbuild({"ro.HLX"}, memory), 0);
  EXPECT_EQ(memory.FileBytes("ro.HLP"), "text\r\n");
}

// The three runs share one console, so their texts add up in order. A directory is answered like a
// missing file.
TEST(QunbuildDriverTest, UsageAndMissingInputCreateNothing) {
  MemoryPlatform memory;
  memory.AddDirectory("dir");
  EXPECT_EQ(RunQunbuild({}, memory), 1);
  EXPECT_EQ(RunQunbuild({"missing.HLX"}, memory), 1);
  EXPECT_EQ(RunQunbuild({"dir"}, memory), 1);
  EXPECT_EQ(memory.console(), std::string(kBanner) +
                                  "USAGE:  QUNBUILD inputfilename outputfilename\r\n" + kBanner +
                                  "Error opening input file.\r\n" + kBanner +
                                  "Error opening input file.\r\n");
  EXPECT_TRUE(memory.FileNames().empty());
}

}  // namespace
}  // namespace qh
