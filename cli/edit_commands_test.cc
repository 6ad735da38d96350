// qhelp build, text and source run in-process on the in-memory platform:
// build against qbuild byte for byte, text then source against qunbuild,
// and every failure leaving no part-written file and any old file as it
// was.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "cli/qhelp_driver.h"
#include "compiler/qbuild_driver.h"
#include "decompiler/qunbuild_driver.h"
#include "fault/hostile_files.h"
#include "platform/fake_platform.h"
#include "platform/forwarding_platform.h"
#include "tests/source_kinds.h"

namespace qh {
namespace {

// Room for the whole result is reserved first, since the sources below ask for up to 65536 copies
// and appending would otherwise reallocate again and again. With n = 0 the result is empty.
std::string Repeat(const std::string& text, size_t n) {
  std::string out;
  out.reserve(text.size() * n);
  for (size_t i = 0; i < n; ++i) out += text;
  return out;
}

// A source and the label that failure messages show for it. The bytes are a std::string because
// they may hold NULs, so nothing here may treat them as a C string.
struct Named {
  std::string what;
  std::string bytes;
};

// Help sources of every kind: line ends, Ctrl-Z and long lines next to the
// places where qbuild's 980-byte reads end, runs, high bytes, random bytes,
// and the limits of the format, one below and one past.
std::vector<Named> GeneratedSources() {
  // Text with a NUL in it is built with an explicit length, as a plain literal would end at the
  // first NUL. In the line limits the chapter line counts as a line: "\fA\r\n" and 65534 more make
  // 65535, and one more "x" makes 65536. The last source reaches 65536 with empty lines alone,
  // outside any named chapter.
  std::vector<Named> sources = {
      {"empty", ""},
      {"a lone CR", "\r"},
      {"Ctrl-Z alone", "\x1A"},
      {"no chapter lines", "one\r\ntwo\r\n"},
      {"mixed line ends", "a\rb\nc\r\n\fChapter one\r\nd\x1A"},
      {"a chapter line alone", "\f"},
      {"long lines", std::string(300, 'x') + "\r\n" + std::string(254, 'y') + "\r\n" +
                         std::string(508, 'z') + "\r\n\fNext\r\n" + std::string(1000, '\xC4')},
      {"runs and NULs", std::string(254, '\0') + "\r\n" + std::string(200, 'e') + "\r\n" +
                            std::string("\0\0x\r\n", 5) + std::string(130, ' ') + "\r\n"},
      {"screen drawing", "\f\xC9\xCD\xCD\xBB Box\r\n\xBA \xB3 \xC4\xC4\r\n\xC8\xCD\xCD\xBC\r\n"},
      {"2426 chapters", Repeat("\fC\r\nline \xBA\xB3 text\r\n", 2426)},
      {"2427 chapters", Repeat("\f\r\n", 2427)},
      {"65535 lines in a chapter", "\fA\r\n" + Repeat("x\r\n", 65534)},
      {"65536 lines in a chapter", "\fA\r\n" + Repeat("x\r\n", 65535)},
      {"65536 lines without chapter lines", Repeat("\r\n", 65536)},
  };
  // Each tail is put where its first byte falls just before, on or just after the end of a read.
  // With 979 bytes ahead of it, "\r\n" has its CR as the last byte of the first 980 and its LF as
  // the first byte of the next read; 1959 does the same at the second boundary.
  const char* const tails[] = {"\r", "\n", "\x1A", "\r\n", "\x1A\r", "\r\x1A"};
  for (size_t at : {979, 980, 981, 1959, 1960, 1961}) {
    for (const char* tail : tails) {
      // The remainder by 5 only serves to mix chapter lines with text. From size 0 a chapter line
      // gives 13, then two text lines give 29 and 45, and as 45 divides by 5 the next is a chapter
      // line again: one chapter line to every two lines of text.
      std::string s;
      while (s.size() < at) s += s.size() % 5 == 0 ? "\fName title\r\n" : "Some text here\r\n";
      // The loop stops at or past the offset, so the last line is cut to make the tail begin at
      // exactly that byte.
      s.resize(at);
      // Every tail is tried both as the end of the file and with text behind it, because a CR or
      // Ctrl-Z that ends the input need not be treated like one in the middle. Six offsets, six
      // tails and two forms give 72 sources.
      sources.push_back({"boundary " + std::to_string(at), s + tail});
      sources.push_back({"boundary " + std::to_string(at) + " and more", s + tail + "tail\r\n"});
    }
  }
  // The seed is fixed and the standard defines this generator's sequence, so each run tests the
  // same 20 sources and a failing "random N" can be repeated. Adding a call to random() here
  // changes every source after it.
  std::mt19937 random(10);
  for (int i = 0; i < 20; ++i) {
    std::string s(random() % 5000, '\0');
    // One byte in four may have any value, so control characters, NULs and high bytes turn up; the
    // others are lower-case letters, which keeps stretches of ordinary text between them.
    for (char& c : s) c = static_cast<char>(random() % 4 == 0 ? random() % 256 : 'a' + random() % 26);
    sources.push_back({"random " + std::to_string(i), s});
  }
  return sources;
}

// What one run gave: its exit code, what it wrote to standard output, and what it wrote to
// standard error.
struct Outcome {
  int code;
  std::string out, err;
};

// Runs qhelp in-process on memory_, whose console stands for standard output, with a second
// platform taking the error messages. The reference tools run on platforms of their own. Files in
// memory_ last from one run to the next within a test, so a test that needs a clean start assigns
// a new MemoryPlatform.
class EditCommandsTest : public ::testing::Test {
 protected:
  Outcome Qhelp(const std::vector<std::string>& args) { return QhelpOn(memory_, args); }
  // os must be memory_ itself or a platform that passes its calls on to it, since the standard
  // output returned is read from memory_. The console keeps the output of earlier runs, so its
  // length is noted before the run and only what came after is returned; the messages need no such
  // step, as their platform is new for each call.
  Outcome QhelpOn(Platform& os, const std::vector<std::string>& args) {
    MemoryPlatform errors;
    const size_t before = memory_.console().size();
    const int code = RunQhelp(args, os, errors);
    return {code, memory_.console().substr(before), errors.console()};
  }
  // What qbuild makes of source: its exit code and compiled file.
  static std::pair<int, std::string> Qbuild(const std::string& source) {
    // A platform of its own keeps s.txt and s.HLX out of memory_, where Files() would list them
    // beside what qhelp left.
    MemoryPlatform memory;
    memory.SetFile("s.txt", source);
    const int code = RunQbuild({"s.txt"}, memory);
    return {code, memory.FileBytes("s.HLX")};
  }
  // What qunbuild writes for a compiled file.
  static std::pair<int, std::string> Qunbuild(const std::string& compiled) {
    // The bytes count even when the exit code is not 0: for a damaged file the caller compares
    // what qunbuild had written up to there with the beginning of qhelp's result.
    MemoryPlatform memory;
    memory.SetFile("c.HLX", compiled);
    const int code = RunQunbuild({"c.HLX", "c.out"}, memory);
    return {code, memory.FileBytes("c.out")};
  }
  // Tests compare this whole list, not just the output's presence, so a temporary file left behind
  // fails them too. The expected lists are written in sorted order.
  std::vector<std::string> Files() const { return memory_.FileNames(); }

