/*
 * Runs whole qhelp command lines against files in memory and compares exit code, standard output
 * and standard error. Qhelp(args) performs one run and returns an Outcome with code, out and err.
 * Most tests use the compiled file s.HLX, which has five chapters, two of them named Two; others
 * add damaged or specially compiled files through memory_ before the run. Expected byte positions
 * follow from the layout: 27 bytes for the header and for each chapter entry, then the line
 * records. Changing the sample source therefore shifts numbers in several tests.
 */
#include "cli/qhelp_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/qhelp_test_support.h"

namespace qh {
namespace {

using QhelpDriverTest = QhelpRunTest;

// Covers the ways to reach a usage error: no command, an unknown one, unknown options, too few and
// too many operands, and options that exclude an operand. Nothing may appear on standard output,
// so a script that reads it never takes a usage text for results.
TEST_F(QhelpDriverTest, UsageErrorsGoToStandardErrorWithExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frob"},
      {"list"},
      {"list", "--raw", "s.HLX"},
      {"show"},
      {"show", "s.HLX", "One", "Two"},
      {"show", "--bogus", "s.HLX", "One"},
      {"show", "--front", "s.HLX", "One"},
      {"grep", "x"},
      {"grep", "-y", "x", "s.HLX"},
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
    // rfind with position 0 can match only at the start, so a result of 0 means that err begins
    // with the prefix.
    EXPECT_EQ(run.err.rfind("qhelp: ", 0), 0u) << what << ": " << run.err;
    EXPECT_NE(run.err.find("Usage: qhelp"), std::string::npos) << what;
  }
}

TEST_F(QhelpDriverTest, HelpAndVersionGoToStandardOutput) {
  for (const char* command : {"list", "show", "grep", "verify", "check"}) {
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
  // Holds only in a build that defines QH_VERSION with a text beginning with "1."; the driver's
  // fallback "unknown" does not pass.
  EXPECT_EQ(version.out.rfind("qhelp 1.", 0), 0u) << version.out;
  EXPECT_EQ(version.out.back(), '\n');
}

TEST_F(QhelpDriverTest, ListShowsHeaderAndChapters) {
  const Outcome run = Qhelp({"list", "s.HLX"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "");
  // The numbers hang together: 6 entries of 27 bytes end at byte 162, and each chapter's position
  // is 162 plus its offset, as in 162 + 18 = 180 for chapter 2. The line counts 2, 3, 1, 2 and 1
  // and the one line in front make the 10 line records that verify reports.
  EXPECT_EQ(run.out,
            "file          s.HLX\n"
            "size          228 bytes\n"
            "format tag    present\n"
            "index         6 entries of 27 bytes: the header and 5 chapters\n"
            "line records  from byte 162 (the header's Offset); chapter offsets count from "
            "there\n"
            "header count  1 line (the header's LineCount: qbuild writes the last chapter's)\n"
            "lines before the first chapter: 1\n"
            "\n"
            "    #     at byte      offset  lines  chapter\n"
            "    1         166           4      2  One    first\n"
            "    2         180          18      3  Two\n"
            "    3         197          35      1  -dash\n"
            "    4         204          42      2  \xE2\x94\x80" "box\n"
            "    5         219          57      1  Two    again\n");
}

TEST_F(QhelpDriverTest, ListTellsWhatItCannotList) {
  // What a run of qbuild that failed before its header leaves: the
  // placeholder entry, empty title and Offset -1.
  std::string unfinished = memory_.FileBytes("s.HLX");
  // Empties the title by a zero first byte and sets the four bytes at 21, the header's Offset, to
  // all ones, which is -1 as a signed number. The size stays at 228 bytes.
  unfinished.replace(0, 1, 1, '\0');
  unfinished.replace(21, 4, "\xFF\xFF\xFF\xFF");
  memory_.SetFile("unfinished.HLX", unfinished);
  Outcome run = Qhelp({"list", "unfinished.HLX"});
  EXPECT_EQ(run.code, 1);
  // What can be told without a usable index still comes out before the failure, unlike for
  // short.HLX below, which is too short even for a header and prints no result.
  EXPECT_EQ(run.out,
            "file          unfinished.HLX\n"
            "size          228 bytes\n"
            "format tag    absent: an unfinished file\n");
  EXPECT_EQ(run.err,
            "qhelp: unfinished.HLX: header Offset -1 is negative (an unfinished file holds "
            "-1) (qhelp verify tells more)\n");
  run = Qhelp({"show", "unfinished.HLX", "One"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("header Offset -1 is negative"), std::string::npos);

  memory_.SetFile("short.HLX", "!QUELM");
  run = Qhelp({"list", "short.HLX"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "qhelp: short.HLX: not a compiled help file: 6 bytes, shorter than its "
                     "header entry (27 bytes) (qhelp verify tells more)\n");
}

TEST_F(QhelpDriverTest, ShowFindsChaptersByNameOrNumber) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string err;
  };
  // The box character stands apart from "box" because a hex escape takes in every hex digit that
  // follows, and the b would become part of it. The "--" ends the options, so that "-dash" is
  // taken as a chapter name. The row with --raw last shows that options may also follow the
  // operands.
  const Case cases[] = {
      {{"show", "s.HLX", "#1"}, "One first\nline a\n", ""},  // a heading: no form feed
      {{"show", "--raw", "s.HLX", "#1"}, "\fOne first\r\nline a\r\n", ""},
      // By number: no note about the other chapter named Two.
      {{"show", "s.HLX", "#2", "--raw"}, "\fTwo\r\nline b\r\nline c\r\n", ""},
      {{"show", "s.HLX", "--", "-dash"}, "-dash\n", ""},
      {{"show", "s.HLX", "\xE2\x94\x80" "box"},
       "\xE2\x94\x80" "box\nin the box\n", ""},
      {{"show", "s.HLX", "Two"}, "Two\nline b\nline c\n",
       "qhelp: s.HLX: 2 chapters are named Two: #2 Two, #5 Two again; showing #2\n"},
      {{"show", "s.HLX", "#5"}, "Two again\n", ""},
  };
  for (const Case& c : cases) {
    const Outcome run = Qhelp(c.args);
    EXPECT_EQ(run.code, 0) << c.args.back();
    EXPECT_EQ(run.out, c.out) << c.args.back();
    // An empty err demands that standard error stays empty; otherwise the text needs only to occur
    // in it.
    if (c.err.empty())
      EXPECT_EQ(run.err, "") << c.args.back();
    else
      EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
}

TEST_F(QhelpDriverTest, ShowTellsWhatItCannotShow) {
  // A name that fits nothing, the number just past the five chapters, and a number too large for
  // 32 bits, which must not wrap round to an existing chapter.
  for (const char* chapter : {"Nope", "#6", "#99999999999"}) {
    const Outcome run = Qhelp({"show", "s.HLX", chapter});
    EXPECT_EQ(run.code, 1) << chapter;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(std::string("no chapter \"") + chapter + "\""), std::string::npos)
        << run.err;
  }
  // Cut inside chapter 2: its first line still comes.
  memory_.SetFile("cut.HLX", memory_.FileBytes("s.HLX").substr(0, 162 + 27));
  // The file keeps 27 bytes of line records, up to byte 189. Chapter 2 starts at 180 and its
  // second line at 185, so only its chapter line is whole. The partial result comes out, and the
  // exit code tells that it is not complete.
  const Outcome cut = Qhelp({"show", "cut.HLX", "Two"});
  EXPECT_EQ(cut.code, 1);
  EXPECT_EQ(cut.out, "Two\n");
  EXPECT_NE(cut.err.find("cut off by the end of the file after 1 of its 3 lines"),
            std::string::npos) << cut.err;
  const Outcome missing = Qhelp({"show", "no.HLX", "Two"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("qhelp: no.HLX: cannot open: "), std::string::npos);
}

TEST_F(QhelpDriverTest, VerifyAndCheckExitOneOnProblems) {
  Outcome run = Qhelp({"verify", "s.HLX"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "s.HLX: sound: 5 chapters, 10 line records\n");
  // Record 5 starts at byte 185 and would end at 191, so a file cut to 189 bytes lacks 2.
  memory_.SetFile("bad.HLX", memory_.FileBytes("s.HLX").substr(0, 189));
  run = Qhelp({"verify", "bad.HLX"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find("bad.HLX: byte 185: line record 5 (5 bytes) is cut off by the end "
                         "of the file, 2 bytes short\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("bad.HLX: damaged: "), std::string::npos) << run.out;

  run = Qhelp({"check", "s.txt"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out,
            "s.txt: qbuild writes s.HLX through the scratch file s.HLC; it replaces the "
            "existing s.HLX\n"
            "s.txt:10: chapter name \"Two\" is also the name of the chapter at line 4\n");
  memory_.SetFile("good.txt", "\fA\r\nx\r\n");
  run = Qhelp({"check", "good.txt"});
  // One of each, counted as one.
  {
    // A separate platform for the build, so that only the finished one.HLX is carried into
    // memory_. The result in run is still that of good.txt, which the checks after this block
    // examine.
    MemoryPlatform build;
    build.SetFile("one.txt", "\fOnly\r\n");
    ASSERT_EQ(RunQbuild({"one.txt"}, build), 0);
    memory_.SetFile("one.HLX", build.FileBytes("one.HLX"));
    EXPECT_EQ(Qhelp({"verify", "one.HLX"}).out, "one.HLX: sound: 1 chapter, 1 line record\n");
  }
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out,
            "good.txt: qbuild writes good.HLX through the scratch file good.HLC\n"
            "good.txt: no problems found\n");
  run = Qhelp({"check", "none.txt"});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("qhelp: none.txt: cannot read: "), std::string::npos);
}

TEST_F(QhelpDriverTest, ListAndVerifyTakeSeveralFiles) {
  memory_.SetFile("bad.HLX", memory_.FileBytes("s.HLX").substr(0, 189));
  Outcome run = Qhelp({"verify", "s.HLX", "bad.HLX", "none.HLX", "s.HLX"});
  // Files are handled in the order given and the last is still verified after the failures, as the
  // 42 characters of its verdict at the end of the output show.
  EXPECT_EQ(run.code, 2);  // a file that cannot be read outweighs a damaged one
  EXPECT_EQ(run.out.rfind("s.HLX: sound: 5 chapters, 10 line records\nbad.HLX: byte ", 0), 0u)
      << run.out;
  EXPECT_NE(run.out.find("bad.HLX: damaged: "), std::string::npos);
  EXPECT_EQ(run.out.substr(run.out.size() - 42), "s.HLX: sound: 5 chapters, 10 line records\n");
  EXPECT_EQ(run.err, "qhelp: none.HLX: cannot read: No such file or directory\n");
  EXPECT_EQ(Qhelp({"verify", "s.HLX", "bad.HLX"}).code, 1);
  EXPECT_EQ(Qhelp({"verify", "s.HLX", "s.HLX"}).code, 0);

  const std::string one = Qhelp({"list", "s.HLX"}).out;
  run = Qhelp({"list", "s.HLX", "s.HLX"});
  EXPECT_EQ(run.code, 0);
  // Two files give the two single listings with one empty line between them.
  EXPECT_EQ(run.out, one + "\n" + one);
}

// Chapters that share a name are told apart by their titles, the rest of
// their chapter lines, in a column of their own.
TEST_F(QhelpDriverTest, ListShowsEachChaptersTitle) {
  const Outcome run = Qhelp({"list", "bash.HLX"});
  EXPECT_EQ(run.code, 0);
  // Starts at the column heading, so the header facts above the table are left to the test of
  // s.HLX. With four chapters the records begin at byte 5 * 27 = 135, hence 159 for offset 24.
  const std::string table = run.out.substr(run.out.find("    #"));
  EXPECT_EQ(table,
            "    #     at byte      offset  lines  chapter\n"
            "    1         159          24      2  SHELL    GRAMMAR\n"
            "    2         198          63      2  HISTORY\n"
            "    3         224          89      2  SHELL    BUILTIN COMMANDS\n"
            "    4         259         124      2  SHELL    VARIABLES\n");
}

TEST_F(QhelpDriverTest, ListShowsTheStartOfUnnamedChapters) {
  // The first chapter line holds nothing but its form feed, so the text shown for it has to come
  // from the lines below. The second chapter has no text at all and keeps a bare "(no name)". Four
  // entries of 27 bytes put the first record at byte 108.
  memory_.SetFile("u.HLX", CompiledHelp("\f\r\n\r\n   Name:  *  Alloc - allocate  memory and "
                                        "tell where it lies in the machine\r\n\f\r\n\fX\r\n"));
  const Outcome run = Qhelp({"list", "u.HLX"});
  EXPECT_EQ(run.code, 0);
  // Blanks run together, the text cut to 48 characters.
  EXPECT_NE(run.out.find("    1         108           0      3  (no name) Name: * Alloc - "
                         "allocate memory and tell where i...\n"
                         "    2         166          58      1  (no name)\n"
                         "    3         169          61      1  X\n"),
            std::string::npos) << run.out;
}

// Names from outside, in messages and results, never reach the terminal
// raw; chapter names show as the screen shows them.
TEST_F(QhelpDriverTest, NamesAreMadeSafeForATerminal) {
  // A file name holding a terminal sequence that begins with ESC and ends with BEL. In messages
  // and results both bytes have to appear as the visible text \x1B and \x07.
  const std::string hostile = "x\x1B]0;owned\x07.HLX";
  const std::string shown = "x\\x1B]0;owned\\x07.HLX";
  // Here the control byte is in the chapter's name, which is code page 437 text: ESC is shown as
  // that page's arrow, not as an escape in hex.
  memory_.SetFile(hostile, CompiledHelp("\f\x1B[2J\r\nline\r\n"));
  const std::string cleared = "\xE2\x86\x90[2J";  // ←[2J
  struct Case {
    std::vector<std::string> args;
    std::string out, err;
  };
  // An empty out or err means that this stream is not compared, unlike in the test of show, where
  // an empty err had to be matched. A chapter name typed with a raw ESC finds its chapter, while
  // one that finds none is repeated in the message in hex. The lone byte 9B is no valid UTF-8 and
  // is written in hex too.
  const Case cases[] = {
      {{"list", hostile}, "file          " + shown + "\n", ""},
      {{"list", hostile}, "  " + std::string("\xE2\x86\x90") + "[2J\n", ""},
      {{"verify", hostile}, shown + ": sound: ", ""},
      {{"grep", "line", hostile}, shown + ":" + std::string("\xE2\x86\x90") + "[2J: line\n", ""},
      {{"show", hostile, "\x1B[2J"}, cleared + "\nline\n", ""},
      {{"show", hostile, "\x1B[3J"}, "", "no chapter \"\\x1B[3J\""},
      {{"list", "\x9B" "31m"}, "", "qhelp: \\x9B31m: cannot open: "},
      {{"frob\x1B"}, "", "unknown command 'frob\\x1B'"},
  };
  for (const Case& c : cases) {
    const Outcome run = Qhelp(c.args);
    if (!c.out.empty()) {
      EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
    }
    if (!c.err.empty()) {
      EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
    // The rule behind all the cases: no ESC byte on either stream, whichever command ran and
    // whether it succeeded or not.
    EXPECT_EQ((run.out + run.err).find('\x1B'), std::string::npos) << c.args[0];
  }
}

}  // namespace
}  // namespace qh
