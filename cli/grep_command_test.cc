// qhelp grep in-process: what it prints for each option, and its exit
// codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/qhelp_test_support.h"

namespace qh {
namespace {

using GrepCommandTest = QhelpRunTest;

TEST_F(GrepCommandTest, PrintsFileChapterAndText) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;
  };
  const Case cases[] = {
      {{"grep", "line", "s.HLX"}, 0,
       "s.HLX:One: line a\ns.HLX:Two: line b\ns.HLX:Two: line c\n"},
      {{"grep", "-n", "line [bc]", "s.HLX"}, 0, "s.HLX:Two:2: line b\ns.HLX:Two:3: line c\n"},
      // #0 before the first chapter; #5 for the second chapter named Two.
      {{"grep", "-n", "pre|again", "s.HLX"}, 0, "s.HLX:#0:1: pre\ns.HLX:#5:1: Two again\n"},
      {{"grep", "LINE A", "s.HLX"}, 1, ""},
      {{"grep", "-i", "LINE A", "s.HLX"}, 0, "s.HLX:One: line a\n"},
      {{"grep", "-iF", "LINE A", "s.HLX"}, 0, "s.HLX:One: line a\n"},
      {{"grep", "-F", "^line", "s.HLX"}, 1, ""},  // no regular expression
      {{"grep", "-E", "^line [ab]$", "s.HLX"}, 0, "s.HLX:One: line a\ns.HLX:Two: line b\n"},
      // The screen's characters: the line character as typed and as shown.
      {{"grep", "\xE2\x94\x80" "b", "s.HLX"}, 0, "s.HLX:\xE2\x94\x80" "box: \xE2\x94\x80" "box\n"},
      {{"grep", "--line-number", "--fixed-strings", "the box", "s.HLX", "s.HLX"}, 0,
       "s.HLX:\xE2\x94\x80" "box:2: in the box\ns.HLX:\xE2\x94\x80" "box:2: in the box\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = Qhelp(c.args);
    EXPECT_EQ(run.code, c.code) << c.args[c.args.size() - 2];
    EXPECT_EQ(run.out, c.out) << c.args[c.args.size() - 2];
    EXPECT_EQ(run.err, "") << c.args[c.args.size() - 2];
  }
}

// GNU grep's everyday options over three chapters named SHELL: the
// lines each gives, and the exit status.
TEST_F(GrepCommandTest, GnuOptions) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;
  };
  const std::string all =
      "bash.HLX:SHELL: SHELL GRAMMAR\n"
      "bash.HLX:HISTORY: the SHELL keeps a list\n"
      "bash.HLX:#3: SHELL BUILTIN COMMANDS\n"
      "bash.HLX:#3: built into the SHELL\n"
      "bash.HLX:#4: SHELL VARIABLES\n"
      "bash.HLX:#4: set by the SHELL, read by HISTORY\n";
  const Case cases[] = {
      {{"SHELL", "bash.HLX"}, 0, all},
      {{"-H", "SHELL", "bash.HLX"}, 0, all},
      {{"-c", "SHELL", "bash.HLX"}, 0, "bash.HLX:6\n"},
      {{"-c", "-v", "SHELL", "bash.HLX"}, 0, "bash.HLX:4\n"},
      {{"-ch", "SHELL", "bash.HLX", "s.HLX"}, 0, "6\n0\n"},
      {{"-c", "nothing", "bash.HLX"}, 1, "bash.HLX:0\n"},
      {{"-l", "SHELL", "s.HLX", "bash.HLX"}, 0, "bash.HLX\n"},
      {{"-L", "SHELL", "s.HLX", "bash.HLX"}, 0, "s.HLX\n"},  // 0: a line was selected
      {{"-L", "SHELL", "s.HLX"}, 1, "s.HLX\n"},
      {{"-lc", "SHELL", "bash.HLX"}, 0, "bash.HLX\n"},  // -l outweighs -c
      {{"-q", "SHELL", "bash.HLX"}, 0, ""},
      {{"-q", "nothing", "bash.HLX"}, 1, ""},
      // The chapter line as shown: ^ and -x see no form feed.
      {{"^SHELL", "bash.HLX"}, 0,
       "bash.HLX:SHELL: SHELL GRAMMAR\nbash.HLX:#3: SHELL BUILTIN COMMANDS\n"
       "bash.HLX:#4: SHELL VARIABLES\n"},
      {{"-x", "SHELL GRAMMAR", "bash.HLX"}, 0, "bash.HLX:SHELL: SHELL GRAMMAR\n"},
      {{"-xF", "shell grammar", "bash.HLX"}, 1, ""},
      {{"-xFi", "shell grammar", "bash.HLX"}, 0, "bash.HLX:SHELL: SHELL GRAMMAR\n"},
      {{"-wi", "shell", "bash.HLX"}, 0, "bash.HLX:#0: the shell's manual\n" + all},
      {{"-w", "SHEL", "bash.HLX"}, 1, ""},
      {{"-v", "e", "bash.HLX"}, 0,
       "bash.HLX:#0: bash(1)\nbash.HLX:SHELL: SHELL GRAMMAR\nbash.HLX:HISTORY: HISTORY\n"
       "bash.HLX:#3: SHELL BUILTIN COMMANDS\nbash.HLX:#4: SHELL VARIABLES\n"},
      {{"-m", "2", "SHELL", "bash.HLX"}, 0,
       "bash.HLX:SHELL: SHELL GRAMMAR\nbash.HLX:HISTORY: the SHELL keeps a list\n"},
      {{"-m1", "-c", "SHELL", "bash.HLX", "bash.HLX"}, 0, "bash.HLX:1\nbash.HLX:1\n"},
      {{"-m", "0", "SHELL", "bash.HLX"}, 1, ""},
      {{"-m", "-1", "-c", "SHELL", "bash.HLX"}, 0, "bash.HLX:6\n"},  // no limit
      {{"-hn", "HISTORY", "bash.HLX"}, 0,
       "SHELL:2: A simple command; see HISTORY.\nHISTORY:1: HISTORY\n#4:2: set by the SHELL, read "
       "by HISTORY\n"},
      // Context within a chapter, '-' for ':' and "--" between groups,
      // also where one chapter's group ends just before the next's.
      {{"-A", "1", "GRAMMAR|BUILTIN", "bash.HLX"}, 0,
       "bash.HLX:SHELL: SHELL GRAMMAR\nbash.HLX-SHELL- A simple command; see HISTORY.\n--\n"
       "bash.HLX:#3: SHELL BUILTIN COMMANDS\nbash.HLX-#3- built into the SHELL\n"},
      {{"-n", "-B", "5", "keeps", "bash.HLX"}, 0,
       "bash.HLX-HISTORY-1- HISTORY\nbash.HLX:HISTORY:2: the SHELL keeps a list\n"},
      {{"-C", "1", "simple|keeps", "bash.HLX"}, 0,
       "bash.HLX-SHELL- SHELL GRAMMAR\nbash.HLX:SHELL: A simple command; see HISTORY.\n--\n"
       "bash.HLX-HISTORY- HISTORY\nbash.HLX:HISTORY: the SHELL keeps a list\n"},
      {{"-C", "9", "-A", "0", "simple", "bash.HLX"}, 0,  // -A outweighs -C
       "bash.HLX-SHELL- SHELL GRAMMAR\nbash.HLX:SHELL: A simple command; see HISTORY.\n"},
      {{"-A1", "SHELL", "bash.HLX"}, 0,  // groups that join need no "--"
       "bash.HLX:SHELL: SHELL GRAMMAR\nbash.HLX-SHELL- A simple command; see HISTORY.\n--\n"
       "bash.HLX:HISTORY: the SHELL keeps a list\n--\n"
       "bash.HLX:#3: SHELL BUILTIN COMMANDS\nbash.HLX:#3: built into the SHELL\n--\n"
       "bash.HLX:#4: SHELL VARIABLES\nbash.HLX:#4: set by the SHELL, read by HISTORY\n"},
      // After -m's last line its context follows, a matching line too.
      {{"-m", "1", "-A", "1", "SHELL|simple", "bash.HLX"}, 0,
       "bash.HLX:SHELL: SHELL GRAMMAR\nbash.HLX-SHELL- A simple command; see HISTORY.\n"},
      {{"-v", "-A", "1", "-m", "1", "bash", "bash.HLX"}, 0,
       "bash.HLX:#0: the shell's manual\n"},
      {{"-h", "-C", "1", "-v", "[a-z]", "bash.HLX"}, 0,
       "SHELL: SHELL GRAMMAR\n"
       "SHELL- A simple command; see HISTORY.\n--\nHISTORY: HISTORY\nHISTORY- the SHELL keeps a "
       "list\n--\n#3: SHELL BUILTIN COMMANDS\n#3- built into the SHELL\n--\n"
       "#4: SHELL VARIABLES\n#4- set by the SHELL, read by HISTORY\n"},
      // The matches marked, as GNU grep marks them.
      {{"--color=always", "-m1", "-n", "SHELL", "bash.HLX"}, 0,
       "\x1b[35m\x1b[Kbash.HLX\x1b[m\x1b[K\x1b[36m\x1b[K:\x1b[m\x1b[K\x1b[32m\x1b[KSHELL\x1b[m\x1b[K"
       "\x1b[36m\x1b[K:\x1b[m\x1b[K\x1b[32m\x1b[K1\x1b[m\x1b[K\x1b[36m\x1b[K:\x1b[m\x1b[K "
       "\x1b[01;31m\x1b[KSHELL\x1b[m\x1b[K GRAMMAR\n"},
      {{"--color=always", "-h", "-m1", "L", "bash.HLX"}, 0,
       "\x1b[32m\x1b[KSHELL\x1b[m\x1b[K\x1b[36m\x1b[K:\x1b[m\x1b[K SHE\x1b[01;31m\x1b[KL\x1b[m\x1b[K"
       "\x1b[01;31m\x1b[KL\x1b[m\x1b[K GRAMMAR\n"},
      {{"--color=never", "-h", "-m1", "SHELL", "bash.HLX"}, 0, "SHELL: SHELL GRAMMAR\n"},
      {{"--color", "-h", "-m1", "SHELL", "bash.HLX"}, 0, "SHELL: SHELL GRAMMAR\n"},  // no terminal
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"grep"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome run = Qhelp(args);
    std::string what;
    for (const std::string& a : c.args) what += a + " ";
    EXPECT_EQ(run.code, c.code) << what << run.err;
    EXPECT_EQ(run.out, c.out) << what;
    if (c.code != 2) {
      EXPECT_EQ(run.err, "") << what;
    }
  }
}

