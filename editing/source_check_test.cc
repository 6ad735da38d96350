/*
 * Runs the checker of help sources on small sources held in memory and compares what it reports
 * with tables of expected problems. Most cases go through two tables: one builds its sources under
 * a fixed name, the other gives each case its own name, because some messages depend on the name.
 * Both hand their results to one comparing helper, which demands the same number of problems in
 * the same order. The remaining tests cover the note on output names, the quoting in the sed
 * command and the error codes of failing reads. The tests share no state, as each makes its own
 * platform.
 */
#include "editing/source_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake_platform.h"

namespace qh {
namespace {

// One problem that a case must yield. A line of 0 stands for the file as a whole; such entries can
// come first (the name, the look of UTF-8) or last (the trial's result).
struct Expected {
  uint64_t line;
  // Only a fragment that the message must contain, so a case can pin down a number or a name and
  // leave the rest of the wording free.
  const char* says;
};

// A row of the first table. An empty list of problems is a claim too: the source must pass without
// any message.
struct Case {
  const char* what;
  std::string source;
  std::vector<Expected> problems;
};

std::string Repeat(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

std::string Chapters(int n) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += "\fN" + std::to_string(i) + "\r\n";
  return out;
}

// The problems found are those expected, in order, each holding its text.
void ExpectProblems(const std::vector<SourceProblem>& problems,
                    const std::vector<Expected>& expected, const char* what) {
  // The sizes must agree before the loop indexes both lists by the same i. A failed ASSERT returns
  // from this helper only, so the caller's loop still goes on to its next case.
  ASSERT_EQ(problems.size(), expected.size())
      << what << ": " << (problems.empty() ? "none" : problems[0].message);
  for (size_t i = 0; i < problems.size(); ++i) {
    EXPECT_EQ(problems[i].line, expected[i].line) << what;
    // A find in the message rather than a comparison, since the expected text may begin and end
    // anywhere in it.
    EXPECT_NE(problems[i].message.find(expected[i].says), std::string::npos)
        << what << ": " << problems[i].message;
  }
}

// Checks a source under the name s.txt, which is short enough that qbuild cuts nothing and no
// problem about the name joins the list. The commands expected in the first table name s.txt for
// the same reason.
std::vector<SourceProblem> Check(const std::string& source) {
  MemoryPlatform memory;
  memory.SetFile("s.txt", source);
  std::vector<SourceProblem> problems;
  // EXPECT and not ASSERT: an ASSERT returns without a value, which a function that returns a
  // vector can't do.
  EXPECT_EQ(CheckSource(memory, "s.txt", &problems, nullptr), 0);
  return problems;
}

TEST(SourceCheckTest, ReportsEachProblemAtItsLine) {
  // Exactly the limit. Alone at the end of the file it is no problem; before CR LF it brings an
  // empty line after it; twice in a row, 508 characters, it gives two full pieces and an empty
  // third.
  const std::string x254(254, 'y');
  const Case cases[] = {
      {"sound source", "a\r\n\fOne x\r\nb\r\nlast line\x1A", {}},
      {"lone CR line ends", "a\rb\r\fC\r", {}},
      {"254 characters at the end of the file", x254, {}},
      {"LF line ends", "a\nb\n\fX\nc\n",
       {{1, "the file has LF line ends (4 bare line feeds): qbuild needs CR LF"},
        {0, "tried in memory: as UTF-8 text it compiles with: qhelp build --utf8 s.txt; for "
            "qbuild, qhelp source s.txt -o s.cp437.txt writes it as a help source"}}},
      {"a bare line feed", "a\r\nb\nc\r\nd\r\n",
       {{2, "bare line feed (no carriage return before it)"},
        {0, "tried in memory: as UTF-8 text it compiles with: qhelp build --utf8 s.txt"}}},
      // A lone CR ends qbuild's line, not an editor's.
      {"lines after a lone CR", "a\rb\r\n\fX\r\n\fX\r\n",
       {{3, "chapter name \"X\" is also the name of the chapter at line 2"}}},
      {"line over 254", std::string(300, 'x') + "\r\nok\r\n",
       {{1, "line of 300 characters, more than 254: qbuild splits it into 2 lines"}}},
      {"line of exactly 254", "a\r\n" + x254 + "\r\nz\r\n",
       {{2, "line of exactly 254 characters: qbuild adds an empty line after it"}}},
      {"line of 508", x254 + x254 + "\r\n",
       {{1, "splits it into 3 lines, the last of them empty"}}},
      {"name cut to 20", "\fAbcdefghijklmnopqrstuvwxyz rest\r\n",
       {{1, "chapter name \"Abcdefghijklmnopqrstuvwxyz\" has 26 characters: qbuild "
            "keeps the first 20, \"Abcdefghijklmnopqrst\""}}},
      {"names equal after the cut",
       "\fAbcdefghijklmnopqrstU\r\nx\r\n\fAbcdefghijklmnopqrstV\r\n",
       {{1, "has 21 characters"},
        {3, "has 21 characters"},
        {3, "chapter name \"Abcdefghijklmnopqrst\" is also the name of the chapter at "
            "line 1"}}},
      {"equal names", "\fSame\r\n\fOther\r\n\fSame two\r\n",
       {{3, "\"Same\" is also the name of the chapter at line 1"}}},
      {"empty names", "\f\r\n\f title\r\n",
       {{1, "empty chapter name"}, {2, "empty chapter name"}}},
      {"form feed inside a line", "ab\fc\r\n",
       {{1, "form feed that is not the first character of its line"}}},
      {"form feed after a bare line feed", "a\r\nb\n\fC\r\nd\r\n",
       {{2, "bare line feed"}, {3, "form feed after a bare line feed"}, {0, "tried in memory"}}},
      {"form feed behind a split", std::string(254, 'a') + "\fX\r\n",
       {{1, "splits it before a form feed and starts a chapter inside the line"},
        {1, "line of 256 characters"}}},
      {"code page 437 name", "\f\xC4\xC4 x\r\n\f\xC4\xC4\r\n",
       {{2, "chapter name \"\xE2\x94\x80\xE2\x94\x80\" is also"}}},
      {"2426 chapters", Chapters(2426), {}},
      {"2427 chapters", Chapters(2427),
       {{2427, "qbuild stops: too many chapters (at most 2426)"}}},
      {"a chapter of 65535 lines", "\fA\r\n" + Repeat("x\r\n", 65534), {}},
      {"a chapter of 65536 lines", "\fA\r\n" + Repeat("x\r\n", 65535),
       {{65536, "qbuild stops: too many lines in one chapter (at most 65535)"}}},
      {"65536 lines without chapters", Repeat("x\r\n", 65536),
       {{65536, "qbuild stops: too many lines (at most 65535 without chapter lines)"}}},
      {"65536 lines before a chapter", Repeat("x\r\n", 65536) + "\fA\r\n", {}},
  };
  for (const Case& c : cases) ExpectProblems(Check(c.source), c.problems, c.what);
}

TEST(SourceCheckTest, FindsUtf8MixedLineEndsAndTheNamesQbuildWrites) {
  // Hides the outer Case within this test and adds the file name, on which the name problems and
  // the suggested commands depend.
  struct Case {
    const char* what;
    std::string name;
    std::string source;
    std::vector<Expected> problems;
  };
  // One byte below the limit, so that the three bytes of a dash after it make 256 and the cut at
  // 254 falls behind the dash's first byte. The character must still be recognised as UTF-8.
  const std::string a253(253, 'a');
  // Some literals are broken in two, as in "\x90" "ample", because a hex escape takes in every hex
  // digit that follows, and the a would become part of it. The accented name is cut by bytes, not
  // letters: R, two bytes, f, two bytes, r and e make the 8 that are kept.
  const Case cases[] = {
      {"UTF-8", "s.txt", "plain\r\nex\xE2\x80\x90" "ample \xC3\xA9t\xC3\xA9\r\n",
       {{0, "the file looks like UTF-8 (3 characters outside ASCII, the first on line 2: "
            "U+2010 \"\xE2\x80\x90\" HYPHEN): qbuild keeps their bytes, which a help screen "
            "shows in code page 437, as \"\xCE\x93\xC3\x87\xC3\x89\""},
        {0, "tried in memory: as UTF-8 text it compiles with: qhelp build --utf8 --translit s.txt "
            "(1 character transliterated); for qbuild, qhelp source --translit s.txt -o "
            "s.cp437.txt writes it as a help source"}}},
      // Lines as an editor counts them, in a file with LF line ends too.
      {"UTF-8 on the fifth line of LF", "lf.txt", "one\ntwo\nthree\nfour\ncaf\xC3\xA9\n",
       {{0, "the first on line 5: U+00E9 \"\xC3\xA9\" LATIN SMALL LETTER E WITH ACUTE"},
        {1, "the file has LF line ends (5 bare line feeds)"},
        {0, "tried in memory: as UTF-8 text it compiles with: qhelp build --utf8 lf.txt; for "
            "qbuild, qhelp source lf.txt -o lf.cp437.txt writes it as a help source"}}},
      {"UTF-8 on the fifth line of CR LF", "s.txt", "one\r\ntwo\r\nthree\r\nfour\r\ncaf\xC3\xA9\r\n",
       {{0, "the first on line 5: U+00E9"}, {0, "tried in memory"}}},
      {"UTF-8 across a split", "s.txt", a253 + "\xE2\x80\x94\r\n",
       {{0, "looks like UTF-8 (1 character outside ASCII, the first on line 1: U+2014 \"\xE2\x80\x94\" "
            "EM DASH)"},
        {1, "line of 256 characters"},
        {0, "tried in memory: as UTF-8 text it compiles with: qhelp build --utf8 --translit"}}},
      {"what no option converts", "s.txt", "a\nb \xF0\x9F\x98\x80 \xE2\x80\x94 \xF0\x9F\x98\x81\n",
       {{0, "looks like UTF-8"},
        {1, "LF line ends"},
        {0, "tried in memory: as UTF-8 text it compiles with: qhelp build --utf8 --translit "
            "--replace '?' s.txt (1 character transliterated, 2 characters that no option converts "
            "replaced by ?, the first on line 2, column 3: U+1F600 \"\xF0\x9F\x98\x80\"); for qbuild, "
            "qhelp source --translit --replace '?' s.txt -o s.cp437.txt writes it as a help source"}}},
      {"code page 437 with LF line ends", "s.txt", "\xC9\xCD\xBB\n\xBA\x82\xBA\n",
       {{1, "LF line ends"},
        {0, "tried in memory: as UTF-8 text it does not convert: 4 invalid UTF-8 sequences, the "
            "first on line 1, column 1 (the byte 0xC9); qhelp build --bytes compiles its bytes as "
            "qbuild does"}}},
      {"UTF-8 and a lone CR", "s.txt", "caf\xC3\xA9\rx\r\n",
       {{0, "looks like UTF-8"},
        {0, "tried in memory: as UTF-8 text it does not convert: 1 carriage return inside a line"}}},
      // qbuild's reading joins the lines; read as a text, they pass its
      // limit.
      {"a limit of the text", "s.txt", Repeat("x\n", 65536),
       {{1, "LF line ends"},
        {0, "tried in memory: as UTF-8 text it converts (--utf8), but qbuild stops at line 65536: "
            "too many lines (at most 65535 without chapter lines)"}}},
      {"code page 437 boxes", "s.txt", "\xC9\xCD\xCD\xBB\r\n\xC4\xC4\r\n", {}},
      {"UTF-8 among other high bytes", "s.txt", "\xE2\x80\x94 and \xC4\r\n", {}},
      {"a sequence cut by a line end", "s.txt", "\xE2\x80\r\n\x94\r\n", {}},
      {"mixed line ends", "s.txt", "a\r\nb\nc\r\nd\r\n",
       {{2, "bare line feed (no carriage return before it): qbuild keeps it as a character "
            "and joins this line and the next; the file mixes 1 bare line feed with CR line "
            "ends: give every line CR LF with: sed -i 's/\\r*$/\\r/' s.txt"},
        {0, "tried in memory"}}},
      {"a name qbuild cuts", "findutils-NEWS.txt", "x\r\n",
       {{0, "qbuild cuts the name to its first 8 bytes and writes findutil.HLX (and the scratch "
            "file findutil.HLC), which another source may write too; qhelp build writes "
            "findutils-NEWS.HLX"}}},
      {"a name of letters with accents", "R\xC3\xA9" "f\xC3\xA9rence.txt", "x\r\n",
       {{0, "qbuild cuts the name to its first 8 bytes and writes R\xC3\xA9" "f\xC3\xA9re.HLX"}}},
      {"a source that is qbuild's output", "x.HLX", "x\r\n",
       {{0, "the source is qbuild's own output x.HLX: qbuild refuses it"}}},
  };
  for (const Case& c : cases) {
    // A new platform for each case, so no file of an earlier case is there to be found.
    MemoryPlatform memory;
    memory.SetFile(c.name, c.source);
    std::vector<SourceProblem> problems;
    // Unlike the EXPECT in Check, a failure here ends the whole test, and the cases after it don't
    // run.
    ASSERT_EQ(CheckSource(memory, c.name, &problems, nullptr), 0);
    ExpectProblems(problems, c.problems, c.what);
  }
}

// The steps build on each other: the same platform gains first the output file, then the scratch
// file, and the note's ending changes each time. Both files are empty, so it is their existence
// that counts.
TEST(SourceCheckTest, NamesNoteTellsWhatQbuildReplaces) {
  MemoryPlatform memory;
  memory.SetFile("a.txt", "x\r\n");
  EXPECT_EQ(QbuildNamesNote(memory, "a.txt"), "qbuild writes a.HLX through the scratch file a.HLC");
  memory.SetFile("a.HLX", "");
  EXPECT_EQ(QbuildNamesNote(memory, "a.txt"),
            "qbuild writes a.HLX through the scratch file a.HLC; it replaces the existing a.HLX");
  memory.SetFile("a.HLC", "");
  EXPECT_EQ(QbuildNamesNote(memory, "a.txt"),
            "qbuild writes a.HLX through the scratch file a.HLC; it replaces both, which exist");
}

TEST(SourceCheckTest, ConvertCommandQuotesOddNames) {
  // Slashes and dots leave a name plain. The sed expression replaces any run of CRs at a line's
  // end with a single one, so a line that already ends in CR LF stays as it is.
  EXPECT_EQ(ConvertCommand("help/a.txt"), "sed -i 's/\\r*$/\\r/' help/a.txt");
  // A single quote can't stand inside single quotes: the word is closed, an escaped quote added,
  // and the word opened again.
  EXPECT_EQ(ConvertCommand("my help's.txt"), "sed -i 's/\\r*$/\\r/' 'my help'\\''s.txt'");
  // The -- ends sed's options; quotes alone would not help, since the shell removes them and sed
  // would still see a name that begins with a dash.
  EXPECT_EQ(ConvertCommand("-x"), "sed -i 's/\\r*$/\\r/' -- '-x'");
}

TEST(SourceCheckTest, ReadFailureIsReturned) {
  MemoryPlatform memory;
  memory.SetFile("s.txt", Repeat("line\r\n", 1000));
  FaultPlatform faults(memory);
  // The 5 set in the fault is the code that CheckSource must hand back unchanged.
  faults.AddFault({FakeOp::kRead, 2, false, 5, -1, ""});
  std::vector<SourceProblem> problems;
  EXPECT_EQ(CheckSource(faults, "s.txt", &problems, nullptr), 5);
  // This call goes to the memory platform directly, past the fault, so its failure comes from the
  // missing file alone. Any code but 0 will do.
  EXPECT_NE(CheckSource(memory, "missing.txt", &problems, nullptr), 0);
}

}  // namespace
}  // namespace qh
