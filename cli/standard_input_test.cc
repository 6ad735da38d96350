// "-" as standard input, for every command that reads a file: a file on
// standard input is read in place, a pipe is held in memory.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "cli/shown_names.h"
#include "tests/qhelp_test_support.h"

namespace qh {
namespace {

class StandardInputTest : public QhelpRunTest {
 protected:
  void SetUp() override {
    QhelpRunTest::SetUp();
    memory_.SetFile("/dev/stdin", memory_.FileBytes("s.HLX"));
  }
  // Standard input as a pipe: it cannot move.
  void MakePipe(FaultPlatform& pipe) {
    pipe.AddFault({FakeOp::kSeek, 1, true, ESPIPE, -1, "/dev/stdin"});
  }
};

TEST_F(StandardInputTest, EveryCommandReadsAFileOrAPipe) {
  const std::vector<std::vector<std::string>> commands = {
      {"list", "-"}, {"show", "-", "#2"}, {"grep", "-n", "line", "-"}, {"verify", "-"}};
  for (const auto& args : commands) {
    std::vector<std::string> named = args;
    for (std::string& arg : named)
      if (arg == "-") arg = "s.HLX";
    const Outcome expected = Qhelp(named);
    auto as_stdin = [](std::string text) {
      for (size_t at; (at = text.find("s.HLX")) != std::string::npos;)
        text.replace(at, 5, "(standard input)");
      return text;
    };
    const Outcome file = Qhelp(args);
    EXPECT_EQ(file.code, expected.code) << args[0];
    EXPECT_EQ(file.out, as_stdin(expected.out)) << args[0];
    FaultPlatform pipe(memory_);
    MakePipe(pipe);
    const Outcome piped = Qhelp(args, &pipe);
    EXPECT_EQ(piped.code, expected.code) << args[0];
    EXPECT_EQ(piped.out, as_stdin(expected.out)) << args[0];
    EXPECT_EQ(piped.err, "") << args[0];
  }
  memory_.SetFile("/dev/stdin", kSampleSource);
  FaultPlatform pipe(memory_);
  MakePipe(pipe);
  const Outcome check = Qhelp({"check", "-"}, &pipe);
  EXPECT_EQ(check.err, "");
  EXPECT_EQ(check.out, "(standard input):10: chapter name \"Two\" is also the name of the "
                       "chapter at line 4\n");
}

TEST_F(StandardInputTest, APipeIsReadOnceForEveryUse) {
  FaultPlatform pipe(memory_);
  MakePipe(pipe);
  const Outcome run = Qhelp({"verify", "-", "-", "s.HLX"}, &pipe);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "(standard input): sound: 5 chapters, 10 line records\n"
                     "(standard input): sound: 5 chapters, 10 line records\n"
                     "s.HLX: sound: 5 chapters, 10 line records\n");
  // Its bytes came once: one read with them, one at the end.
  EXPECT_EQ(pipe.Calls(FakeOp::kRead, "/dev/stdin"), 2);
}

TEST_F(StandardInputTest, APipeThatFailsIsReported) {
  FaultPlatform pipe(memory_);
  MakePipe(pipe);
  pipe.AddFault({FakeOp::kRead, 1, false, EIO, -1, "/dev/stdin"});
  const Outcome run = Qhelp({"list", "-"}, &pipe);
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "qhelp: (standard input): cannot open: Input/output error\n");
  // Nothing that cannot move is ever reported as such.
  EXPECT_EQ(run.err.find("Illegal seek"), std::string::npos);
}

TEST(ShownNameTest, NamesAreMadeSafeForATerminal) {
  EXPECT_EQ(ShownName("-"), "(standard input)");
  EXPECT_EQ(ShownName("./-"), "./-");
  EXPECT_EQ(ShownName("a\x1B[2Jb.HLX"), "a\\x1B[2Jb.HLX");
}

}  // namespace
}  // namespace qh
