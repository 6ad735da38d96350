// Tricky help sources through the real qbuild and then the real qunbuild:
// the console, the compiled help file's index, the files left, and the text
// that comes back, judged against an independent model of how the reader
// splits a source into lines.
#include <string>
#include <vector>

#include "tests/e2e_support.h"

namespace qh::test {
namespace {

// The model the tests judge by, pinned to the reader's documented cases.
TEST(ReaderModelTest, SplitsLikeTheReader) {
  // These lengths sit around the 254-character split: 300 characters give 254 and 46, exactly 254
  // before a CR LF give a second, empty line, and a Ctrl-Z after 253 is itself the 254th character
  // and stays as text.
  const std::string a253(253, 'a'), a254(254, 'a'), a300(300, 'a');
  struct Case {
    std::string source;
    std::vector<std::string> lines;
  };
  // Literals such as "\x1a" "b" are written in two parts because a hex escape takes in every hex
  // digit that follows it.
  const Case cases[] = {
      {"", {}},
      {"abc", {"abc"}},
      {"abc\r\n\x1a", {"abc"}},
      {"abc\x1a", {"abc"}},
      {"abc\x1a\r", {"abc"}},
      {"\x1a\x1a", {"\x1a"}},
      {"\x1a" "b\r\n\x1a\r\n", {"\x1a" "b", "\x1a"}},
      {"ab\rcd\r\r\n", {"ab", "cd", ""}},
      {"abc\r\n\r", {"abc"}},
      {"a\nb\r\n", {"a\nb"}},
      {a300 + "\r\n", {a254, std::string(46, 'a')}},
      {a254 + "\r\n", {a254, ""}},
      {a253 + "\x1a", {a253 + "\x1a"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitLines(c.source), c.lines) << c.source;
}

std::string AllBytesButLineEnds() {
  std::string line;
  // The counter is an int because it has to reach 256 to end the loop.
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n') line.push_back(static_cast<char>(b));
  return line;  // 254 characters
}

// Each chapter takes two lines, a form feed line and a text line, so 300 chapters make 600 lines
// named C0 to C299.
std::string ManyChapters(int n) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += "\fC" + std::to_string(i) + " chapter\r\nOne line of text\r\n";
  return s;
}

struct Source {
  const char* name;
  // Runs of NUL are built with the count constructor, since a plain literal would end at its first
  // NUL.
  std::string bytes;
};

std::vector<Source> TrickySources() {
  const std::string a254(254, 'a');
  return {
      {"sample", ReadFile(kExamplesDir + "/tools.txt").value_or("")},
      {"chapters",
       "before\r\n\fFirst name\r\n\f\r\n\f blank\r\n\fTab\there x\r\n"
       "\fAbcdefghijklmnopqrstuvwxyz long\r\n text \fnot a chapter\r\n\r\n"
       "\fLast\r\n"},
      {"no chapter lines", "one\r\ntwo\r\n\r\nthree\r\n"},
      {"empty", ""},
      {"long lines", std::string(300, 'x') + "\r\n" + a254 + "\fSplit off\r\n" +
                         std::string(600, '\xC4') + "\r\n"},
      {"exactly 254", a254 + "\r\n" + a254 + "\r\n\fEnd\r\n" + a254},
      {"bare CR", "ab\rcd\r\r\n\rend\r"},
      {"bare LF", "one\ntwo\r\n\fA\nB c\r\n\n\r\n"},
      {"final Ctrl-Z", "text\r\n\x1a"},
      {"Ctrl-Z on the last line", "\x1a" "inside\r\nlast\x1a"},
      {"no final line end", "\fOnly\r\nlast line"},
      {"code page 437",
       "\f\xBA Box \xBA\r\n\xC9\xCD\xCD\xCD\xCD\xBB\r\n\xBA \xB3 \xC4\xC4 \xBA\r\n" +
           AllBytesButLineEnds() + "\r\n" + std::string(3, '\0') + "NUL\r\n"},
      {"runs", std::string(254, '\0') + "\r\n" + std::string(200, '=') + "\r\n" +
                   "aab eee aaaa\r\n"},
      {"many chapters", ManyChapters(300)},
  };
}

class RoundTripTest : public E2eTest {};

TEST_F(RoundTripTest, TrickySourcesCompileAndComeBackLineForLine) {
  // A failed ASSERT leaves the whole test, so the sources after it are not tried; a failed EXPECT
  // lets the loop go on.
  for (const Source& source : TrickySources()) {
    SCOPED_TRACE(source.name);
    Fresh();
    Put("s.txt", source.bytes);

    RunResult build = Qbuild({"s.txt"});
    ASSERT_EQ(build.exit_code, 0) << Describe(build) << build.out;
    // Read before qunbuild runs: its size goes into the expected console text, and the last check
    // compares the file with this copy to show that qunbuild left it unchanged.
    std::string compiled = Get("s.HLX");
    EXPECT_EQ(build.out, QbuildConsole(source.bytes, compiled.size()));
    EXPECT_EQ(build.err, "");
    EXPECT_TRUE(IndexMatchesSource(source.bytes, compiled));
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(Files(), (std::vector<std::string>{"s.HLX", "s.txt"}));

    RunResult back = Qunbuild({"s.HLX"});
    ASSERT_EQ(back.exit_code, 0) << Describe(back) << back.out;
    EXPECT_EQ(back.out, kQunbuildBanner);
    EXPECT_EQ(back.err, "");
    // The result is judged against the model's lines and not the source bytes, because the reader
    // drops or splits some of them: "text\r\n\x1a" has to come back as the one line "text".
    EXPECT_EQ(Get("s.HLP"), JoinCrLf(SplitLines(source.bytes)));
    EXPECT_EQ(Get("s.HLX"), compiled);
  }
}

}  // namespace
}  // namespace qh::test
