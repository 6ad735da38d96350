// "-" as standard input, for every command that reads a file, whatever
// standard input is: a file is read in place; a pipe, a socket, a
// terminal or a device is held in memory.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "cli/shown_names.h"
#include "tests/qhelp_test_support.h"

namespace qh {
namespace {

class StandardInputTest : public QhelpRunTest {};

// The tests loop over this list, so a kind added to InputKind goes untested until it is named here
// too.
constexpr InputKind kKinds[] = {InputKind::kFile, InputKind::kPipe, InputKind::kSocket,
                                InputKind::kTerminal, InputKind::kDevice};

TEST_F(StandardInputTest, EveryCommandReadsStandardInputOfEveryKind) {
  const std::vector<std::vector<std::string>> commands = {
      {"list", "-"}, {"show", "-", "#2"}, {"grep", "-n", "line", "-"}, {"verify", "-"}};
  for (const auto& args : commands) {
    std::vector<std::string> named = args;
    for (std::string& arg : named)
      if (arg == "-") arg = "s.HLX";
    // Running the same command on the named file gives the expected result: each kind of input
    // must match its exit code, and its output but for the name shown.
    const Outcome expected = Qhelp(named);
    auto as_stdin = [](std::string text) {
      // Ends because the replacement does not itself contain s.HLX, whose length is the 5. The
      // text is a copy, so expected stays intact for the next kind.
      for (size_t at; (at = text.find("s.HLX")) != std::string::npos;)
        text.replace(at, 5, "(standard input)");
      return text;
    };
    for (InputKind kind : kKinds) {
      memory_.SetStandardInput(memory_.FileBytes("s.HLX"), kind);
      const Outcome run = Qhelp(args);
      EXPECT_EQ(run.code, expected.code) << args[0] << static_cast<int>(kind);
      EXPECT_EQ(run.out, as_stdin(expected.out)) << args[0] << static_cast<int>(kind);
      EXPECT_EQ(run.err, "") << args[0] << static_cast<int>(kind);
    }
  }
  for (InputKind kind : kKinds) {
    memory_.SetStandardInput(kSampleSource, kind);
    const Outcome check = Qhelp({"check", "-"});
    EXPECT_EQ(check.err, "");
    EXPECT_EQ(check.out, "(standard input):10: chapter name \"Two\" is also the name of the "
                         "chapter at line 4\n");
  }
  // /dev/null: no bytes at all.
  memory_.SetStandardInput("", InputKind::kDevice);
  // An empty device opens without error; the header check turns it down, 0 bytes being fewer than
  // 27.
  EXPECT_EQ(Qhelp({"list", "-"}).err,
            "qhelp: (standard input): not a compiled help file: 0 bytes, shorter than its "
            "header entry (27 bytes) (qhelp verify tells more)\n");
  // A fresh platform has no standard input set, and loses s.HLX as well, so this case comes last.
  memory_ = MemoryPlatform();
  const Outcome closed = Qhelp({"list", "-"});
  EXPECT_EQ(closed.code, 2);
  EXPECT_EQ(closed.err, "qhelp: (standard input): cannot open: standard input is closed\n");
}

TEST_F(StandardInputTest, APipeIsReadOnceForEveryUse) {
  memory_.SetStandardInput(memory_.FileBytes("s.HLX"), InputKind::kPipe);
  FaultPlatform pipe(memory_);
  // The first two operands share one pipe, so the second report can only come from bytes kept
  // after the first use.
  const Outcome run = Qhelp({"verify", "-", "-", "s.HLX"}, &pipe);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "(standard input): sound: 5 chapters, 10 line records\n"
                     "(standard input): sound: 5 chapters, 10 line records\n"
                     "s.HLX: sound: 5 chapters, 10 line records\n");
  // Its bytes came once: one read with them, one at the end.
  EXPECT_EQ(pipe.Calls(FakeOp::kRead, kStandardInputLogName), 2);
}

TEST_F(StandardInputTest, APipeThatFailsIsReported) {
  memory_.SetStandardInput(memory_.FileBytes("s.HLX"), InputKind::kPipe);
  FaultPlatform pipe(memory_);
  pipe.AddFault({FakeOp::kRead, 1, false, EIO, -1, kStandardInputLogName});
  const Outcome run = Qhelp({"list", "-"}, &pipe);
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.out, "");
  // The failed read is worded as a failure to open: a pipe's bytes are taken into memory before
  // the command has a file to list.
  EXPECT_EQ(run.err, "qhelp: (standard input): cannot open: Input/output error\n");
  // Nothing that cannot move is ever reported as such.
  EXPECT_EQ(run.err.find("Illegal seek"), std::string::npos);
}

TEST(ShownNameTest, NamesAreMadeSafeForATerminal) {
  EXPECT_EQ(ShownName("-"), "(standard input)");
  // Only a bare - stands for standard input; with a directory before it, it is an ordinary file
  // name.
  EXPECT_EQ(ShownName("./-"), "./-");
  // The escape byte becomes the four printable characters \x1B; the [2J after it stays as it is.
  EXPECT_EQ(ShownName("a\x1B[2Jb.HLX"), "a\\x1B[2Jb.HLX");
}

}  // namespace
}  // namespace qh
