/*
 * Runs qhelp in memory through RunQhelp and checks exit codes, standard output and standard error.
 * Before each test SetUp compiles a small help source with qbuild into s.HLX, and Qhelp then runs
 * one command line against it. Damaged files are made by cutting or patching the bytes of s.HLX,
 * so the expected numbers rest on its exact layout: 6 entries of 27 bytes, then line records from
 * byte 162 on. A change to kSource moves those offsets, counts and sizes.
 */
#include "qhelp/qhelp_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/qbuild_driver.h"
#include "platform/fake_platform.h"

namespace qh {
namespace {

// Holds a line before the first chapter, a name starting with a dash, a name with a code page 437
// character, and two chapters named Two, since only the first word of "Two again" becomes the
// name. The literal is split after \xC4 because the b of "box" would otherwise be read as another
// hex digit.
const char kSource[] =
    "pre\r\n\fOne first\r\nline a\r\n\fTwo\r\nline b\r\nline c\r\n"
    "\f-dash\r\n\f\xC4" "box\r\nin the box\r\n\fTwo again\r\n";

struct Outcome {
  int code;
  std::string out, err;
};

class QhelpDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    memory_.SetFile("s.txt", kSource);
    // qbuild runs on a platform of its own, so its console output and other files stay out of
    // memory_; only the compiled file is carried over.
    MemoryPlatform scratch;
    scratch.SetFile("s.txt", kSource);
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without s.HLX.
    ASSERT_EQ(RunQbuild({"s.txt"}, scratch), 0);
    memory_.SetFile("s.HLX", scratch.FileBytes("s.HLX"));
  }

  Outcome Qhelp(const std::vector<std::string>& args) {
    MemoryPlatform errors;
    // The console of memory_ keeps the output of earlier runs in the same test, so only what this
    // run adds is returned.
    const size_t before = memory_.console().size();
    const int code = RunQhelp(args, memory_, errors);
    return {code, memory_.console().substr(before), errors.console()};
  }

  MemoryPlatform memory_;
};

TEST_F(QhelpDriverTest, UsageErrorsGoToStandardErrorWithExitTwo) {
  // Each case is refused before a file is opened, so the files "a" and "b" need not exist. --raw
  // is refused for list because it belongs to show.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frob"},
      {"list"},
      {"list", "a", "b"},
      {"list", "--raw", "s.HLX"},
      {"show", "s.HLX"},
      {"show", "--bogus", "s.HLX", "One"},
      {"verify"},
      {"verify", "-x", "s.HLX"},
      {"check"},
      {"check", "a", "b"},
  };
  for (const auto& args : cases) {
    const Outcome run = Qhelp(args);
    const std::string what = args.empty() ? "(none)" : args[0];
    EXPECT_EQ(run.code, 2) << what;
    EXPECT_EQ(run.out, "") << what;
    // rfind with position 0 can match only at the start, so this checks that the text begins with
    // "qhelp: ".
    EXPECT_EQ(run.err.rfind("qhelp: ", 0), 0u) << what << ": " << run.err;
    EXPECT_NE(run.err.find("Usage: qhelp"), std::string::npos) << what;
  }
}

