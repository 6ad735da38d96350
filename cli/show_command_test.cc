// qhelp show in-process: the chapter lookup as a user meets it, damaged
// lines, the lines before the first chapter, files without chapters and
// the pager.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "decompiler/qunbuild_driver.h"
#include "qhelp/help_file_on.h"
#include "qhelp/verify.h"
#include "tests/qhelp_test_support.h"

namespace qh {
namespace {

// Names that share a start, a name that is a number, and a name in capitals.
const char kLookupSource[] =
    "\fS8_Termination. ends\r\nterm\r\n\fS8_Start\r\nstart\r\n\f12\r\ntwelve\r\n"
    "\fIntro\r\nintro\r\n";

class ShowCommandTest : public QhelpRunTest {
 protected:
  void SetUp() override {
    QhelpRunTest::SetUp();
    memory_.SetFile("l.HLX", CompiledHelp(kLookupSource));
  }
};

TEST_F(ShowCommandTest, EachLookupRule) {
  struct Case {
    std::string typed;
    int code;
    std::string out;  // the first line shown
    std::string err;  // part of the message, "" for none
  };
  const Case cases[] = {
      {"S8_Termination.", 0, "S8_Termination. ends", ""},
      {"s8_termination.", 0, "S8_Termination. ends", ""},  // case ignored
      {"S8_Termination", 0, "S8_Termination. ends", ""},   // a unique start
      {"s8_s", 0, "S8_Start", ""},
      {"#2", 0, "S8_Start", ""},
      {"2", 0, "S8_Start", ""},  // a bare number, no chapter named 2
      {"12", 0, "12", ""},    // the chapter named 12, not the twelfth
      {"#3", 0, "12", ""},
      {"S8", 1, "",
       "l.HLX: \"S8\" begins 2 chapter names: S8_Termination. (#1) and S8_Start (#2); type "
       "more of the name"},
      {"Intor", 1, "",
       "l.HLX: no chapter \"Intor\"; did you mean Intro (#4)?"},
      {"zzzz", 1, "", "l.HLX: no chapter \"zzzz\" (4 chapters; qhelp list shows them)\n"},
      {"#5", 1, "", "no chapter \"#5\""},
      {"#0", 0, "", "l.HLX: no lines stand before the first chapter"},
  };
  for (const Case& c : cases) {
    const Outcome run = Qhelp({"show", "l.HLX", c.typed});
    EXPECT_EQ(run.code, c.code) << c.typed;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), c.out) << c.typed;
    if (c.err.empty())
      EXPECT_EQ(run.err, "") << c.typed;
    else
      EXPECT_NE(run.err.find(c.err), std::string::npos) << c.typed << ": " << run.err;
  }
}

TEST_F(ShowCommandTest, LinesBeforeTheFirstChapterAndFilesWithoutChapters) {
  for (const char* front : {"#0", "0"})
    EXPECT_EQ(Qhelp({"show", "s.HLX", front}).out, "pre\n") << front;
  EXPECT_EQ(Qhelp({"show", "--front", "s.HLX"}).out, "pre\n");

  memory_.SetFile("plain.HLX", CompiledHelp("no chapters\r\nat all\r\n"));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"show", "plain.HLX"}, {"show", "plain.HLX", "#0"},
        {"show", "--front", "plain.HLX"}}) {
    const Outcome run = Qhelp(args);
    EXPECT_EQ(run.code, 0) << args.back();
    EXPECT_EQ(run.out, "no chapters\nat all\n") << args.back();
    EXPECT_EQ(run.err, "") << args.back();
  }
  const Outcome named = Qhelp({"show", "plain.HLX", "at"});
  EXPECT_EQ(named.code, 1);
  EXPECT_NE(named.err.find("no chapter \"at\" (0 chapters;"), std::string::npos) << named.err;
}

