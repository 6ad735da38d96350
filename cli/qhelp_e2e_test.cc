// End-to-end: the real qhelp on files that the real qbuild wrote, and the
// install of the three programs and their pages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e_support.h"

namespace qh::test {
namespace {

// Runs the built programs as child processes in a test folder and compares exit codes, standard
// output and standard error with literal text. The first fixture compiles the sample help source
// before every test and keeps the compiled bytes, so tests can derive positions from them, damage
// copies and see what qhelp says. Across these tests exit code 1 from qhelp means that it found
// problems or damage, reported on standard output, and 2 means that the run itself failed,
// explained on standard error. The last test needs no sample: it installs the build under a prefix
// and tries the programs and manual pages there.
const std::string kSample = kExamplesDir + "/tools.txt";

// Takes a string rather than a char because a box-drawing character is three bytes in UTF-8, which
// std::string(n, c) cannot repeat. Zero or a negative n gives an empty string.
std::string Repeat(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

// Reads four bytes, lowest first: A2 00 00 00 gives 162. The caller must make sure that at + 4
// does not pass the end, since operator[] does not check.
uint32_t Get32(const std::string& f, size_t at) {
  uint32_t v = 0;
  // The inner cast to uint8_t matters where char is signed: the byte A2 would otherwise widen to
  // FFFFFFA2, and the OR would fill all higher bytes with ones.
  for (int i = 0; i < 4; ++i)
    v |= static_cast<uint32_t>(static_cast<uint8_t>(f[at + i])) << (8 * i);
  return v;
}

// Overwrites four bytes in place in the order Get32 reads them, so the string keeps its length:
// 163 is stored as A3 00 00 00.
void Put32(std::string& f, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
}

// Gives each test its own freshly compiled tools.HLX. Tests may overwrite files in the folder, but
// they change only copies of compiled_, because expected positions are computed from it.
class QhelpEndToEnd : public E2eTest {
 protected:
  void SetUp() override {
    Put("tools.txt", ReadFile(kSample).value_or(""));
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test works on a file
    // that was not compiled.
    ASSERT_EQ(Qbuild({"tools.txt"}).exit_code, 0);
    compiled_ = Get("tools.HLX");
    // The header entry takes 27 bytes. Having more than that makes the read of bytes 21 to 24
    // valid and shows that something follows the header.
    ASSERT_GT(compiled_.size(), 27u);
  }

  // Positions of the line records of the compiled sample.
  std::vector<size_t> Records() const {
    // Walks from the header's Offset to the end. The first byte of a record counts the bytes after
    // it, so a record at 162 with length byte 9 is followed by one at 172, and an empty one takes
    // a single byte. This relies on an undamaged file, as nothing here checks that a record ends
    // inside it.
    std::vector<size_t> starts;
    for (size_t at = Get32(compiled_, 21); at < compiled_.size();
         at += 1 + static_cast<uint8_t>(compiled_[at]))
      starts.push_back(at);
    return starts;
  }

  // The bytes of tools.HLX as qbuild wrote them, set once in SetUp.
  std::string compiled_;
};

// The figures are tied to the sample: adding a line or a chapter to tools.txt changes the counts
// here, and some of the byte positions and numbers in the damage test too.
TEST_F(QhelpEndToEnd, SampleIsListedVerifiedAndChecked) {
  RunResult list = Qhelp({"list", "tools.HLX"});
  EXPECT_EQ(list.exit_code, 0);
  EXPECT_EQ(list.err, "");
  EXPECT_NE(list.out.find("size          " + std::to_string(compiled_.size()) + " bytes\n"),
            std::string::npos);
  EXPECT_NE(list.out.find("format tag    present\n"), std::string::npos);
  // The two positions agree: 6 entries of 27 bytes fill bytes 0 to 161, so the line records start
  // at 162.
  EXPECT_NE(list.out.find("index         6 entries of 27 bytes: the header and 5 chapters\n"),
            std::string::npos);
  EXPECT_NE(list.out.find("line records  from byte 162 "), std::string::npos);
  EXPECT_NE(list.out.find("lines before the first chapter: 6\n"), std::string::npos);
  // Each name, and its title beside it.
  for (const char* name : {"  Overview  The help tools\n", "  qbuild    Compiling a help source\n",
                           "  qunbuild  Decompiling\n", "  Format    The compiled help file\n",
                           "  Limits\n"})
    EXPECT_NE(list.out.find(name), std::string::npos) << name;

  RunResult verify = Qhelp({"verify", "tools.HLX"});
  EXPECT_EQ(verify.exit_code, 0);
  // The 65 records include the 6 lines before the first chapter, not just the lines of the 5
  // chapters.
  EXPECT_EQ(verify.out, "tools.HLX: sound: 5 chapters, 65 line records\n");
  EXPECT_EQ(verify.err, "");

  // check reads the source, not the compiled file. It mentions replacing tools.HLX because SetUp
  // has already written one in the same folder.
  RunResult check = Qhelp({"check", "tools.txt"});
  EXPECT_EQ(check.exit_code, 0);
  EXPECT_EQ(check.out,
            "tools.txt: qbuild writes tools.HLX through the scratch file tools.HLC; it "
            "replaces the existing tools.HLX\n"
            "tools.txt: no problems found\n");
  EXPECT_EQ(check.err, "");
}

// Compares a whole chapter byte for byte, so widths, line ends and the final empty line all count.
// The frame adds up in characters, not bytes: \" qbuild SOURCE\" has 14, and 44 spaces bring it to
// the 58 of the ruled lines.
TEST_F(QhelpEndToEnd, ShowGivesBoxDrawingAsUtf8) {
  const std::string ruled = "═";
  const std::string single = "─";
  const std::string expected =
      "qbuild Compiling a help source\n"  // a heading: no form feed
      "╔" + Repeat(ruled, 58) + "╗\n"
      "║ qbuild SOURCE" + std::string(44, ' ') + "║\n"
      "╚" + Repeat(ruled, 58) + "╝\n"
      "\n"
      "qbuild reads SOURCE and writes SOURCE's name with .HLX beside it. While\n"
      "it works it shows \"Chapter n\" for every chapter, and at the end one\n"
      "line with the sizes of both files and the percentage saved.\n"
      "\n"
      "┌" + Repeat(single, 20) + "┬" + Repeat(single, 36) + "┐\n"
      "│ Limit              │ Value                              │\n"
      "├" + Repeat(single, 20) + "┼" + Repeat(single, 36) + "┤\n"
      "│ line length        │ 254 characters                     │\n"
      "│ chapter name       │ 20 characters                      │\n"
      "│ lines in a chapter │ 65535                              │\n"
      "│ chapters           │ 2426                               │\n"
      "└" + Repeat(single, 20) + "┴" + Repeat(single, 36) + "┘\n"
      "\n";
  RunResult show = Qhelp({"show", "tools.HLX", "qbuild"});
  EXPECT_EQ(show.exit_code, 0);
  EXPECT_EQ(show.err, "");
  EXPECT_EQ(show.out, expected);

  // --raw gives the chapter's bytes as they stand in the source.
  const std::string source = ReadFile(kSample).value_or("");
  // The search includes the form feed and the space after the name, so that a mention of qbuild in
  // the text cannot match. The chapter runs up to the form feed of the next one, which is not part
  // of it.
  const size_t from = source.find("\fqbuild ");
  const size_t to = source.find("\fqunbuild ");
  // \"#2\" selects the chapter by its number; it is the same chapter that was asked for by name
  // above.
  RunResult raw = Qhelp({"show", "--raw", "tools.HLX", "#2"});
  EXPECT_EQ(raw.exit_code, 0);
  EXPECT_EQ(raw.out, source.substr(from, to - from));
}

// One source collects the problems, with its line numbers in the margin, and the report must match
// in full and in line order. The same source is then compiled, to hold the predictions against
// what qbuild really writes.
TEST_F(QhelpEndToEnd, CheckReportsEachProblemOfASource) {
  const std::string source =
      "Front matter\r\n"                                      // 1
      "\fAveryveryverylongchaptername1 Title\r\n"             // 2
      + std::string(300, 'x') + "\r\n"                        // 3
      + std::string(254, 'y') + "\r\n"                        // 4
      "\fAveryveryverylongchaptername2\r\n"                   // 5
      "\f\r\n"                                                // 6
      "Tab\tand a form feed\f inside\r\n"                     // 7
      "joined\n"                                              // 8
      "lines\r\n"                                             // 9
      "\fDup\r\n"                                             // 10
      "\fDup again\r\n";                                      // 11
  Put("problems.txt", source);
  RunResult check = Qhelp({"check", "problems.txt"});
  EXPECT_EQ(check.exit_code, 1);
  EXPECT_EQ(check.err, "");
  EXPECT_EQ(check.out,
            "problems.txt: qbuild writes problems.HLX through the scratch file problems.HLC\n"
            "problems.txt:2: chapter name \"Averyveryverylongchaptername1\" has 29 characters: "
            "qbuild keeps the first 20, \"Averyveryverylongcha\"\n"
            "problems.txt:3: line of 300 characters, more than 254: qbuild splits it into 2 lines\n"
            "problems.txt:4: line of exactly 254 characters: qbuild adds an empty line after it\n"
            "problems.txt:5: chapter name \"Averyveryverylongchaptername2\" has 29 characters: "
            "qbuild keeps the first 20, \"Averyveryverylongcha\"\n"
            "problems.txt:5: chapter name \"Averyveryverylongcha\" is also the name of the "
            "chapter at line 2\n"
            "problems.txt:6: empty chapter name: the chapter can only be found by its number\n"
            "problems.txt:7: form feed that is not the first character of its line: no chapter "
            "starts here\n"
            "problems.txt:8: bare line feed (no carriage return before it): qbuild keeps it as a "
            "character and joins this line and the next; the file mixes 1 bare line feed with "
            "CR line ends: give every line CR LF with: sed -i 's/\\r*$/\\r/' problems.txt\n"
            "problems.txt:11: chapter name \"Dup\" is also the name of the chapter at line 10\n"
            "problems.txt: tried in memory: as UTF-8 text it compiles with: qhelp build --utf8 "
            "problems.txt; for qbuild, qhelp source problems.txt -o problems.cp437.txt writes it "
            "as a help source\n");

  // What qbuild makes of it is what check foretold: the two long names
  // cut to the same 20 characters, the empty name, 5 lines in the first
  // chapter (its chapter line, 2 for the split one, the 254 and the empty
  // line after it).
  ASSERT_EQ(Qbuild({"problems.txt"}).exit_code, 0);
  RunResult list = Qhelp({"list", "problems.HLX"});
  // The second column is the position in the file and the third the offset among the line records.
  // Five chapters and the header give 6 * 27 = 162 bytes of index, so offset 10 lies at byte 172.
  EXPECT_NE(list.out.find("    1         172          10      5  Averyveryverylongcha  Title\n"),
            std::string::npos) << list.out;
  // The same sum holds here: 162 + 57 = 219.
  EXPECT_NE(list.out.find("    2         219          57      1  Averyveryverylongcha\n"),
            std::string::npos);
  // A chapter without a name is listed with the text of the line below its chapter line; the tab
  // in it comes out as a space.
  EXPECT_NE(list.out.find("3  (no name) Tab and a form feed inside\n"), std::string::npos);
  RunResult show = Qhelp({"show", "problems.HLX", "#1"});
  // Of the 300 characters, 254 stay on the first line and 300 - 254 = 46 go to the second. The two
  // line feeds at the end show the empty line that follows a line of exactly 254.
  EXPECT_NE(show.out.find("\n" + std::string(46, 'x') + "\n" + std::string(254, 'y') + "\n\n"),
            std::string::npos);

  std::string limits;
  for (int i = 1; i <= 2427; ++i) limits += "\fC" + std::to_string(i) + "\r\n";
  Put("limits.txt", limits);
  check = Qhelp({"check", "limits.txt"});
  EXPECT_EQ(check.exit_code, 1);
  EXPECT_EQ(check.out,
            "limits.txt: qbuild writes limits.HLX through the scratch file limits.HLC\n"
            "limits.txt:2427: qbuild stops: too many chapters (at most 2426)\n");
  // qbuild agrees.
  EXPECT_EQ(Qbuild({"limits.txt"}).exit_code, 1);
}

// Runs the very command that check prints, so the advice is tested by its effect and not just by
// its wording.
TEST_F(QhelpEndToEnd, CheckGivesTheCommandThatConvertsLfLineEnds) {
  std::string lf = ReadFile(kSample).value_or("");
  // Erases only the CR of each pair and keeps the LF. The loop ends because every pass removes one
  // CR.
  for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  Put("lf.txt", lf);
  RunResult check = Qhelp({"check", "lf.txt"});
  EXPECT_EQ(check.exit_code, 1);
  // The C++ literal doubles the backslashes; the shell receives \r. The pattern takes any run of
  // CRs at the line end, even an empty one, and puts exactly one there, which is why a second run
  // changes nothing.
  const std::string command = "sed -i 's/\\r*$/\\r/' lf.txt";
  // 65 is the number of lines in the sample, the same as its line records.
  ASSERT_NE(check.out.find("lf.txt:1: the file has LF line ends (65 bare line feeds)"),
            std::string::npos) << check.out;
  ASSERT_NE(check.out.find("convert it for qbuild with: " + command + "\n"), std::string::npos);
  // The command it gives does convert the file, and a second run changes
  // nothing.
  const std::string sample = ReadFile(kSample).value_or("");
  for (int run = 1; run <= 2; ++run) {
    ASSERT_EQ(Run("/bin/sh", {"-c", command}).exit_code, 0);
    EXPECT_EQ(Get("lf.txt"), sample) << "run " << run;
  }
  EXPECT_EQ(Qhelp({"check", "lf.txt"}).exit_code, 0);

  // A file whose last lines have lost their CRs gets the same command at
  // its first bare line feed, and it mends the file without doubling the
  // CRs of the others.
  const size_t half = sample.find("\r\n", sample.size() * 9 / 10) + 2;
  std::string mixed = sample.substr(0, half), rest = sample.substr(half);
  for (size_t at; (at = rest.find("\r\n")) != std::string::npos;) rest.erase(at, 1);
  Put("mixed.txt", mixed + rest);
  check = Qhelp({"check", "mixed.txt"});
  EXPECT_EQ(check.exit_code, 1);
  const std::string mend = "sed -i 's/\\r*$/\\r/' mixed.txt";
  // The advice is worded differently from that for a file with LF line ends throughout, but the
  // command is the same.
  ASSERT_NE(check.out.find("give every line CR LF with: " + mend + "\n"), std::string::npos)
      << check.out;
  for (int run = 1; run <= 2; ++run) {
    ASSERT_EQ(Run("/bin/sh", {"-c", mend}).exit_code, 0);
    EXPECT_EQ(Get("mixed.txt"), sample) << "run " << run;
  }
}

// Each case changes one thing in a copy of the sound file and names the report line it must cause.
// Other lines may appear as well, because one damage can upset several checks.
TEST_F(QhelpEndToEnd, VerifyReportsEachDamageOfACompiledFile) {
  const std::vector<size_t> records = Records();
  const uint32_t first = Get32(compiled_, 21);
  // Entries are 27 bytes long and the header is entry 0, so chapter n starts at 27 * n. Within an
  // entry, Offset is at 21 and LineCount at 25: for chapter 2 these are bytes 54 + 21 = 75 and 54
  // + 25 = 79.
  const size_t chapter1 = 27, chapter2 = 54;
  // A chapter's Offset counts from the first line record, not from the start of the file, so the
  // search below adds first to it.
  const uint32_t offset2 = Get32(compiled_, chapter2 + 21);
  // The record that chapter 2 starts with, and the one after it.
  size_t record_of_2 = 0;
  while (records[record_of_2] != first + offset2) ++record_of_2;
  // The second record of chapter 2. Damage here leaves the start of chapter 2 in place, so its
  // entry still fits and the effect shows in the record itself or at chapter 3.
  const size_t inside = records[record_of_2 + 1];

  struct Case {
    const char* what;
    std::string file;
    std::string expected;  // one line of the report
  };
  std::vector<Case> cases;
  // Applies the change to a fresh copy, so that damages do not add up from case to case.
  auto damaged = [&](const char* what, auto change, std::string expected) {
    std::string f = compiled_;
    change(f);
    cases.push_back({what, f, expected});
  };
  damaged("cut to 20 bytes", [](std::string& f) { f.resize(20); },
          "byte 0: the file is 20 bytes long, shorter than its header entry (27 bytes)");
  damaged("no format tag", [](std::string& f) { f[3] ^= 0x20; }, "byte 0: no format tag");
  // All bits set read as -1, since the report treats Offset as a signed number.
  damaged("unfinished", [](std::string& f) { Put32(f, 21, 0xFFFFFFFF); },
          "byte 21: header Offset -1 is negative");
  // One more than the correct 162 = 6 * 27, which makes it indivisible by 27.
  damaged("header Offset", [](std::string& f) { Put32(f, 21, 163); },
          "byte 21: header Offset 163 is not 27 times the number of entries");
  // Flipping the lowest bit turns 4 into 5. The header's LineCount must repeat that of the last
  // chapter.
  damaged("header LineCount", [](std::string& f) { f[25] ^= 0x01; },
          "byte 25: header LineCount 5 is not the last chapter's (4)");
  damaged("chapter Offset between records",
          [&](std::string& f) { Put32(f, chapter2 + 21, offset2 + 1); },
          "byte 75: chapter 2 \"qbuild\": Offset " + std::to_string(offset2 + 1) +
              " does not land on the start of a line record");
  // Chapter 1 gets the Offset of chapter 2. Equal values already count as not increasing, and the
  // report names the later of the two entries.
  damaged("chapter Offsets that do not increase",
          [&](std::string& f) { Put32(f, chapter1 + 21, offset2); },
          "byte 75: chapter 2 \"qbuild\": Offset " + std::to_string(offset2) +
              " does not increase (chapter 1 has " + std::to_string(offset2) + ")");
  damaged("chapter Offset outside", [&](std::string& f) { Put32(f, chapter2 + 21, 100000); },
          "byte 75: chapter 2 \"qbuild\": Offset 100000 lies outside the line records");
  // Flipping the bit worth 4 turns 18 into 22. The true count comes from the records between two
  // chapter starts.
  damaged("line count", [&](std::string& f) { f[chapter2 + 25] ^= 0x04; },
          "byte 79: chapter 2 \"qbuild\": LineCount 22, but 18 line records lie between it "
          "and the next chapter");
  // Removing one byte removes a whole record, because the sample ends with an empty line, stored
  // as a lone length byte of 0. The field is at 5 * 27 + 25 = 160.
  damaged("last record removed", [](std::string& f) { f.pop_back(); },
          "byte 160: chapter 5 \"Limits\": LineCount 4, but 3 line records lie between it "
          "and the end of the file");
  const size_t second_last = records[records.size() - 2];
  const int second_last_length = static_cast<uint8_t>(compiled_[second_last]);
  // Keeps the length byte and two bytes after it, so the record lacks its length minus 2. Records
  // are numbered from 1 in the report: the last but one of 65 is 64.
  damaged("record cut", [&](std::string& f) { f.resize(second_last + 3); },
          "byte " + std::to_string(second_last) + ": line record 64 (" +
              std::to_string(second_last_length) + " bytes) is cut off by the end of the "
              "file, " + std::to_string(second_last_length - 2) + " bytes short");
  // Changes the byte after the length byte, which leaves the record boundaries intact. The index
  // record_of_2 + 1 becomes number record_of_2 + 2, as the report counts from 1.
  damaged("table number", [&](std::string& f) { f[inside + 1] |= 0x0C; },
          "byte " + std::to_string(inside) + ": line record " +
              std::to_string(record_of_2 + 2) + ": table number");
  // A length byte one off: the records behind it no longer line up with
  // the next chapter.
  damaged("flipped length byte", [&](std::string& f) { f[inside] ^= 0x01; },
          "byte 102: chapter 3 \"qunbuild\": Offset " +
              std::to_string(Get32(compiled_, 81 + 21)) +
              " does not land on the start of a line record");
  // Damage is a result and not a failure of the run: exit code 1, the report on standard output
  // and nothing on standard error.
  for (const Case& c : cases) {
    Put("bad.HLX", c.file);
    RunResult verify = Qhelp({"verify", "bad.HLX"});
    EXPECT_EQ(verify.exit_code, 1) << c.what;
    EXPECT_EQ(verify.err, "") << c.what;
    EXPECT_NE(verify.out.find("bad.HLX: " + c.expected), std::string::npos)
        << c.what << ":\n" << verify.out;
    EXPECT_NE(verify.out.find("bad.HLX: damaged: "), std::string::npos) << c.what;
  }
}

TEST_F(QhelpEndToEnd, VerifyPassesOnEveryFileQbuildWrites) {
  // Edge cases of the compiler: an empty source, no chapters, empty and equal names, split lines
  // and lines of exactly 254, a lone CR, only bare LFs, bytes C4 and 00, a last line without a
  // line end, and the full 2426 chapters. The 600 bytes need three lines: 254 + 254 + 92.
  const std::vector<std::string> sources = {
      "",
      "no chapter lines\r\nat all\r\n",
      "\f\r\n\f\r\n\fSame\r\n\fSame\r\n",
      std::string(300, 'x') + "\r\n" + std::string(254, 'y') + "\r\nbare\rCR\r\n",
      "bare\nLF\nlines\n\fX\n",
      std::string(600, '\xC4') + "\r\n" + std::string(254, '\0') + "\r\nend\x1A",
      Repeat("\fC\r\nline \xBA\xB3 text\r\n", 2426),
  };
  for (size_t i = 0; i < sources.size(); ++i) {
    const std::string name = "s" + std::to_string(i) + ".txt";
    Put(name, sources[i]);
    ASSERT_EQ(Qbuild({name}).exit_code, 0) << name;
    RunResult verify = Qhelp({"verify", "s" + std::to_string(i) + ".HLX"});
    EXPECT_EQ(verify.exit_code, 0) << name << ":\n" << verify.out;
  }
}

// The sources of the test data and the compiled help files written out by
// hand beside them.
TEST_F(QhelpEndToEnd, TestDataIsSound) {
  // QH_SOURCE_DIR comes from the build, so the test does not depend on the folder it is started
  // in.
  const std::filesystem::path data = std::filesystem::path(QH_SOURCE_DIR) / "testdata";
  ASSERT_TRUE(std::filesystem::exists(data)) << "no testdata/";
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(data)) {
    const std::string name = entry.path().filename().string();
    std::string compiled;
    if (entry.path().extension() == ".txt") {
      Put(name, ReadFile(entry.path().string()).value_or(""));
      ASSERT_EQ(Qbuild({name}).exit_code, 0) << name;
      compiled = Get(entry.path().stem().string() + ".HLX");
    } else if (name.size() > 8 && name.substr(name.size() - 8) == ".HLX.hex") {
      // The suffix is compared as text because extension() would give only \".hex\". The size test
      // above also asks for at least one character before the suffix.
      compiled = HexListing(ReadFile(entry.path().string()).value_or(""));
    } else {
      continue;
    }
    // Counts only files that reach verify, so a folder holding nothing but other files fails below
    // instead of passing with no check made.
    ++seen;
    Put("data.HLX", compiled);
    RunResult verify = Qhelp({"verify", "data.HLX"});
    EXPECT_EQ(verify.exit_code, 0) << name << ":\n" << verify.out;
  }
  EXPECT_GT(seen, 0);
}

// html -o - --single puts the page on standard output; its Markdown, read
// by a CommonMark renderer (cmark), links each chapter it names by name,
// title and number, and holds the text, chapter line without its form
// feed, in a code block. A full standard output fails the run.
TEST_F(QhelpEndToEnd, TheSinglePageOnStandardOutputAsCommonMarkReadsIt) {
  Put("bash.txt", "\fSHELL GRAMMAR\r\nsee HISTORY\r\n\fHISTORY\r\nkept by the SHELL\r\n"
                  "\fSHELL BUILTIN COMMANDS\r\nin the SHELL; see HISTORY\r\n");
  ASSERT_EQ(Qbuild({"bash.txt"}).exit_code, 0);
  // \"-o -\" selects standard output, and the test ends by making sure that no file named \"-\"
  // was created.
  const RunResult html = Qhelp({"html", "bash.HLX", "-o", "-", "--single"});
  EXPECT_EQ(html.exit_code, 0) << html.err;
  EXPECT_EQ(html.out.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_EQ(html.err, "");
  const RunResult markdown = Qhelp({"html", "bash.HLX", "-o", "-", "--single", "--markdown"});
  EXPECT_EQ(markdown.exit_code, 0) << markdown.err;
  RunOptions fed;
  fed.stdin_bytes = markdown.out;
  // env finds cmark through PATH. Rendering the Markdown tests what a reader gets, including
  // whether the code block and the links survive parsing.
  const RunResult rendered = Run("/usr/bin/env", {"cmark"}, fed);
  ASSERT_EQ(rendered.exit_code, 0) << "cmark (Debian's cmark) is needed: " << rendered.err;
  // A name ends at the first space, so chapters 1 and 3 are both called SHELL. The text of chapter
  // 2 mentions SHELL, and the paragraph with a single link shows that it leads to the first of
  // them.
  for (const char* part :
       {"<code class=\"language-text\">SHELL BUILTIN COMMANDS\nin the SHELL; see HISTORY\n",
        "<p>Named in the text: <a href=\"#chapter-2\">HISTORY (#2)</a></p>",
        "<p>Named in the text: <a href=\"#chapter-1\">SHELL GRAMMAR (#1)</a></p>",
        "<h2>3 SHELL BUILTIN COMMANDS</h2>"})
    EXPECT_NE(rendered.out.find(part), std::string::npos) << part << "\n" << rendered.out;
  RunOptions full;
  full.out = Stdout::kDevFull;
  const RunResult failed = Qhelp({"html", "bash.HLX", "-o", "-", "--single"}, full);
  EXPECT_EQ(failed.exit_code, 2);
  EXPECT_NE(failed.err.find("qhelp: cannot write the results: "), std::string::npos) << failed.err;
  EXPECT_FALSE(Exists("-"));
}

// Help and version that were asked for are results, on standard output with exit code 0. A missing
// command or an unreadable file gives 2 and a message on standard error.
TEST_F(QhelpEndToEnd, UsageErrorsAndMessagesGoToStandardError) {
  RunResult none = Qhelp({});
  EXPECT_EQ(none.exit_code, 2);
  EXPECT_EQ(none.out, "");
  EXPECT_NE(none.err.find("qhelp: no command given\n"), std::string::npos);
  RunResult help = Qhelp({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: qhelp", 0), 0u);
  RunResult version = Qhelp({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out.rfind("qhelp ", 0), 0u);
  RunResult missing = Qhelp({"verify", "missing.HLX"});
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "qhelp: missing.HLX: cannot read: No such file or directory\n");
  RunResult directory = Qhelp({"list", "."});
  EXPECT_EQ(directory.exit_code, 2);
  EXPECT_NE(directory.err.find("qhelp: .: cannot open: "), std::string::npos);
}

// A result that cannot be written fails the run; a reader that stops early
// does not.
TEST_F(QhelpEndToEnd, ResultsThatCannotBeWrittenFailTheRun) {
  RunOptions full_output;
  full_output.out = Stdout::kDevFull;
  // The first element spells out its type so that the compiler can deduce the type of the whole
  // list; the others may then be plain braces.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"list", "tools.HLX"}, {"--help"}, {"verify", "tools.HLX"}}) {
    // These outputs are short and may still be held back when the command returns. main flushes
    // the results before it asks for their error, so the failed write is noticed.
    RunResult full = Qhelp(args, full_output);
    EXPECT_EQ(full.exit_code, 2) << args[0];
    EXPECT_NE(full.err.find("qhelp: cannot write the results: No space left on device\n"),
              std::string::npos) << args[0] << ": " << full.err;
  }
  // Far more than a pipe holds, to a reader that takes one byte.
  Put("big.txt", "\fBig\r\n" + Repeat("a line of the big chapter\r\n", 30000));
  ASSERT_EQ(Qbuild({"big.txt"}).exit_code, 0);
  // This needs bash: the status of a pipeline is that of its last command, here head, and
  // PIPESTATUS[0] gives that of qhelp. The chapter is about 780,000 bytes, so qhelp is still
  // writing when head leaves.
  RunResult piped = Run(
      "/bin/bash", {"-c", "'" + kQhelp + "' show big.HLX Big | head -c 1 >/dev/null; "
                          "exit ${PIPESTATUS[0]}"});
  EXPECT_EQ(piped.exit_code, 0);
  EXPECT_EQ(piped.err, "");
}

// A read that fails after some bytes came (the shim gives it for real)
// makes qhelp say it cannot read the file, never "sound" or "no problems
// found" on what came before it.
TEST_F(QhelpEndToEnd, ReadThatFailsAfterSomeBytesCameIsReported) {
  struct Case {
    std::vector<std::string> args;
    std::string file;
    // Which read of the file fails, counted from 1.
    int nth;
  };
  const Case cases[] = {
      {{"verify", "tools.HLX"}, "tools.HLX", 1},
      {{"verify", "tools.HLX"}, "tools.HLX", 3},
      {{"list", "tools.HLX"}, "tools.HLX", 1},
      {{"show", "tools.HLX", "Limits"}, "tools.HLX", 3},
      {{"check", "tools.txt"}, "tools.txt", 1},
      // check reads in blocks of 256 KiB: its second read lies inside a
      // source of several.
      {{"check", "big.txt"}, "big.txt", 2},
  };
  // 600 KiB take three blocks of 256 KiB, so the second read has good data before it and more of
  // the file after it.
  std::string big;
  while (big.size() < 600 * 1024) big += "a line of a source without problems\r\n";
  Put("big.txt", big);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + std::to_string(c.nth));
    RunResult run = Qhelp(c.args, WithPartialRead(c.file, c.nth, 100));
    EXPECT_EQ(run.exit_code, 2) << Describe(run);
    // Nothing may come out before the failure, since a partial result could be taken for a
    // complete one.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "qhelp: " + c.file + ": cannot read: Input/output error\n");
  }
}

// Also false for an empty path, which is what the search for man gives when it finds nothing.
bool Executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// Derives from E2eTest directly, so the sample is not compiled for the install test.
class QhelpInstall : public E2eTest {};

TEST_F(QhelpInstall, PutsProgramsAndManPagesUnderThePrefix) {
  const std::string prefix = Path("prefix");
  // cmake --install copies what has already been built and does not build it, so the programs must
  // exist in QH_BUILD_DIR. The prefix keeps the copies inside the test's folder.
  RunResult install = Run(QH_CMAKE, {"--install", QH_BUILD_DIR, "--prefix", prefix});
  ASSERT_EQ(install.exit_code, 0) << install.out << install.err;
  for (const char* program : {"qbuild", "qunbuild", "qhelp"})
    EXPECT_TRUE(Executable(prefix + "/bin/" + program)) << program;
  EXPECT_EQ(Run(prefix + "/bin/qhelp", {"--version"}).exit_code, 0);
  // The installed qbuild still greets as it always did.
  RunResult qbuild = Run(prefix + "/bin/qbuild", {});
  // Without arguments qbuild prints its greeting and still exits with 1, so the exit code alone
  // would not show that the right program ran.
  EXPECT_EQ(qbuild.exit_code, 1);
  EXPECT_EQ(qbuild.out.rfind("Hypertext Compiler/Indexer 2.0\r\n", 0), 0u);

  // command is built into the shell, hence the call through /bin/sh. It prints the path with a
  // line feed, which the next line cuts off.
  RunResult where = Run("/bin/sh", {"-c", "command -v man"});
  const std::string man_path = where.out.substr(0, where.out.find('\n'));
  const bool have_man = where.exit_code == 0 && Executable(man_path);
  for (const char* page : {"qbuild", "qunbuild", "qhelp"}) {
    const std::string path = prefix + "/share/man/man1/" + page + ".1";
    // A page that is missing and one that is empty fail alike. This is checked before man is
    // needed, so it holds on a machine without man too.
    EXPECT_FALSE(ReadFile(path).value_or("").empty()) << path;
    if (!have_man) continue;
    // -l reads the given file instead of searching the manual path, which could find an older
    // installed page. --warnings sends formatting complaints to standard error, so it must stay
    // empty.
    RunResult man = Run(man_path, {"--warnings", "-l", path});
    EXPECT_EQ(man.exit_code, 0) << page << ": " << man.err;
    EXPECT_EQ(man.err, "") << page;
    EXPECT_NE(man.out.find("NAME"), std::string::npos) << page;
    EXPECT_NE(man.out.find(page), std::string::npos) << page;
  }
  // A missing man fails the test at the end, after the checks that can do without it have run.
  EXPECT_TRUE(have_man) << "man is not installed (scripts/install_test_tools.sh installs man-db)";
}

}  // namespace
}  // namespace qh::test
