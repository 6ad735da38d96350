// qhelp view in-process, where standard output is no terminal: it prints as
// show does, and reports what it cannot open or find.
#include "cli/view_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/qhelp_driver.h"
#include "compiler/qbuild_driver.h"
#include "platform/fake_platform.h"

namespace qh {
namespace {

const char kSource[] = "pre \x1b[2J\r\n\fOne first\r\nline a\r\n\fTwo\r\nline b\r\n";

struct Outcome {
  int code;
  std::string out, err;
};

Outcome Qhelp(const std::vector<std::string>& args, const std::string& file = "") {
  MemoryPlatform memory, errors, scratch;
  scratch.SetFile("s.txt", file.empty() ? kSource : file);
  EXPECT_EQ(RunQbuild({"s.txt"}, scratch), 0);
  memory.SetFile("s.HLX", scratch.FileBytes("s.HLX"));
  memory.SetFile("short.HLX", "tiny");
  const int code = RunQhelp(args, memory, errors);
  return {code, memory.console(), errors.console()};
}

TEST(ViewCommandTest, PrintsTheChapterItWouldOpenAt) {
  const struct {
    std::vector<std::string> args;
    int code;
    std::string out, err;
  } cases[] = {
      // The top, as the first screen has it: the lines before the first
      // chapter and the list of chapters.
      {{"view", "s.HLX"}, 0, "pre ←[2J\n\nChapters:\n  1  One first\n  2  Two\n", ""},
      {{"view", "s.HLX", "Tw"}, 0, "Two\nline b\n", ""},
      {{"view", "s.HLX", "#1"}, 0, "One first\nline a\n", ""},
      {{"view", "--", "s.HLX", "one"}, 0, "One first\nline a\n", ""},
      {{"view", "s.HLX", "Three"}, 1, "",
       "qhelp: s.HLX: no chapter \"Three\" (2 chapters; qhelp list shows them)\n"},
      {{"view", "s.HLX", "Twa"}, 1, "",
       "qhelp: s.HLX: no chapter \"Twa\"; did you mean Two (#2)?\n"},
      {{"view", "none.HLX"}, 2, "", "qhelp: none.HLX: cannot open: No such file or directory\n"},
      {{"view", "short.HLX"}, 1, "",
       "qhelp: short.HLX: not a compiled help file: 4 bytes, shorter than its header entry "
       "(27 bytes) (qhelp verify tells more)\n"},
  };
  for (const auto& c : cases) {
    const Outcome run = Qhelp(c.args);
    EXPECT_EQ(run.code, c.code) << c.args.back();
    EXPECT_EQ(run.out, c.out) << c.args.back();
    EXPECT_EQ(run.err, c.err) << c.args.back();
  }
  // Without chapters, the top of the file is every line.
  EXPECT_EQ(Qhelp({"view", "s.HLX"}, "a\r\nb\r\n").out, "a\nb\n");
}

TEST(ViewCommandTest, UsageAndHelp) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"view"}, {"view", "a", "b", "c"}, {"view", "--raw", "s.HLX"}}) {
    const Outcome run = Qhelp(args);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Usage: qhelp view FILE.HLX [CHAPTER]\n"), std::string::npos) << run.err;
  }
  const Outcome help = Qhelp({"view", "--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("Usage: qhelp view FILE.HLX [CHAPTER]\nBrowses", 0), 0u) << help.out;
}

}  // namespace
}  // namespace qh