// Without a chapter, the top of the file: its first lines, then the list
// of chapters, as an info reader opens a file.
TEST_F(ShowCommandTest, TheTopOfAFileIsItsFirstLinesAndItsChapters) {
  Outcome run = Qhelp({"show", "s.HLX"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "pre\n\nChapters:\n  1  One first\n  2  Two\n  3  -dash\n"
                     "  4  \xE2\x94\x80" "box\n  5  Two again\n");
  EXPECT_EQ(run.err, "");
  run = Qhelp({"show", "bash.HLX"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "bash(1)\nthe shell's manual\n\nChapters:\n  1  SHELL GRAMMAR\n"
                     "  2  HISTORY\n  3  SHELL BUILTIN COMMANDS\n  4  SHELL VARIABLES\n");
  // No lines before the first chapter: the list alone.
  run = Qhelp({"show", "l.HLX"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "Chapters:\n  1  S8_Termination. ends\n  2  S8_Start\n  3  12\n"
                     "  4  Intro\n");
  EXPECT_EQ(run.err, "");
  // As bytes with --raw, the list too.
  run = Qhelp({"show", "--raw", "s.HLX"});
  EXPECT_EQ(run.out.substr(0, 34), "pre\r\n\r\nChapters:\r\n  1  One first\r\n");
}

// Of several chapters of one name the first is shown, and a note names
// them all with their titles.
TEST_F(ShowCommandTest, ASharedNameNamesTheOthers) {
  Outcome run = Qhelp({"show", "bash.HLX", "SHELL"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "SHELL GRAMMAR\nA simple command; see HISTORY.\n");
  EXPECT_EQ(run.err, "qhelp: bash.HLX: 3 chapters are named SHELL: #1 SHELL GRAMMAR, #3 SHELL "
                     "BUILTIN COMMANDS, #4 SHELL VARIABLES; showing #1\n");
  for (const char* typed : {"shell", "#3", "3"}) {
    run = Qhelp({"show", "bash.HLX", typed});
    EXPECT_EQ(run.err, std::string(typed) == "shell" ? "qhelp: bash.HLX: 3 chapters are named "
                                                       "SHELL: #1 SHELL GRAMMAR, #3 SHELL BUILTIN "
                                                       "COMMANDS, #4 SHELL VARIABLES; showing #1\n"
                                                     : "") << typed;
  }
  EXPECT_EQ(Qhelp({"show", "bash.HLX", "HISTORY"}).err, "");
}

// The chapter line is a heading: without its form feed, bold on a
// terminal that takes it; --raw keeps its byte.
TEST_F(ShowCommandTest, TheChapterLineIsAHeading) {
  ScopedEnv term("TERM", "xterm");
  ScopedEnv no_colour("NO_COLOR", nullptr);
  OnATerminal terminal(memory_);
  const struct {
    Platform* os;
    const char* term;
    const char* no_colour;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {nullptr, "xterm", nullptr, {"show", "s.HLX", "One"}, "One first\nline a\n"},
      {&terminal, "xterm", nullptr, {"show", "s.HLX", "One"}, "\x1b[1mOne first\x1b[m\nline a\n"},
      {&terminal, "xterm", "1", {"show", "s.HLX", "One"}, "One first\nline a\n"},
      {&terminal, "xterm", "", {"show", "s.HLX", "One"}, "\x1b[1mOne first\x1b[m\nline a\n"},
      {&terminal, "dumb", nullptr, {"show", "s.HLX", "One"}, "One first\nline a\n"},
      {nullptr, "xterm", nullptr, {"show", "--raw", "s.HLX", "One"}, "\fOne first\r\nline a\r\n"},
      {&terminal, "xterm", nullptr, {"show", "--raw", "--force", "s.HLX", "One"},
       "\fOne first\r\nline a\r\n"},
      {&terminal, "xterm", nullptr, {"show", "s.HLX", "-"}, "\x1b[1m-dash\x1b[m\n"},
      {&terminal, "xterm", nullptr, {"show", "plain.HLX"}, "no chapters\nat all\n"},
  };
  memory_.SetFile("plain.HLX", CompiledHelp("no chapters\r\nat all\r\n"));
  for (const auto& c : cases) {
    ScopedEnv set_term("TERM", c.term);
    ScopedEnv set_no_colour("NO_COLOR", c.no_colour);
    const Outcome run = Qhelp(c.args, c.os);
    EXPECT_EQ(run.code, 0) << c.args.back();
    EXPECT_EQ(run.out, c.out) << c.args.back() << " " << c.term;
  }
}

TEST_F(ShowCommandTest, DamagedLineIsShownAsQunbuildWritesItAndMarked) {
  // The record of "line b", the second line of chapter 2, gets table
  // number 13; the decompiler still writes a line for it.
  std::string bytes = memory_.FileBytes("s.HLX");
  const std::string line_b = CompiledHelp("line b\r\n").substr(27);
  const size_t at = bytes.find(line_b, 162);
  ASSERT_NE(at, std::string::npos);
  bytes[at + 1] = static_cast<char>((bytes[at + 1] & 0xF0) | 13);
  memory_.SetFile("bad.HLX", bytes);
  MemoryPlatform unpacked;
  unpacked.SetFile("bad.HLX", bytes);
  ASSERT_EQ(RunQunbuild({"bad.HLX", "bad.txt"}, unpacked), 0);
  const std::string text = unpacked.FileBytes("bad.txt");
  const size_t from = text.find("\fTwo\r\n");
  const std::string chapter = text.substr(from, text.find("\f", from + 1) - from);

  const Outcome raw = Qhelp({"show", "--raw", "bad.HLX", "#2"});
  EXPECT_EQ(raw.code, 1);
  EXPECT_EQ(raw.out, chapter);
  EXPECT_EQ(raw.err, "qhelp: bad.HLX: byte " + std::to_string(at) +
                         ": line 2 of chapter #2: table number 13 (the packer writes 0 to 11)\n");
  // The other chapters are sound.
  EXPECT_EQ(Qhelp({"show", "bad.HLX", "One"}).code, 0);
}

TEST_F(ShowCommandTest, ChaptersOutsideOrCutOff) {
  const std::string whole = memory_.FileBytes("s.HLX");
  memory_.SetFile("cut.HLX", whole.substr(0, 162 + 27));
  const Outcome cut = Qhelp({"show", "cut.HLX", "#2"});
  EXPECT_EQ(cut.code, 1);
  EXPECT_EQ(cut.out, "Two\n");
  EXPECT_EQ(cut.err, "qhelp: cut.HLX: chapter #2 is cut off by the end of the file after 1 of "
                     "its 3 lines (at byte 185)\n");
  const Outcome outside = Qhelp({"show", "cut.HLX", "#5"});
  EXPECT_EQ(outside.code, 1);
  EXPECT_EQ(outside.err, "qhelp: cut.HLX: chapter #5 lies outside the file\n");
}

TEST_F(ShowCommandTest, OnlyShownTextGoesThroughThePager) {
  struct Case {
    std::vector<std::string> args;
    int starts;
  };
  const Case cases[] = {
      {{"show", "s.HLX", "One"}, 1},
      {{"show", "--raw", "s.HLX", "One"}, 1},
      {{"show", "--no-pager", "s.HLX", "One"}, 0},
      {{"show", "s.HLX", "Nope"}, 0},  // the message goes straight to the terminal
      {{"list", "s.HLX"}, 0},
      {{"grep", "line", "s.HLX"}, 0},
  };
  for (const Case& c : cases) {
    CountingPager pager;
    Qhelp(c.args, nullptr, &pager);
    EXPECT_EQ(pager.starts, c.starts) << c.args[1] << " " << c.args[2];
  }
}

// Random damage: a file that verify calls sound shows every chapter whole,
// and a chapter that holds a record verify calls damaged is shown with exit
// 1 and the record's byte position.
TEST(ShowDamageTest, AgreesWithVerify) {
  const std::string good = CompiledHelp(kSampleSource);
  std::mt19937 random(27);
  int whole = 0, damaged = 0;  // chapters shown of each kind
  for (int i = 0; i < 2000; ++i) {
    std::string file = good;
    const int flips = 1 + static_cast<int>(random() % 3);
    for (int k = 0; k < flips; ++k)
      file[random() % file.size()] ^= static_cast<char>(1 << (random() % 8));
    if (i % 4 == 0) file.resize(random() % file.size());
    MemoryPlatform memory;
    memory.SetFile("f.HLX", file);
    VerifyResult result;
    ASSERT_EQ(VerifyHelpFile(memory, "f.HLX", &result), 0);
    bool only_records = true;
    for (const FileProblem& p : result.problems)
      only_records &= p.message.rfind("line record ", 0) == 0 &&
                      p.message.find("cut off") == std::string::npos;
    if (!only_records) continue;
    OpenError error;
    auto help = OpenHelpFileOn(memory, "f.HLX", &error);
    ASSERT_NE(help, nullptr) << i;
    for (const Chapter& c : help->chapters()) {
      const uint64_t end = c.number < help->chapters().size()
                               ? help->chapters()[c.number].position
                               : file.size();
      std::vector<uint64_t> inside;
      for (const FileProblem& p : result.problems)
        if (p.position >= c.position && p.position < end) inside.push_back(p.position);
      MemoryPlatform errors;
      const int code = RunQhelp({"show", "f.HLX", "#" + std::to_string(c.number)}, memory, errors);
      EXPECT_EQ(code, inside.empty() ? 0 : 1) << i << ": " << errors.console();
      ++(inside.empty() ? whole : damaged);
      for (uint64_t position : inside)
        EXPECT_NE(errors.console().find("byte " + std::to_string(position) + ": "),
                  std::string::npos) << i;
    }
  }
  EXPECT_GT(whole, 1000);
  EXPECT_GT(damaged, 20);
}

}  // namespace
}  // namespace qh
