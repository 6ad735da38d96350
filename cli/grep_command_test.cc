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
      {{"grep", "-n", "pre|again", "s.HLX"}, 0, "s.HLX:#0:1: pre\ns.HLX:#5:1: \xE2\x99\x80Two again\n"},
      {{"grep", "LINE A", "s.HLX"}, 1, ""},
      {{"grep", "-i", "LINE A", "s.HLX"}, 0, "s.HLX:One: line a\n"},
      {{"grep", "-iF", "LINE A", "s.HLX"}, 0, "s.HLX:One: line a\n"},
      {{"grep", "-F", "^line", "s.HLX"}, 1, ""},  // no regular expression
      {{"grep", "-E", "^line [ab]$", "s.HLX"}, 0, "s.HLX:One: line a\ns.HLX:Two: line b\n"},
      // The screen's characters: the line character as typed and as shown.
      {{"grep", "\xE2\x94\x80" "b", "s.HLX"}, 0, "s.HLX:\xE2\x94\x80" "box: \xE2\x99\x80\xE2\x94\x80" "box\n"},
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
  EXPECT_EQ(run.out, "raw.HLX:Two:1: \xE2\x99\x80Two\nraw.HLX:#5:1: \xE2\x99\x80Two again\n");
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