TEST_F(QhelpDriverTest, HelpAndVersionGoToStandardOutput) {
  for (const char* command : {"list", "show", "verify", "check"}) {
    const Outcome run = Qhelp({command, "--help"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out.rfind(std::string("Usage: qhelp ") + command, 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
  }
  for (const char* help : {"--help", "-h"}) {
    const Outcome run = Qhelp({help});
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(run.out.find("qhelp check SOURCE"), std::string::npos);
    EXPECT_NE(run.out.find("Exit status: 0"), std::string::npos);
  }
  const Outcome version = Qhelp({"--version"});
  EXPECT_EQ(version.code, 0);
  // Needs a build that defines QH_VERSION as a version starting with "1."; the fallback "unknown"
  // would fail here.
  EXPECT_EQ(version.out.rfind("qhelp 1.", 0), 0u) << version.out;
  EXPECT_EQ(version.out.back(), '\n');
}

TEST_F(QhelpDriverTest, ListShowsHeaderAndChapters) {
  const Outcome run = Qhelp({"list", "s.HLX"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "");
  // The records begin at 6 * 27 = 162. The first chapter has offset 4 because the record of "pre",
  // a length byte and 3 characters, comes before it. The title with the line-drawing character is
  // padded by columns, so its row lines up although it has two more bytes than columns.
  EXPECT_EQ(run.out,
            "file          s.HLX\n"
            "size          228 bytes\n"
            "format tag    present\n"
            "entries       6: the header and 5 chapters\n"
            "records at    162\n"
            "header lines  1\n"
            "\n"
            "    #  chapter                   offset  lines\n"
            "    1  One                            4      2\n"
            "    2  Two                           18      3\n"
            "    3  -dash                         35      1\n"
            "    4  \xE2\x94\x80" "box                          42      2\n"
            "    5  Two                           57      1\n");
}

TEST_F(QhelpDriverTest, ListTellsWhatItCannotList) {
  // What a run of qbuild that failed before its header leaves: the
  // placeholder entry, empty title and Offset -1.
  std::string unfinished = memory_.FileBytes("s.HLX");
  // Byte 0 is the length of the header's title, so zero makes the title empty. Offset follows the
  // 21 bytes of the title field, and four FF bytes make it -1.
  unfinished.replace(0, 1, 1, '\0');
  unfinished.replace(21, 4, "\xFF\xFF\xFF\xFF");
  memory_.SetFile("unfinished.HLX", unfinished);
  Outcome run = Qhelp({"list", "unfinished.HLX"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out,
            "file          unfinished.HLX\n"
            "size          228 bytes\n"
            "format tag    absent: an unfinished file\n");
  EXPECT_EQ(run.err,
            "qhelp: unfinished.HLX: header Offset -1 is negative (an unfinished file holds "
            "-1); the chapters cannot be listed (qhelp verify tells more)\n");
  // Show needs a sound index, so it stops at the same file without printing any of it.
  run = Qhelp({"show", "unfinished.HLX", "One"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("its index cannot be read"), std::string::npos);

  // Six bytes cannot hold the 27-byte header entry, so not even the file and size lines are
  // printed.
  memory_.SetFile("short.HLX", "!QUELM");
  run = Qhelp({"list", "short.HLX"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "qhelp: short.HLX: not a compiled help file: 6 bytes, shorter than its "
                     "header entry (27 bytes)\n");
}

TEST_F(QhelpDriverTest, ShowFindsChaptersByNameOrNumber) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string err;
  };
  // Plain output has the form feed as the female sign and LF, raw output the form feed itself and
  // CR LF. The chapter -dash can be named only after "--", and the name typed in UTF-8 is found
  // through its code page 437 form.
  const Case cases[] = {
      {{"show", "s.HLX", "#1"}, "\xE2\x99\x80One first\nline a\n", ""},
      {{"show", "--raw", "s.HLX", "#1"}, "\fOne first\r\nline a\r\n", ""},
      // By number: no note about the other chapter named Two.
      {{"show", "s.HLX", "#2", "--raw"}, "\fTwo\r\nline b\r\nline c\r\n", ""},
      {{"show", "s.HLX", "--", "-dash"}, "\xE2\x99\x80-dash\n", ""},
      {{"show", "s.HLX", "\xE2\x94\x80" "box"},
       "\xE2\x99\x80\xE2\x94\x80" "box\nin the box\n", ""},
      {{"show", "s.HLX", "Two"}, "\xE2\x99\x80Two\nline b\nline c\n",
       "2 chapters have this name; showing the first, #2"},
      {{"show", "s.HLX", "#5"}, "\xE2\x99\x80Two again\n", ""},
  };
  for (const Case& c : cases) {
    const Outcome run = Qhelp(c.args);
    EXPECT_EQ(run.code, 0) << c.args.back();
    EXPECT_EQ(run.out, c.out) << c.args.back();
    // An empty err means nothing at all may be written there; otherwise the text need only occur
    // somewhere in the message.
    if (c.err.empty())
      EXPECT_EQ(run.err, "") << c.args.back();
    else
      EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
}

TEST_F(QhelpDriverTest, ShowTellsWhatItCannotShow) {
  // A name that no chapter has, the numbers just below and just above the valid 1 to 5, and a
  // number too long to be converted.
  for (const char* chapter : {"Nope", "#0", "#6", "#99999999999"}) {
    const Outcome run = Qhelp({"show", "s.HLX", chapter});
    EXPECT_EQ(run.code, 1) << chapter;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(std::string("no chapter \"") + chapter + "\""), std::string::npos)
        << run.err;
  }
  // Cut inside chapter 2: its first line still comes.
  memory_.SetFile("cut.HLX", memory_.FileBytes("s.HLX").substr(0, 162 + 27));
  // Chapter 2 starts at 162 + 18 = 180 and its first record takes 5 bytes. The file ends at 189,
  // inside the second record, which starts at 185.
  const Outcome cut = Qhelp({"show", "cut.HLX", "Two"});
  EXPECT_EQ(cut.code, 1);
  EXPECT_EQ(cut.out, "\xE2\x99\x80Two\n");
  EXPECT_NE(cut.err.find("cut off by the end of the file after 1 of its 3 lines"),
            std::string::npos) << cut.err;
  const Outcome missing = Qhelp({"show", "no.HLX", "Two"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("qhelp: no.HLX: cannot open: "), std::string::npos);
}

TEST_F(QhelpDriverTest, VerifyAndCheckExitOneOnProblems) {
  Outcome run = Qhelp({"verify", "s.HLX"});
  EXPECT_EQ(run.code, 0);
  // The 10 records are the line before the first chapter and the 2 + 3 + 1 + 2 + 1 lines of the
  // five chapters.
  EXPECT_EQ(run.out, "s.HLX: sound: 5 chapters, 10 line records\n");
  memory_.SetFile("bad.HLX", memory_.FileBytes("s.HLX").substr(0, 189));
  run = Qhelp({"verify", "bad.HLX"});
  EXPECT_EQ(run.code, 1);
  // The record at byte 185 has a length byte and 5 bytes of data, so it should end at 191; the
  // file stops at 189, 2 bytes short. Records are counted from 1 over the whole file, "pre" being
  // the first.
  EXPECT_NE(run.out.find("bad.HLX: byte 185: line record 5 (5 bytes) is cut off by the end "
                         "of the file, 2 bytes short\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("bad.HLX: damaged: "), std::string::npos) << run.out;

  run = Qhelp({"check", "s.txt"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "s.txt:10: chapter name \"Two\" is also the name of the chapter at line 4\n");
  memory_.SetFile("good.txt", "\fA\r\nx\r\n");
  run = Qhelp({"check", "good.txt"});
  // One of each, counted as one.
  {
    MemoryPlatform build;
    build.SetFile("one.txt", "\fOnly\r\n");
    ASSERT_EQ(RunQbuild({"one.txt"}, build), 0);
    memory_.SetFile("one.HLX", build.FileBytes("one.HLX"));
    EXPECT_EQ(Qhelp({"verify", "one.HLX"}).out, "one.HLX: sound: 1 chapter, 1 line record\n");
  }
  // run still holds the check of good.txt, as the block above does not assign to it.
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "good.txt: no problems found\n");
  run = Qhelp({"check", "none.txt"});
  EXPECT_EQ(run.code, 2);
  // Check says "cannot read" even for a file that does not exist, where show says "cannot open".
  EXPECT_NE(run.err.find("qhelp: none.txt: cannot read: "), std::string::npos);
}

}  // namespace
}  // namespace qh