  MemoryPlatform memory_;
};

TEST_F(EditCommandsTest, UsageErrorsAndHelpOfEachCommand) {
  const std::vector<std::vector<std::string>> errors = {
      {"build"},          {"build", "a", "b"},       {"build", "-x", "a"},
      {"build", "-o"},    {"text"},                  {"text", "--force=yes", "a"},
      {"source", "a", "b"}, {"source", "--chapter-at"},
  };
  // The cases cover a missing and a surplus operand, an unknown option, an option without its
  // value and a value given to an option that takes none. Usage after an error goes to standard
  // error and leaves standard output empty, so a redirected result never holds it; with --help,
  // below, it is the other way round.
  for (const auto& args : errors) {
    const Outcome run = Qhelp(args);
    EXPECT_EQ(run.code, 2) << args.size();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("qhelp: " + args[0] + ": ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("Usage: qhelp " + args[0] + " "), std::string::npos) << run.err;
  }
  for (const char* command : {"build", "text", "source"}) {
    const Outcome run = Qhelp({command, "--help"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out.rfind(std::string("Usage: qhelp ") + command + " ", 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

// --bytes gives qbuild's bytes for every source; so does build without an
// option for a DOS source, and for any other it reads the source as a text
// (as --utf8 does) and says so.
TEST_F(EditCommandsTest, BuildWritesTheBytesQbuildWrites) {
  int dos = 0, texts = 0;
  for (const Named& source : GeneratedSources()) {
    const auto [qbuild_code, compiled] = Qbuild(source.bytes);
    const bool is_dos = test::IsDosHelpSource(source.bytes);
    for (const bool bytes : {true, false}) {
      // A new platform for each pass: an out.HLX left by the --bytes pass would make the second
      // one, which has no --force, refuse to replace it.
      memory_ = MemoryPlatform();
      memory_.SetFile("s.txt", source.bytes);
      const Outcome build = bytes ? Qhelp({"build", "--bytes", "-o", "out.HLX", "s.txt"})
                                  : Qhelp({"build", "-o", "out.HLX", "s.txt"});
      const std::string what = source.what + (bytes ? " with --bytes" : "");
      if (!bytes && !is_dos) {
        EXPECT_EQ(build.err.rfind("qhelp build: s.txt: read as UTF-8 text", 0), 0u) << what;
        memory_.SetFile("s.txt", source.bytes);
        // The run with --utf8 is the reference here. Exit codes are compared as well as bytes,
        // since a source that is not valid UTF-8 has to fail in both runs alike.
        const Outcome utf8 = Qhelp({"build", "--utf8", "-f", "-o", "utf8.HLX", "s.txt"});
        EXPECT_EQ(build.code, utf8.code) << what;
        EXPECT_EQ(memory_.FileBytes("out.HLX"), memory_.FileBytes("utf8.HLX")) << what;
        ++texts;
        continue;
      }
      // With --bytes every source comes this far, whatever its kind, so only the pass without an
      // option counts. Each DOS source thus adds one, not two.
      dos += !bytes;
      if (qbuild_code == 0) {
        EXPECT_EQ(build.code, 0) << what << ": " << build.err;
        // Compared inside EXPECT_TRUE so that a mismatch prints the name of the source and not two
        // whole binary files.
        EXPECT_TRUE(memory_.FileBytes("out.HLX") == compiled) << what;
        EXPECT_EQ(build.err, "") << what;
        EXPECT_EQ(Files(), (std::vector<std::string>{"out.HLX", "s.txt"})) << what;
      } else {
        // A limit: both stop, and build leaves nothing.
        EXPECT_EQ(build.code, 1) << what;
        EXPECT_NE(build.err.find("; out.HLX not written\n"), std::string::npos) << build.err;
        EXPECT_EQ(Files(), std::vector<std::string>{"s.txt"}) << what;
      }
    }
  }
  // Guards against a loop that tests nothing: if IsDosHelpSource put nearly all sources on one
  // side, the other branch would hardly run and the test would still pass without these counts.
  EXPECT_GT(dos, 20);
  EXPECT_GT(texts, 20);
}

// The files of a trial: GPL-like text in ASCII with LF ends, French in
// UTF-8 with CR LF ends, a DOS source in code page 437, a README whose
// dashes code page 437 lacks, and code page 437 with LF ends.
TEST_F(EditCommandsTest, BuildReadsATextAsAPersonMeansIt) {
  struct Case {
    const char* what;
    std::string source;
    std::vector<std::string> args;  // before the source's name
    int code;
    std::string err;     // all of standard error
    std::string lines;   // what qhelp text gives, when written
  };
  // The note is built from these two parts around the kind of line end. It is expected only where
  // build chose by itself to read the source as text; cases with --bytes or --translit expect no
  // note.
  const std::string note = "qhelp build: s.txt: read as UTF-8 text with ";
  const std::string by_bytes = ", as --utf8 reads it; --bytes compiles its bytes as qbuild does\n";
  // Columns count characters, not bytes: in the case that nothing converts, the emoji follows a
  // dash of three bytes and is at column 2. With --bytes an LF is no line end, so "a\nb\n" stays
  // one line with two U+25D9 signs, and the UTF-8 bytes C3 A9 come out as two characters of code
  // page 437. In the last case each C4 would need a continuation byte after it, so the two give
  // two errors.
  const Case cases[] = {
      {"ASCII with LF", "GNU GENERAL PUBLIC LICENSE\n\n  Preamble\n", {}, 0,
       note + "LF line ends" + by_bytes, "GNU GENERAL PUBLIC LICENSE\n\n  Preamble\n"},
      {"UTF-8 with CR LF", "Pr\xC3\xA9paration\r\n\xC3\x89t\xC3\xA9\r\n", {}, 0,
       note + "CR LF line ends" + by_bytes, "Pr\xC3\xA9paration\n\xC3\x89t\xC3\xA9\n"},
      {"a DOS source", "\fBox\r\n\xC9\xCD\xBB\r\n\xBA\x82\xBA\r\n", {}, 0, "",
       "\fBox\n\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n\xE2\x95\x91\xC3\xA9\xE2\x95\x91\n"},
      {"UTF-8 with CR LF, as bytes", "Pr\xC3\xA9paration\r\n", {"--bytes"}, 0, "",
       "Pr\xE2\x94\x9C\xE2\x8C\x90paration\n"},
      {"ASCII with LF, as bytes", "a\nb\n", {"--bytes"}, 0, "", "a\xE2\x97\x99" "b\xE2\x97\x99\n"},
      {"dashes that need --translit", "a \xE2\x80\x94 b\n", {}, 1,
       note + "LF line ends" + by_bytes +
           "s.txt:1:3: U+2014 \"\xE2\x80\x94\" EM DASH has no code page 437 form (--translit writes "
           "\"-\")\nqhelp build: s.txt: 1 error in the text; --translit converts it; s.HLX not "
           "written\n", ""},
      {"dashes with --translit", "a \xE2\x80\x94 b\n", {"--translit"}, 0, "", "a - b\n"},
      {"what nothing converts", "\xE2\x80\x94\xF0\x9F\x98\x80\n\xF0\x9F\x98\x81\n", {}, 1,
       note + "LF line ends" + by_bytes +
           "s.txt:1:1: U+2014 \"\xE2\x80\x94\" EM DASH has no code page 437 form (--translit writes "
           "\"-\")\n"
           "s.txt:1:2: U+1F600 \"\xF0\x9F\x98\x80\" has no code page 437 form and no transliteration "
           "(--replace C writes C in its place)\n"
           "s.txt:2:1: U+1F601 \"\xF0\x9F\x98\x81\" has no code page 437 form and no transliteration "
           "(--replace C writes C in its place)\n"
           "qhelp build: s.txt: 3 errors in the text; --translit converts 1 character of them; "
           "--replace C writes C for the 2 characters that no table converts; s.HLX not written\n",
       ""},
      {"what nothing converts, replaced", "\xE2\x80\x94\xF0\x9F\x98\x80\n\xF0\x9F\x98\x81\n",
       {"--translit", "--replace", "\xE2\x96\xA0"}, 0,
       "qhelp build: s.txt: 2 characters replaced by \xE2\x96\xA0, the first on line 1, column 2: "
       "U+1F600 \"\xF0\x9F\x98\x80\"\n",
       "-\xE2\x96\xA0\n\xE2\x96\xA0\n"},
      {"code page 437 with LF", "\xC4\xC4\n", {}, 1,
       note + "LF line ends" + by_bytes + "s.txt:1:1: invalid UTF-8 (0xC4)\ns.txt:1:2: invalid UTF-8 "
       "(0xC4)\nqhelp build: s.txt: 2 errors in the text; --bytes compiles its bytes as qbuild "
       "does; s.HLX not written\n", ""},
  };
  for (const Case& c : cases) {
    // The file s.HLX of an earlier case must be gone, or build would refuse to replace it and the
    // check for its presence would see the old one.
    memory_ = MemoryPlatform();
    memory_.SetFile("s.txt", c.source);
    std::vector<std::string> args = {"build"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("s.txt");
    const Outcome build = Qhelp(args);
    EXPECT_EQ(build.code, c.code) << c.what << ": " << build.err;
    EXPECT_EQ(build.err, c.err) << c.what;
    EXPECT_EQ(memory_.HasFile("s.HLX"), c.code == 0) << c.what;
    if (c.code != 0) continue;
    // The compiled file is read back with text, so a case can state the lines a reader would see
    // instead of compiled bytes.
    EXPECT_EQ(Qhelp({"text", "s.HLX"}).out, c.lines) << c.what;
  }
}

TEST_F(EditCommandsTest, BuildNamesItsOutputAndRefusesToReplace) {
  const std::string source = "\fA\r\ntext\r\n";
  const std::string compiled = Qbuild(source).second;
  memory_.SetFile("findutils-NEWS.crlf.txt", source);
  // Only the last extension is replaced: ".crlf" stays in the name and ".txt" becomes ".HLX".
  EXPECT_EQ(Qhelp({"build", "findutils-NEWS.crlf.txt"}).code, 0);
  EXPECT_EQ(memory_.FileBytes("findutils-NEWS.crlf.HLX"), compiled);

  memory_.SetFile("old.HLX", "old bytes");
  Outcome run = Qhelp({"build", "-o", "old.HLX", "findutils-NEWS.crlf.txt"});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err, "qhelp build: old.HLX: exists; --force replaces it\n");
  EXPECT_EQ(memory_.FileBytes("old.HLX"), "old bytes");
  run = Qhelp({"build", "--force", "-o", "old.HLX", "findutils-NEWS.crlf.txt"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(memory_.FileBytes("old.HLX"), compiled);

  // The input itself, under its own name, as the default output name or
  // through a link, is never replaced.
  memory_.SetFile("x.HLX", source);
  memory_.Link("x.HLX", "alias.HLX");
  // Each case has --force, so the refusal comes from the output being the input and not from its
  // mere existence. The second case names no output: x.HLX with its extension replaced is x.HLX
  // again. The third gives a different name for the same file, which comparing names alone would
  // miss.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"build", "-f", "-o", "x.HLX", "x.HLX"},
        {"build", "--force", "x.HLX"},
        {"build", "-f", "-o", "alias.HLX", "x.HLX"}}) {
    run = Qhelp(args);
    EXPECT_EQ(run.code, 2) << args.back();
    EXPECT_NE(run.err.find(": is the input file; name another output with -o\n"),
              std::string::npos) << run.err;
    EXPECT_EQ(memory_.FileBytes("x.HLX"), source);
  }
  // Nor is what is no regular file, such as a directory.
  memory_.AddDirectory("dir.HLX");
  // --force covers regular files only, so the directory is refused even with it.
  run = Qhelp({"build", "-f", "-o", "dir.HLX", "x.HLX"});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err, "qhelp build: dir.HLX: is not a regular file; to write into it, use -o - "
                     "and a redirection\n");
  EXPECT_EQ(Files(), (std::vector<std::string>{"alias.HLX", "findutils-NEWS.crlf.HLX",
                                               "findutils-NEWS.crlf.txt", "old.HLX", "x.HLX"}));
}

TEST_F(EditCommandsTest, BuildReadsStandardInputAndWritesStandardOutput) {
  const std::string source = "\fA\r\ntext\r\n\fB\r\n";
  const std::string compiled = Qbuild(source).second;
  // A pipe cannot be moved back to its start, so the bytes looked at to tell a DOS source from a
  // text have to be kept for the compile.
  memory_.SetStandardInput(source, InputKind::kPipe);
  Outcome run = Qhelp({"build", "-o", "-", "-"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, compiled);
  // A pipe's bytes are gone once read: another run reads another pipe.
  memory_.SetStandardInput(source, InputKind::kPipe);
  run = Qhelp({"build", "-v", "-oout.HLX", "-"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(memory_.FileBytes("out.HLX"), compiled);
  // 3 lines of 2, 4 and 2 characters, each with its line end: 14 bytes,
  // which grow into 92 (657% of 14).
  ASSERT_EQ(compiled.size(), 92u);
  EXPECT_EQ(run.err, "qhelp build: (standard input): 3 lines, 2 chapters, 14 bytes of text in "
                     "92 bytes (grew by 557%) -> out.HLX\n");
  // A text in a file on standard input is read twice from where it stands.
  memory_.SetStandardInput("A\ntext\n", InputKind::kFile);
  // -f is needed because the run before has left an out.HLX.
  run = Qhelp({"build", "-v", "-f", "-oout.HLX", "-"});
  EXPECT_EQ(run.code, 0) << run.err;
  // The input has 7 bytes, but the count is of the text as compiled, where each line end is CR LF:
  // 1 + 4 characters and 2 * 2 bytes of line ends make 9.
  EXPECT_NE(run.err.find("(standard input): 2 lines, 0 chapters, 9 bytes"), std::string::npos)
      << run.err;
  // Without -o there is no name to give the output.
  run = Qhelp({"build", "-"});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("name the output with -o FILE"), std::string::npos);
}

TEST_F(EditCommandsTest, BuildStatisticsSayWhatTheyCount) {
  struct Case {
    std::string source;
    std::string says;
  };
  // The percentage compares the compiled file with the text: 57 bytes for 4 are 1425%, so it grew
  // by 1325%, and 739 for 30238 are 2.4%, so 98% is saved after rounding. An empty source has no
  // size to divide by, so its message goes straight on to the arrow.
  const Case cases[] = {
      {"\fA\r\n", "1 line, 1 chapter, 4 bytes of text in 57 bytes (grew by 1325%)"},
      // 118 lines of 254 characters and one of 28, each with its line end.
      {std::string(30000, 'x') + "\r\n",
       "119 lines, 0 chapters, 30238 bytes of text in 739 bytes (98% saved)"},
      {"", "0 lines, 0 chapters, 0 bytes of text in 27 bytes -> "},
  };
  for (const Case& c : cases) {
    memory_.SetFile("s.txt", c.source);
    const Outcome run = Qhelp({"build", "-v", "-f", "s.txt"});
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(run.err.find("qhelp build: s.txt: " + c.says), std::string::npos) << run.err;
  }
}

TEST_F(EditCommandsTest, BuildUtf8CompilesAModernText) {
  // The literal is split before "box" because a hex escape takes every hex digit that follows, and
  // the b would become part of \x9C.
  memory_.SetFile("readme.md", "# Tools\nThe \xE2\x80\x9C" "box\xE2\x80\x9D: \xE2\x94\x80\n## More\n");
  Outcome run = Qhelp({"build", "--utf8", "readme.md"});
  EXPECT_EQ(run.code, 1);
  // Columns 5 and 9 are places in the line as characters: "The " fills 1 to 4, the opening quote
  // is 5, "box" is 6 to 8 and the closing quote is 9. The box-drawing dash has a code page 437
  // form and so is not reported.
  EXPECT_EQ(run.err,
            "readme.md:2:5: U+201C \"\xE2\x80\x9C\" LEFT DOUBLE QUOTATION MARK has no code page 437 "
            "form (--translit writes \"\"\")\n"
            "readme.md:2:9: U+201D \"\xE2\x80\x9D\" RIGHT DOUBLE QUOTATION MARK has no code page 437 "
            "form (--translit writes \"\"\")\n"
            "qhelp build: readme.md: 2 errors in the text; --translit converts them all; readme.HLX "
            "not written\n");
  EXPECT_FALSE(memory_.HasFile("readme.HLX"));
  // The group in the pattern becomes the chapter's title, so "# Tools" turns into a chapter line
  // "Tools" without its mark. The expected file is what qbuild makes of the same text written by
  // hand as a DOS source, in which U+2500 is the byte C4.
  run = Qhelp({"build", "--utf8", "--translit", "--chapter-at", "^#+ (.*)", "-v", "readme.md"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.err.find(", 2 characters transliterated, 2 chapter lines made -> readme.HLX\n"),
            std::string::npos) << run.err;
  EXPECT_EQ(memory_.FileBytes("readme.HLX"),
            Qbuild("\fTools\r\nThe \"box\": \xC4\r\n\fMore\r\n").second);
  // The conversion's options read the source as a text without --utf8,
  // and without a note.
  run = Qhelp({"build", "--translit", "-f", "-v", "readme.md"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err.find("read as"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("2 characters transliterated"), std::string::npos) << run.err;
  // --bytes goes with none of them.
  for (const char* option : {"--utf8", "--translit", "--chapter-at=x", "--replace=?"}) {
    run = Qhelp({"build", "--bytes", option, "-f", "readme.md"});
    EXPECT_EQ(run.code, 2) << option;
    EXPECT_NE(run.err.find("build: --bytes compiles the bytes as they are"), std::string::npos)
        << run.err;
  }
  // An unclosed group is a pattern that cannot be compiled. That is an error of usage with exit
  // code 2, unlike the exit code 1 of a text that does not convert.
  EXPECT_EQ(Qhelp({"build", "--utf8", "--chapter-at", "(", "-f", "readme.md"}).code, 2);
  // A replacement is one character of code page 437 and no control.
  for (const char* replacement : {"", "ab", "\xE2\x80\x94", "\t", "\xE2\x99\x80", "\xFF"}) {
    run = Qhelp({"build", "--replace", replacement, "-f", "readme.md"});
    EXPECT_EQ(run.code, 2) << replacement;
    EXPECT_NE(run.err.find("': give one character that code page 437 has, no control character"),
              std::string::npos) << run.err;
  }
}

// Every call of the platform that build makes fails in turn, once and for
// good: build either writes the exact file or says why and leaves the old
// file as it was, with nothing else behind.
TEST_F(EditCommandsTest, BuildLosesNothingAtAnyFailingCall) {
  // 60 chapters of one 16-byte title line and 400 lines of 16 bytes make 384960 bytes of source,
  // so that reading and writing give the loops below calls to fail in the middle of the work.
  const std::string source = Repeat("\fChapter title\r\n" + Repeat("a line of text\r\n", 400), 60);
  const std::string compiled = Qbuild(source).second;
  // A first run without faults counts the calls of each kind, and those counts bound the loops
  // below. It starts from the same files and arguments as the trials, or the n-th call there would
  // not be the one counted here.
  MemoryPlatform probe_memory;
  FaultPlatform probe(probe_memory);
  probe_memory.SetFile("s.txt", source);
  probe_memory.SetFile("out.HLX", "old");
  MemoryPlatform errors;
  ASSERT_EQ(RunQhelp({"build", "-f", "-o", "out.HLX", "s.txt"}, probe, errors), 0);
  ASSERT_EQ(probe_memory.FileBytes("out.HLX"), compiled);
  int runs = 0, failed = 0;
  for (FakeOp op : {FakeOp::kOpen, FakeOp::kCreate, FakeOp::kRead, FakeOp::kWrite, FakeOp::kSeek,
                    FakeOp::kClose, FakeOp::kRename}) {
    const int calls = probe.Calls(op);
    for (int n = 1; n <= calls; ++n) {
      // With false only the n-th call fails; with true the calls of that kind after it fail as
      // well, so a retry or a later step meets the fault too.
      for (bool after : {false, true}) {
        MemoryPlatform memory;
        FaultPlatform faults(memory);
        memory.SetFile("s.txt", source);
        memory.SetFile("out.HLX", "old");
        // 28 is ENOSPC on Linux, whose text is the "No space left on device" looked for below.
        faults.AddFault({op, n, after, 28, -1, ""});
        MemoryPlatform messages;
        const int code = RunQhelp({"build", "-f", "-o", "out.HLX", "s.txt"}, faults, messages);
        ++runs;
        const std::string what = "call " + std::to_string(n) + " of kind " +
                                 std::to_string(static_cast<int>(op));
        // Checked before the exit code is looked at, so a temporary file may not stay behind after
        // a success or a failure, a failed rename included.
        EXPECT_EQ(memory.FileNames(), (std::vector<std::string>{"out.HLX", "s.txt"})) << what;
        // A run may end well in spite of the fault, but then the output has to be the complete new
        // file. A success that left the old or a partial one fails here.
        if (code == 0) {
          EXPECT_EQ(memory.FileBytes("out.HLX"), compiled) << what;
          continue;
        }
        ++failed;
        EXPECT_EQ(code, 2) << what;
        EXPECT_EQ(memory.FileBytes("out.HLX"), "old") << what;
        EXPECT_EQ(messages.console().rfind("qhelp build: ", 0), 0u) << what;
        EXPECT_NE(messages.console().find("No space left on device"), std::string::npos)
            << what << ": " << messages.console();
      }
    }
  }
  // Since a run that succeeds is accepted above, this makes sure that most faults really do stop
  // build and that the checks on failure have been used.
  EXPECT_GT(failed, runs / 2);
}

// A source that changes between the look at it and the compile, so that
// the chapters the look counted are not the compile's: the output is still
// the compile's file, whole, and nothing else is left.
TEST_F(EditCommandsTest, BuildOfASourceThatChangesAfterTheLookWritesTheCompilesFile) {
  // The move back to the start after the look first writes `change` at
  // `at` in the source.
  class Changing : public ForwardingPlatform {
   public:
    Changing(MemoryPlatform& beneath, uint32_t at, std::string change)
        : ForwardingPlatform(beneath), memory_(beneath), at_(at), change_(std::move(change)) {}
    int Seek(Handle handle, int32_t offset, int origin, uint32_t* position) override {
      // The first move of s.txt back to its start marks the end of the look. The handle's name is
      // checked so that seeks in the output do not set off the change, and changed_ lets it happen
      // only once.
      if (!changed_ && memory_.HandleName(handle) == "s.txt" && offset == 0 && origin == kSeekStart) {
        changed_ = true;
        Handle writer = -1;
        uint32_t where = 0;
        size_t written = 0;
        // The change goes straight to the platform beneath and through a handle of its own, so it
        // neither comes back into this Seek nor moves the position of build's reader. The seek
        // asked for is passed on only afterwards, and the compile then reads the changed source
        // from its start.
        EXPECT_EQ(memory_.Open("s.txt", kAccessWrite, &writer), 0);
        EXPECT_EQ(memory_.Seek(writer, static_cast<int32_t>(at_), kSeekStart, &where), 0);
        EXPECT_EQ(memory_.Write(writer, change_.data(), change_.size(), &written), 0);
        memory_.Close(writer);
      }
      return ForwardingPlatform::Seek(handle, offset, origin, position);
    }
    // Public so that the test can assert it: if build did not move back to the start, the source
    // would stay unchanged and the test would prove nothing.
    bool changed_ = false;

   private:
    MemoryPlatform& memory_;
    uint32_t at_;
    std::string change_;
  };
  const std::string source = Repeat("\fChapter title\r\n" + Repeat("a line of text\r\n", 300), 5);
  // The source has 5 chapters. Writing past its end adds a sixth; an "x" over the first form feed
  // turns that chapter line into text and leaves 4; a "c" over the "C" of the first title changes
  // the bytes but keeps 5.
  const struct {
    const char* what;
    uint32_t at;
    std::string change;
  } cases[] = {
      {"a chapter more", static_cast<uint32_t>(source.size()), "\fAdded chapter\r\nline\r\n"},
      {"a chapter less", 0, "x"},
      {"the same chapters", 1, "c"},
  };
  for (const auto& c : cases) {
    std::string changed = source;
    // Does to the string what the write does to the file: bytes are overwritten in place, and at
    // the very end, where there are none to replace, the change is appended.
    changed.replace(c.at, c.change.size(), c.change);
    const auto [code, compiled] = Qbuild(changed);
    ASSERT_EQ(code, 0);
    MemoryPlatform memory;
    memory.SetFile("s.txt", source);
    memory.SetFile("out.HLX", "old");
    Changing changing(memory, c.at, c.change);
    MemoryPlatform messages;
    EXPECT_EQ(RunQhelp({"build", "-f", "-o", "out.HLX", "s.txt"}, changing, messages), 0)
        << c.what << ": " << messages.console();
    EXPECT_TRUE(changing.changed_) << c.what;
    EXPECT_TRUE(memory.FileBytes("out.HLX") == compiled) << c.what;
    EXPECT_EQ(memory.FileNames(), (std::vector<std::string>{"out.HLX", "s.txt"})) << c.what;
  }
}

TEST_F(EditCommandsTest, SourceOfTextIsWhatQunbuildWrites) {
  std::vector<std::string> compiled_files;
  for (const Named& source : GeneratedSources()) {
    // Sources past a limit of the format have no compiled file and drop out here; the hostile
    // files added next bring in the damaged ones.
    const auto [code, compiled] = Qbuild(source.bytes);
    if (code == 0) compiled_files.push_back(compiled);
  }
  for (const HostileFile& hostile : HostileFiles()) compiled_files.push_back(hostile.bytes);
  int damaged = 0;
  for (const std::string& compiled : compiled_files) {
    const auto [qunbuild_code, text] = Qunbuild(compiled);
    memory_ = MemoryPlatform();
    memory_.SetFile("c.HLX", compiled);
    const Outcome utf8 = Qhelp({"text", "c.HLX"});
    ASSERT_TRUE(utf8.code == 0 || utf8.code == 1) << utf8.err;
    // The assertion above has limited the code to 0 or 1, so adding it counts the damaged files.
    damaged += utf8.code;
    memory_.SetStandardInput(utf8.out, InputKind::kPipe);
    const Outcome source = Qhelp({"source", "-"});
    // Even the text of a damaged file has to convert back without an error, so text may write only
    // characters that source can turn into code page 437 again.
    ASSERT_EQ(source.code, 0) << source.err;
    if (qunbuild_code == 0) {
      EXPECT_EQ(source.out, text);
    } else {
      // qunbuild stops at a record it cannot read, losing what it still
      // held: what it wrote is where text's lines begin.
      EXPECT_EQ(source.out.compare(0, text.size(), text), 0);
    }
  }
  EXPECT_GT(damaged, 100);
}

TEST_F(EditCommandsTest, TextNotesEachDamageAndWritesWhatQunbuildWrites) {
  const std::string compiled = HostileSampleCompiled();
  // The low two bytes of the header's Offset, lowest first: where the first line record lies. The
  // casts keep a byte of 0x80 or more from being extended as a negative number. Only 16 bits are
  // read, so the sample's first record must lie below 65536.
  const uint32_t first = static_cast<uint8_t>(compiled[21]) | static_cast<uint8_t>(compiled[22]) << 8;
  struct Case {
    const char* what;
    std::string file;
    int code;
    std::string err;  // a line of it
    bool written;
  };
  std::string table = compiled;
  // Only the low four bits of the record's second byte change, to 12; the high four are kept so
  // that the message is about the table number and nothing else.
  table[first + 1] = static_cast<char>((table[first + 1] & 0xF0) | 0x0C);
  std::string unfinished = compiled;
  // Four bytes of FF are -1 as a signed 32-bit number, the Offset that the expected message
  // quotes.
  unfinished.replace(21, 4, "\xFF\xFF\xFF\xFF");
  // Damage in or after the line records gives exit code 1 and still writes the text that can be
  // read. When no record can be found, the code is the same but no file is made, which is what the
  // last field tells apart.
  const Case cases[] = {
      {"sound", compiled, 0, "", true},
      {"a table number", table, 1, "c.HLX: byte " + std::to_string(first) +
                                       ": line record 1: table number", true},
      {"cut off", compiled.substr(0, compiled.size() - 1), 1,
       "is cut off by the end of the file, 1 byte short; qunbuild stops there", true},
      {"shorter than a header", compiled.substr(0, 20), 1,
       "c.HLX: not a compiled help file: 20 bytes, shorter than its header entry (27 bytes); "
       "nothing written", false},
      {"unfinished", unfinished, 1,
       "c.HLX: header Offset -1 is negative (an unfinished file holds -1): no line record can "
       "be found; nothing written", false},
  };
  for (const Case& c : cases) {
    memory_ = MemoryPlatform();
    memory_.SetFile("c.HLX", c.file);
    const Outcome run = Qhelp({"text", "-o", "c.txt", "c.HLX"});
    EXPECT_EQ(run.code, c.code) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << c.what << ": " << run.err;
    EXPECT_EQ(memory_.HasFile("c.txt"), c.written) << c.what;
    // The input alone, or the input and c.txt: a temporary file would make one more.
    EXPECT_EQ(Files().size(), c.written ? 2u : 1u) << c.what;
  }
}

TEST_F(EditCommandsTest, SourceWritesNothingWhenTheTextDoesNotConvert) {
  memory_.SetFile("bad.txt", "fine\nan \xE2\x80\x94 dash\n\xFF\n");
  memory_.SetFile("old.txt", "old");
  // Standard output, a new file and an old one in turn. The fine first line must not get out
  // before the errors further on are found, and -f must not cost the old file its contents when
  // there is nothing to replace it with.
  for (const std::string out : {"-", "new.txt", "old.txt"}) {
    const Outcome run = Qhelp({"source", "-f", "-o", out, "bad.txt"});
    EXPECT_EQ(run.code, 1) << out;
    EXPECT_EQ(run.out, "") << out;
    EXPECT_EQ(run.err,
              "bad.txt:2:4: U+2014 \"\xE2\x80\x94\" EM DASH has no code page 437 form (--translit "
              "writes \"-\")\n"
              "bad.txt:3:1: invalid UTF-8 (0xFF)\n"
              "qhelp source: bad.txt: 2 errors in the text; --translit converts 1 character of "
              "them; nothing written\n") << out;
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"bad.txt", "old.txt"}));
  EXPECT_EQ(memory_.FileBytes("old.txt"), "old");

  memory_.SetFile("good.txt", "a \xE2\x80\x94 b\n");
  Outcome run = Qhelp({"source", "--translit", "-o", "old.txt", "good.txt"});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err, "qhelp source: old.txt: exists; --force replaces it\n");
  // -f does not allow the input to be its own output, even though this text would convert; the
  // bytes are checked to be the original ones.
  run = Qhelp({"source", "--translit", "-o", "good.txt", "-f", "good.txt"});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(memory_.FileBytes("good.txt"), "a \xE2\x80\x94 b\n");
  run = Qhelp({"source", "--translit", "good.txt"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "a - b\r\n");
  EXPECT_EQ(run.err, "qhelp source: good.txt: 1 character transliterated\n");
  // With --replace alone the dash is replaced as well, although a transliteration exists for it,
  // so the count is 2. Only --translit would turn it into "-".
  memory_.SetFile("odd.txt", "\xF0\x9F\x98\x80 a \xE2\x80\x94 b\n");
  run = Qhelp({"source", "--replace", "*", "odd.txt"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "* a * b\r\n");
  EXPECT_EQ(run.err, "qhelp source: odd.txt: 2 characters replaced by *, the first on line 1, "
                     "column 1: U+1F600 \"\xF0\x9F\x98\x80\"\n");
}

// text and source under every failing call of the platform: the output is
// whole or not there, and an old file stays as it was.
TEST_F(EditCommandsTest, TextAndSourceLoseNothingAtAnyFailingCall) {
  // Larger than one block of reads and writes.
  const std::string compiled =
      Qbuild(HostileSampleSource() + "\fMore\r\n" + Repeat("a line \xBA of text\r\n", 40000)).second;
  const std::string text = Qunbuild(compiled).second;
  struct Command {
    std::vector<std::string> args;
    std::string input_name, input;
  };
  MemoryPlatform ref;
  ref.SetFile("c.HLX", compiled);
  MemoryPlatform ignored;
  ASSERT_EQ(RunQhelp({"text", "-o", "c.txt", "c.HLX"}, ref, ignored), 0) << ignored.console();
  // This serves twice: as the result expected of text and as the input given to source, whose own
  // expected result is what qunbuild writes for the same compiled file.
  const std::string utf8 = ref.FileBytes("c.txt");
  const Command commands[] = {
      {{"text", "-f", "-o", "out", "in"}, "in", compiled},
      {{"source", "-f", "-o", "out", "in"}, "in", utf8},
  };
  int runs = 0, failed = 0;
  for (const Command& c : commands) {
    MemoryPlatform probe_memory;
    FaultPlatform probe(probe_memory);
    probe_memory.SetFile(c.input_name, c.input);
    probe_memory.SetFile("out", "old");
    MemoryPlatform errors;
    ASSERT_EQ(RunQhelp(c.args, probe, errors), 0) << errors.console();
    const std::string expected = probe_memory.FileBytes("out");
    // The run without faults is itself checked against the references, so the trials below are not
    // measured against a wrong result.
    EXPECT_EQ(expected, c.args[0] == "text" ? utf8 : text);
    for (FakeOp op : {FakeOp::kOpen, FakeOp::kCreate, FakeOp::kRead, FakeOp::kWrite,
                      FakeOp::kSeek, FakeOp::kClose, FakeOp::kRename}) {
      for (int n = 1; n <= probe.Calls(op); ++n) {
        MemoryPlatform memory;
        FaultPlatform faults(memory);
        memory.SetFile(c.input_name, c.input);
        memory.SetFile("out", "old");
        // Odd calls fail once and even ones from there on, so each call is tried in one of the two
        // ways, which halves the runs. 5 is EIO on Linux, the "Input/output error" looked for
        // below.
        faults.AddFault({op, n, n % 2 == 0, 5, -1, ""});
        MemoryPlatform messages;
        const int code = RunQhelp(c.args, faults, messages);
        ++runs;
        failed += code != 0;
        const std::string what = c.args[0] + ": call " + std::to_string(n) + " of kind " +
                                 std::to_string(static_cast<int>(op));
        EXPECT_EQ(memory.FileNames(), (std::vector<std::string>{"in", "out"})) << what;
        const std::string out = memory.FileBytes("out");
        if (code == 0) {
          EXPECT_EQ(out, expected) << what;
        } else {
          // A failing platform gives 2; the 1 that text returns for a damaged file would be wrong
          // here, as the input is sound.
          EXPECT_EQ(code, 2) << what << ": " << messages.console();
          EXPECT_EQ(out, "old") << what;
          EXPECT_NE(messages.console().find("Input/output error"), std::string::npos)
              << what << ": " << messages.console();
        }
      }
    }
  }
  // Shows that the counting runs did find calls to fail; with none, the loops would be empty and
  // the test would pass without a trial.
  EXPECT_GT(runs, 20);
  EXPECT_GT(failed, runs / 2);
}

}  // namespace
}  // namespace qh
