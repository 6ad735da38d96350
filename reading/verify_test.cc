/*
 * Tests the verifier on compiled files held in memory. Sound files must give no problems; then
 * single fields, records or lengths are damaged and the reported positions and messages compared
 * with what is expected. The helpers patch bytes in place, relying on 27-byte index entries
 * followed by records that each begin with a length byte. Seeded random sources and random bit
 * flips cover what the listed cases do not.
 */
#include "qhelp/verify.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "tests/compiled_help.h"

namespace qh {
namespace {

// Entries: header at 0, "One" at 27, "Two" at 54; records from 81: "pre",
// "\fOne first", "line a", "\fTwo", "line b", "line c".
const char kSource[] = "pre\r\n\fOne first\r\nline a\r\n\fTwo\r\nline b\r\nline c\r\n";

// Positions of the line records of a sound file.
std::vector<size_t> RecordStarts(const std::string& file, size_t first) {
  std::vector<size_t> starts;
  // The cast matters: as a signed char, a length over 127 would be negative and the walk would
  // step backwards.
  for (size_t at = first; at < file.size(); at += 1 + static_cast<uint8_t>(file[at]))
    starts.push_back(at);
  return starts;
}

// Overwrites four bytes, lowest first, as the file stores an Offset: 82 becomes 52 00 00 00 in
// hex. The file's size does not change. Going through uint32_t makes negative values shift as
// plain bits.
void Put32(std::string& file, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i)
    file[at + i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
}

// The same for a two-byte LineCount: 150 becomes 96 00 in hex.
void Put16(std::string& file, size_t at, int value) {
  file[at] = static_cast<char>(value);
  file[at + 1] = static_cast<char>(value >> 8);
}

// The last record replaced by another: no Offset changes.
void ReplaceLastRecord(std::string& file, const std::string& record) {
  // 81 is the end of the three index entries of kSource, so this works only for files compiled
  // from it. The record must fit a one-byte length.
  file.resize(RecordStarts(file, 81).back());
  file += static_cast<char>(record.size());
  file += record;
}

// Expects code 0 for damaged files as well, since damage is reported in the result and not as a
// failure.
VerifyResult Verify(const std::string& bytes) {
  MemoryPlatform memory;
  memory.SetFile("f.HLX", bytes);
  VerifyResult result;
  EXPECT_EQ(VerifyHelpFile(memory, "f.HLX", &result), 0);
  return result;
}

TEST(VerifyTest, FileThatQbuildWroteIsSound) {
  const VerifyResult result = Verify(CompiledHelp(kSource));
  // The message after << is evaluated only if the expectation fails, so problems[0] is not touched
  // while the list is empty.
  EXPECT_TRUE(result.problems.empty()) << result.problems[0].message;
  EXPECT_EQ(result.chapters, 2u);
  EXPECT_EQ(result.records, 6u);
  // An empty source and one without chapter lines take the path where the header LineCount is
  // compared with all the records.
  EXPECT_TRUE(Verify(CompiledHelp("")).problems.empty());
  EXPECT_TRUE(Verify(CompiledHelp("no chapters\r\nat all\r\n")).problems.empty());
}

// No false alarm: whatever source qbuild compiles, its file is sound.
TEST(VerifyTest, EveryFileQbuildWritesIsSound) {
  // A fixed seed, so that a failing source comes back on the next run.
  std::mt19937 random(6);
  // Line ends whole and in halves, form feeds, and runs on both sides of 255, the most a length
  // byte can count. The NUL is built by length, as a plain literal would end before it.
  const std::string pieces[] = {"\r\n", "\r", "\n", "\f", " ", "\x1A", std::string(1, '\0'),
                                "word", "\xC4\xC4\xC4\xC4", std::string(130, 'e'),
                                std::string(300, '\xBA')};
  for (int i = 0; i < 200; ++i) {
    std::string source;
    const int n = static_cast<int>(random() % 400);
    for (int k = 0; k < n; ++k) {
      // About one piece in four is a single random byte, which reaches values the list leaves out.
      if (random() % 4 == 0)
        source += static_cast<char>(random());
      else
        source += pieces[random() % std::size(pieces)];
    }
    const VerifyResult result = Verify(CompiledHelp(source));
    EXPECT_TRUE(result.problems.empty()) << "source " << i << ": " << result.problems[0].message;
  }
}

// says need only be a part of the message, so wording around it can change freely.
struct Expected {
  uint64_t position;
  const char* says;
};

// damage alters a fresh copy of the sound file. problems must list every problem that results, in
// order of position.
struct Case {
  const char* what;
  std::function<void(std::string&)> damage;
  std::vector<Expected> problems;
};

TEST(VerifyTest, ReportsEachProblemWhereItShows) {
  const std::string good = CompiledHelp(kSource);
  const std::vector<size_t> records = RecordStarts(good, 81);
  // The cases use records[1] to records[3] by index, so a wrong count must stop the test here.
  ASSERT_EQ(records.size(), 6u);
  const size_t last = records.back();
  // Replacement records are read low nibble first. 2C hex begins with 12, a table number out of
  // range. 21 F0 0F FF is table 1, one character, then two repeats of 127, which makes 255
  // characters. F1 08 is table 1, the character 15, 8 (an x) and a fill nibble: two bytes for one
  // character.
  const Case cases[] = {
      {"shorter than a header", [](std::string& f) { f.resize(26); },
       {{0, "26 bytes long, shorter than its header entry"}}},
      {"no format tag", [](std::string& f) { f[1] = 'X'; }, {{0, "no format tag"}}},
      // What qbuild leaves when it stops before the header: the entry that
      // counts the lines before the first chapter, Offset -1.
      {"unfinished", [](std::string& f) { f[0] = 0; Put32(f, 21, -1); },
       {{0, "no format tag \"!QUELM FORMAT 2.0!\": an unfinished file (qbuild stopped before it "
            "wrote the header"},
        {21, "negative"}}},
      // A text: its first byte is no title length.
      {"not a compiled help file", [](std::string& f) { f = "GNU GENERAL PUBLIC LICENSE\n" + f; },
       {{0, "not a compiled help file: its first bytes are no index entry (a title length of 71, "
            "at most 20)"}}},
      {"header Offset not a multiple of 27", [](std::string& f) { Put32(f, 21, 82); },
       {{21, "header Offset 82 is not 27 times the number of entries"}}},
      {"unfinished header Offset", [](std::string& f) { Put32(f, 21, -1); },
       {{21, "negative"}}},
      {"header Offset past the end", [](std::string& f) { Put32(f, 21, 27 * 100); },
       {{21, "past the end of the file"}}},
      {"header Offset beyond any index", [](std::string& f) { Put32(f, 21, 27 * 2428); },
       {{21, "larger than any index"}}},
      {"header LineCount", [](std::string& f) { Put16(f, 25, 7); },
       {{25, "header LineCount 7 is not the last chapter's (3)"}}},
      {"title length over 20", [](std::string& f) { f[27] = 25; },
       {{27, "title length 25 (at most 20)"}}},
      {"chapter Offset between records",
       [&](std::string& f) { Put32(f, 27 + 21, static_cast<int32_t>(records[1] - 81 + 1)); },
       {{27 + 21, "does not land on the start of a line record"}}},
      {"chapter Offset outside the records", [](std::string& f) { Put32(f, 54 + 21, 5000); },
       {{54 + 21, "Offset 5000 lies outside the line records"}}},
      {"negative chapter Offset", [](std::string& f) { Put32(f, 27 + 21, -3); },
       {{27 + 21, "lies outside"}}},
      {"chapter Offsets that do not increase",
       [&](std::string& f) {
         // Swaps the two Offsets. Both still land on record starts, so the order is the only
         // problem, and line counts are not compared once a chapter is found unsound.
         Put32(f, 27 + 21, static_cast<int32_t>(records[3] - 81));
         Put32(f, 54 + 21, static_cast<int32_t>(records[1] - 81));
       },
       {{54 + 21, "does not increase (chapter 1 has"}}},
      {"line counts that do not add up", [](std::string& f) { Put16(f, 27 + 25, 3); },
       {{27 + 25, "LineCount 3, but 2 line records lie between it and the next chapter"}}},
      {"last line count", [](std::string& f) { Put16(f, 54 + 25, 2); Put16(f, 25, 2); },
       {{54 + 25, "LineCount 2, but 3 line records lie between it and the end"}}},
      {"record cut off", [](std::string& f) { f.pop_back(); },
       {{54 + 25, "LineCount 3, but 2"}, {last, "cut off by the end of the file, 1 byte short"}}},
      {"table number 12", [](std::string& f) { ReplaceLastRecord(f, "\x2C"); },
       {{last, "line record 6: table number 12"}}},
      {"code cut off", [](std::string& f) { ReplaceLastRecord(f, "\x21\x30"); },
       {{last, "line record 6: a code cut off"}}},
      {"too many characters",
       [](std::string& f) { ReplaceLastRecord(f, "\x21\xF0\x0F\xFF"); },
       {{last, "255 characters, more than a line holds"}}},
      {"packed longer than raw", [](std::string& f) { ReplaceLastRecord(f, "\xF1\x08"); },
       {{last, "packed form of 2 bytes for 1 character,"}}},
      // Table 1 becomes the raw form. (Not every flip shows: one that turns
      // a literal into another literal gives a line the packer codes the
      // same way.)
      {"flipped bit in a record", [&](std::string& f) { f[records[2] + 1] ^= 0x01; },
       {{records[2], "line record 3: not the record the packer writes"}}},
  };
  for (const Case& c : cases) {
    std::string file = good;
    c.damage(file);
    const VerifyResult result = Verify(file);
    // An assertion, because the loop below indexes both lists. An exact count also catches extra
    // problems that follow from the first.
    ASSERT_EQ(result.problems.size(), c.problems.size()) << c.what << ": "
        << (result.problems.empty() ? "none" : result.problems[0].message);
    // The verifier sorts by position, so the lists can be compared item by item. In the cut record
    // case the LineCount at 79 comes before the record, though the cut is found first.
    for (size_t i = 0; i < c.problems.size(); ++i) {
      EXPECT_EQ(result.problems[i].position, c.problems[i].position) << c.what;
      EXPECT_NE(result.problems[i].message.find(c.problems[i].says), std::string::npos)
          << c.what << ": " << result.problems[i].message;
    }
  }
}

// Every cut of a sound file is damage that verify finds: a cut inside a
// record leaves it short, a cut between records leaves line counts that do
// not add up, a cut inside the index leaves an Offset past the end.
TEST(VerifyTest, EveryCutOfASoundFileIsFound) {
  const std::string good = CompiledHelp(kSource);
  // Starts with the empty file and stops one byte short of the whole, which is sound.
  for (size_t n = 0; n < good.size(); ++n) {
    const VerifyResult result = Verify(good.substr(0, n));
    EXPECT_FALSE(result.problems.empty()) << "cut at " << n;
  }
}

// Random damage: every problem points into the file.
TEST(VerifyTest, RandomDamageIsReportedInsideTheFile) {
  const std::string good = CompiledHelp(kSource);
  std::mt19937 random(27);
  for (int i = 0; i < 2000; ++i) {
    std::string file = good;
    // One to three flips, which may hit the same bit twice and undo each other. The test therefore
    // does not demand a problem, only that any reported position is valid.
    const int flips = 1 + static_cast<int>(random() % 3);
    for (int k = 0; k < flips; ++k)
      file[random() % file.size()] ^= static_cast<char>(1 << (random() % 8));
    // Every fourth file is also cut, perhaps to nothing. Position 0 is then outside the file,
    // which is why the check allows it.
    if (i % 4 == 0) file.resize(random() % file.size());
    const VerifyResult result = Verify(file);
    for (const FileProblem& p : result.problems)
      EXPECT_TRUE(p.position < file.size() || p.position == 0) << i << ": " << p.message;
  }
}

TEST(VerifyTest, FileWithoutChaptersCountsAllRecords) {
  std::string file = CompiledHelp("a\r\nb\r\nc\r\n");
  // The header counts 3 lines here; 2 makes it disagree with the records while all else stays
  // sound.
  Put16(file, 25, 2);
  const VerifyResult result = Verify(file);
  ASSERT_EQ(result.problems.size(), 1u);
  EXPECT_EQ(result.problems[0].message, "header LineCount 2, but the file holds 3 line records");
}

TEST(VerifyTest, ListsTheFirstHundredDamagedRecords) {
  std::string file = CompiledHelp("x\r\n");
  // Keeps only the header entry, so that the records added next begin where its Offset points.
  file.resize(27);
  // Each is a length byte of 1 and one byte whose low nibble is 12.
  for (int i = 0; i < 150; ++i) file += std::string("\x01\x2C", 2);  // table 12
  // Matches the number of records, or a LineCount problem would join the list and spoil the count
  // below.
  Put16(file, 25, 150);
  const VerifyResult result = Verify(file);
  EXPECT_EQ(result.problems.size(), kMaxRecordProblems);
  // 150 damaged records less the 100 listed.
  EXPECT_EQ(result.more_record_problems, 50u);
  EXPECT_EQ(result.records, 150u);
}

TEST(VerifyTest, ReadFailureIsReturned) {
  MemoryPlatform memory;
  memory.SetFile("f.HLX", CompiledHelp(kSource));
  FaultPlatform faults(memory);
  // The 5 given to the fault must come back unchanged as the result of the verifier.
  faults.AddFault({FakeOp::kRead, 1, true, 5, -1, ""});
  VerifyResult result;
  EXPECT_EQ(VerifyHelpFile(faults, "f.HLX", &result), 5);
  EXPECT_EQ(VerifyHelpFile(memory, "missing.HLX", &result), 2);  // ENOENT
}

}  // namespace
}  // namespace qh