TEST_F(GrepCommandTest, BadValuesAndColoursOnATerminal) {
  const std::pair<std::vector<std::string>, std::string> refused[] = {
      {{"grep", "-A", "x", "a", "s.HLX"}, "qhelp: grep: x: invalid context length argument\n"},
      {{"grep", "-C-1", "a", "s.HLX"}, "qhelp: grep: -1: invalid context length argument\n"},
      {{"grep", "-m", "many", "a", "s.HLX"}, "qhelp: grep: many: invalid max count\n"},
      {{"grep", "--color=sometimes", "a", "s.HLX"},
       "qhelp: grep: invalid argument \"sometimes\" for --color (always, never or auto)\n"},
  };
  for (const auto& [args, message] : refused) {
    const Outcome run = Qhelp(args);
    EXPECT_EQ(run.code, 2) << args[1];
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, message);
  }
  // -q succeeds once a line is selected, even after a file that could not
  // be read; without -q that file makes it 2.
  Outcome run = Qhelp({"grep", "-q", "SHELL", "missing.HLX", "bash.HLX"});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.err.find("missing.HLX: cannot open"), std::string::npos);
  EXPECT_EQ(Qhelp({"grep", "-c", "SHELL", "missing.HLX", "bash.HLX"}).code, 2);
  EXPECT_EQ(Qhelp({"grep", "-q", "nothing", "missing.HLX", "bash.HLX"}).code, 2);

  // auto: marked on a terminal, unless NO_COLOR; always: marked all the same.
  OnATerminal terminal(memory_);
  const std::string marked = "\x1b[32m\x1b[KHISTORY\x1b[m\x1b[K\x1b[36m\x1b[K:\x1b[m\x1b[K "
                             "\x1b[01;31m\x1b[KHISTORY\x1b[m\x1b[K\n";
  const struct {
    const char* when;
    const char* no_colour;
    bool marks;
  } colours[] = {{"--color=auto", nullptr, true}, {"--color", "", true},
                 {"--color=auto", "1", false},    {"--color=always", "1", true},
                 {"--color=never", nullptr, false}};
  ScopedEnv term("TERM", "xterm");
  for (const auto& c : colours) {
    ScopedEnv no_colour("NO_COLOR", c.no_colour);
    run = Qhelp({"grep", c.when, "-h", "-x", "HISTORY", "bash.HLX"}, &terminal);
    EXPECT_EQ(run.out, c.marks ? marked : "HISTORY: HISTORY\n") << c.when << " " << c.no_colour;
  }
}

