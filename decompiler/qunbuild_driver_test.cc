#include "decompiler/qunbuild_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/qbuild_driver.h"
#include "platform/fake_platform.h"
#include "shared/index_entry.h"

namespace qh {
namespace {

const char kBanner[] = "Hypertext De-compiler 2.0\r\n";

std::string Header(int32_t offset) {
  IndexEntry e;
  e.SetTitle(kFormatTag);
  e.Offset = offset;
  uint8_t bytes[kEntrySize];
  EncodeEntry(e, bytes);
  return std::string(reinterpret_cast<char*>(bytes), kEntrySize);
}

// A compiled help file made by qbuild from source.
std::string Compiled(const std::string& source) {
  MemoryPlatform memory;
  memory.SetFile("s.txt", source);
  EXPECT_EQ(RunQbuild({"s.txt"}, memory), 0);
  return memory.FileBytes("s.HLX");
}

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
  memory.SetFile("s.HLX", Compiled(source));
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
    EXPECT_TRUE(memory.HasFile("out")) << c.what;
    EXPECT_EQ(memory.FileBytes("out"), c.output) << c.what;
    EXPECT_EQ(memory.console(),
              std::string(kBanner) + (c.code ? "Error reading input file.\r\n" : ""))
        << c.what;
    EXPECT_EQ(memory.FileBytes("in"), c.file) << c.what;
  }
}

TEST(QunbuildDriverTest, EachFailureEndsWithItsMessage) {
  struct Case {
    const char* what;
    Fault fault;
    const char* message;  // "" for a normal end
  };
  const Case cases[] = {
      {"input cannot be opened", {FakeOp::kOpen, 1, false, 2, -1, "in"}, "Error opening input file."},
      {"output cannot be created", {FakeOp::kCreate, 1, false, 13, -1, "out"}, "Error opening output file."},
      {"header read", {FakeOp::kRead, 1, false, 5, -1, "in"}, "Error reading input file."},
      {"move to Offset", {FakeOp::kSeek, 1, false, 22, -1, "in"}, "Error reading input file."},
      {"a later read", {FakeOp::kRead, 2, false, 5, -1, "in"}, "Error reading input file."},
      {"a write of the output", {FakeOp::kWrite, 1, false, 28, -1, "out"}, "Error writing to output file."},
      {"a short write of the output", {FakeOp::kWrite, 2, false, 0, 7, "out"}, "Error writing to output file."},
      {"closing the input", {FakeOp::kClose, 1, false, 5, -1, "in"}, ""},
  };
  const std::string source = ManyLines(300);
  const std::string compiled = Compiled(source);
  for (const Case& c : cases) {
    MemoryPlatform memory;
    FaultPlatform faults(memory);
    memory.SetFile("in", compiled);
    faults.AddFault(c.fault);
    int code = RunQunbuild({"in", "out"}, faults);
    EXPECT_EQ(memory.FileBytes("in"), compiled) << c.what;
    if (*c.message) {
      EXPECT_EQ(code, 1) << c.what;
      EXPECT_EQ(memory.console(), std::string(kBanner) + c.message + "\r\n") << c.what;
      // What reached the output is whole lines of the source, no more.
      std::string out = memory.FileBytes("out");
      EXPECT_LT(out.size(), source.size()) << c.what;
      EXPECT_EQ(source.compare(0, out.size(), out), 0) << c.what;
    } else {
      EXPECT_EQ(code, 0) << c.what;
      EXPECT_EQ(memory.FileBytes("out"), source) << c.what;
    }
  }
}

TEST(QunbuildDriverTest, FailingFinalFlushIsReported) {
  MemoryPlatform memory;
  FaultPlatform faults(memory);
  memory.SetFile("in", Compiled("one line\r\n"));
  faults.AddFault({FakeOp::kWrite, 1, false, 28, -1, "out"});
  EXPECT_EQ(RunQunbuild({"in", "out"}, faults), 1);
  EXPECT_EQ(memory.console(), std::string(kBanner) + "Error writing to output file.\r\n");
}

TEST(QunbuildDriverTest, OutputThatIsTheInputIsRefused) {
  const std::string compiled = Compiled("text\r\n");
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
  memory.SetFile("ro.HLX", Compiled("text\r\n"));
  memory.SetReadOnly("ro.HLX");
  EXPECT_EQ(RunQunbuild({"ro.HLX"}, memory), 0);
  EXPECT_EQ(memory.FileBytes("ro.HLP"), "text\r\n");
}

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