TEST_F(GrepCommandTest, TroubleGivesTwoEvenAfterAMatch) {
  Outcome run = Qhelp({"grep", "line", "s.HLX", "missing.HLX"});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.out, "s.HLX:One: line a\ns.HLX:Two: line b\ns.HLX:Two: line c\n");
  EXPECT_EQ(run.err, "qhelp: missing.HLX: cannot open: No such file or directory\n");

  memory_.SetFile("short.HLX", "tiny");
  run = Qhelp({"grep", "line", "short.HLX"});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("short.HLX: not a compiled help file"), std::string::npos);

  run = Qhelp({"grep", "-E", "line (", "s.HLX"});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("qhelp: grep: the pattern \"line (\" is not a regular expression: ", 0),
            0u) << run.err;
}

TEST_F(GrepCommandTest, MatchesFromDamagedRecordsAreCounted) {
  // "line c" gets table number 13: still a line, but one the packer never
  // writes.
  std::string bytes = memory_.FileBytes("s.HLX");
  const size_t at = bytes.find(CompiledHelp("line c\r\n").substr(27), 162);
  ASSERT_NE(at, std::string::npos);
  bytes[at + 1] = static_cast<char>((bytes[at + 1] & 0xF0) | 13);
  memory_.SetFile("bad.HLX", bytes);
  Outcome run = Qhelp({"grep", "line a", "bad.HLX"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "bad.HLX:One: line a\n");
  EXPECT_EQ(run.err, "");
  // The last record, "\fTwo again", in raw form: the same line, in a record
  // the packer never writes.
  const std::string last = "\fTwo again";
  std::vector<int> nibbles{0};
  for (unsigned char c : last) nibbles.insert(nibbles.end(), {c & 15, c >> 4});
  nibbles.push_back(0);
  std::string raw(1, static_cast<char>(nibbles.size() / 2));
  for (size_t i = 0; i < nibbles.size(); i += 2)
    raw += static_cast<char>(nibbles[i] | nibbles[i + 1] << 4);
  const std::string whole = memory_.FileBytes("s.HLX");
  const size_t last_at = whole.rfind(CompiledHelp(last + "\r\n").substr(54));  // one chapter
  ASSERT_NE(last_at, std::string::npos);
  memory_.SetFile("raw.HLX", whole.substr(0, last_at) + raw);
  run = Qhelp({"grep", "-n", "Two", "raw.HLX"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "raw.HLX:Two:1: Two\nraw.HLX:#5:1: Two again\n");
  EXPECT_EQ(run.err, "qhelp: raw.HLX: 1 line comes from damaged line records, shown as qunbuild "
                     "writes them (qhelp verify tells more)\n");
  // Cut inside its last record.
  memory_.SetFile("cut.HLX", bytes.substr(0, bytes.size() - 2));
  run = Qhelp({"grep", "pre", "cut.HLX"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "cut.HLX:#0: pre\n");
  EXPECT_EQ(run.err, "qhelp: cut.HLX: the file ends inside a line record (qhelp verify tells "
                     "more)\n");
}

// Every label grep prints leads show to that very chapter: names that
// show would read as another chapter's number or place, names shared,
// names whose bytes do not come back when typed, are given as #N.
TEST_F(GrepCommandTest, EveryLabelIsOneThatShowFindsAsThatChapter) {
  const std::string source = std::string("pre\r\n") +
                             "\f#2\r\nin the chapter named #2\r\n"        // 1: read as #2
                             "\fTwo\r\nin Two\r\n"                        // 2
                             "\f2\r\nin the chapter named 2\r\n"          // 3: found by its name
                             "\fTwo\r\nin the second Two\r\n"             // 4: shared
                             "\f#0\r\nin the chapter named #0\r\n"        // 5: read as #0
                             "\fnul" + std::string(1, '\0') + "\r\nin nul\r\n"  // 6: NUL shows as a blank
                             "\fnul\r\nin the blank one\r\n"              // 7
                             "\ftw\r\nin tw\r\n";                          // 8
  memory_.SetFile("l.HLX", CompiledHelp(source));
  const Outcome grep = Qhelp({"grep", "-n", "^in ", "l.HLX"});
  ASSERT_EQ(grep.code, 0) << grep.err;
  EXPECT_EQ(grep.out,
            "l.HLX:#1:2: in the chapter named #2\n"
            "l.HLX:Two:2: in Two\n"
            "l.HLX:2:2: in the chapter named 2\n"
            "l.HLX:#4:2: in the second Two\n"
            "l.HLX:#5:2: in the chapter named #0\n"
            "l.HLX:#6:2: in nul\n"
            "l.HLX:nul:2: in the blank one\n"
            "l.HLX:tw:2: in tw\n");
  for (size_t at = 0, end; at < grep.out.size(); at = end + 1) {
    end = grep.out.find('\n', at);
    const std::string line = grep.out.substr(at, end - at);
    const size_t label = line.find(':') + 1;
    const size_t number = line.find(':', label);
    const std::string shown = Qhelp({"show", "--no-pager", "l.HLX", line.substr(label, number - label)}).out;
    // The line grep found is the second of the chapter show gives.
    const std::string text = line.substr(line.find(": ", number) + 2);
    EXPECT_EQ(shown.substr(shown.find('\n') + 1), text + "\n") << line;
  }
}

}  // namespace
}  // namespace qh
