
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "qhelp/help_file.h"
#include "reading/help_file_impl.h"
#include "tests/compiled_help.h"

namespace qh {
namespace {

// Records from 81: "pre", "\fOne first", "line a", "\fTwo", "line b", "line c".
const char kSource[] = "pre\r\n\fOne first\r\nline a\r\n\fTwo\r\nline b\r\nline c\r\n";

// Where the last line record of a sound file starts.
size_t LastRecord(const std::string& bytes) {
  size_t last = 81;
  while (last + 1 + static_cast<uint8_t>(bytes[last]) < bytes.size())
    last += 1 + static_cast<uint8_t>(bytes[last]);
  return last;
}

struct Opened {
  MemoryPlatform memory;
  std::unique_ptr<HelpFile> file;
  OpenError error;

  explicit Opened(const std::string& bytes) {
    memory.SetFile("f.HLX", bytes);
    file = OpenHelpFile(memory, "f.HLX", &error);
  }
};

std::vector<std::string> Section(HelpFile& file, size_t section, size_t first = 0,
                                 SectionEnd* end = nullptr) {
  std::vector<std::string> lines;
  EXPECT_EQ(file.ReadSection(section, first, [&](const Line& line) {
    lines.push_back(line.sound() ? line.bytes : "!" + line.bytes);
    return true;
  }, end), 0);
  return lines;
}

using Lines = std::vector<std::string>;

TEST(HelpFileTest, ReadsTheIndexAndEachSection) {
  Opened f(CompiledHelp(kSource));
  ASSERT_NE(f.file, nullptr) << f.error.message;
  HelpFile& file = *f.file;
  EXPECT_TRUE(file.tagged());
  EXPECT_EQ(file.records_at(), 81);
  ASSERT_EQ(file.chapters().size(), 2u);
  const Chapter& two = file.chapters()[1];
  EXPECT_EQ(two.name, "Two");
  EXPECT_EQ(two.number, 2u);
  EXPECT_EQ(two.line_count, 3);
  EXPECT_TRUE(two.inside);
  EXPECT_EQ(two.position, 81u + two.offset);
  EXPECT_EQ(Section(file, 0), Lines({"pre"}));
  EXPECT_EQ(Section(file, 1), Lines({"\fOne first", "line a"}));
  EXPECT_EQ(Section(file, 2), Lines({"\fTwo", "line b", "line c"}));
  EXPECT_EQ(Section(file, 2, 1), Lines({"line b", "line c"}));
  size_t count = 0;
  EXPECT_EQ(file.SectionLines(0, &count), 0);
  EXPECT_EQ(count, 1u);
}

TEST(HelpFileTest, ReadAllLabelsEachLineWithItsSection) {
  Opened f(CompiledHelp(kSource));
  ASSERT_NE(f.file, nullptr);
  std::vector<std::pair<size_t, size_t>> places;
  EXPECT_EQ(f.file->ReadAll([&](const Line& line) {
    places.push_back({line.section, line.number});
    return true;
  }), 0);
  EXPECT_EQ(places, (std::vector<std::pair<size_t, size_t>>{
                        {0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {2, 2}}));
}

TEST(HelpFileTest, FileWithoutChaptersIsOneSection) {
  Opened f(CompiledHelp("a\r\nb\r\n"));
  ASSERT_NE(f.file, nullptr);
  SectionEnd end;
  EXPECT_EQ(Section(*f.file, 0, 0, &end), Lines({"a", "b"}));
  EXPECT_EQ(end, SectionEnd::kWhole);
}

TEST(HelpFileTest, DamageIsReportedPerLine) {
  std::string bytes = CompiledHelp(kSource);
  // The last record, "line c", gets table number 13.
  const size_t last = LastRecord(bytes);
  bytes[last + 1] = static_cast<char>((bytes[last + 1] & 0xF0) | 13);
  Opened f(bytes);
  ASSERT_NE(f.file, nullptr);
  std::vector<Line> lines;
  f.file->ReadSection(2, 0, [&](const Line& line) {
    lines.push_back(line);
    return true;
  });
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[1].sound());
  EXPECT_EQ(lines[2].damage, LineDamage::kTableNumber);
  EXPECT_EQ(lines[2].position, last);
  EXPECT_NE(lines[2].problem.find("table number 13"), std::string::npos);
}

TEST(HelpFileTest, ChapterCutByTheEndOfTheFile) {
  const std::string whole = CompiledHelp(kSource);
  {
    Opened f(whole.substr(0, whole.size() - 2));  // inside "line c"
    ASSERT_NE(f.file, nullptr);
    SectionEnd end;
    EXPECT_EQ(Section(*f.file, 2, 0, &end), Lines({"\fTwo", "line b", "!"}));
    EXPECT_EQ(end, SectionEnd::kCutShort);
  }
  {
    Opened f(whole.substr(0, LastRecord(whole)));  // "line c" missing whole
    ASSERT_NE(f.file, nullptr);
    SectionEnd end;
    EXPECT_EQ(Section(*f.file, 2, 0, &end), Lines({"\fTwo", "line b"}));
    EXPECT_EQ(end, SectionEnd::kCutShort);
  }
}

TEST(HelpFileTest, OpenTellsWhyItCannot) {
  {
    Opened f("short");
    EXPECT_EQ(f.file, nullptr);
    EXPECT_EQ(f.error.kind, OpenError::Kind::kTooShort);
  }
  {
    std::string bytes = CompiledHelp(kSource);
    bytes[21] = static_cast<char>(0xFF);  // Offset 0x...FF: not 27 x entries
    Opened f(bytes);
    EXPECT_EQ(f.file, nullptr);
    EXPECT_EQ(f.error.kind, OpenError::Kind::kBadIndex);
  }
  MemoryPlatform memory;
  OpenError error;
  EXPECT_EQ(OpenHelpFile(memory, "missing.HLX", &error), nullptr);
  EXPECT_EQ(error.kind, OpenError::Kind::kSystem);
  EXPECT_NE(error.code, 0);
}

TEST(HelpFileTest, ReadFailureIsReturned) {
  MemoryPlatform memory;
  memory.SetFile("f.HLX", CompiledHelp(kSource));
  FaultPlatform faults(memory);
  OpenError error;
  auto file = OpenHelpFile(faults, "f.HLX", &error);
  ASSERT_NE(file, nullptr);
  Fault fault;
  fault.op = FakeOp::kRead;
  fault.and_after = true;
  fault.code = 5;
  faults.AddFault(fault);
  EXPECT_EQ(file->ReadSection(2, 0, [](const Line&) { return true; }), 5);
  std::vector<uint64_t> starts;
  EXPECT_EQ(file->LineStarts(2, 1, &starts), 5);
}

// Read from where LineStarts finds them, the lines of every part of every
// section are what ReadSection gives from the same line: in a whole file,
// one cut inside a record and one cut between records.
TEST(HelpFileTest, PartsReadFromTheirStartsAreTheSectionsLines) {
  const std::string whole =
      CompiledHelp("p1\r\np2\r\np3\r\n\fOne\r\na\r\nb\r\nc\r\nd\r\ne\r\nf\r\n\fTwo\r\ng\r\n");
  for (const std::string& bytes :
       {whole, whole.substr(0, whole.size() - 2), whole.substr(0, LastRecord(whole))}) {
    Opened f(bytes);
    ASSERT_NE(f.file, nullptr);
    HelpFile& file = *f.file;
    for (size_t section = 0; section < file.section_count(); ++section) {
      for (size_t every : {1, 2, 3}) {
        std::vector<uint64_t> starts;
        ASSERT_EQ(file.LineStarts(section, every, &starts), 0);
        size_t lines = 0;
        ASSERT_EQ(file.SectionLines(section, &lines), 0);
        EXPECT_GE(starts.size(), bytes == whole ? (lines + every - 1) / every : 1) << section;
        for (size_t k = 0; k < starts.size(); ++k) {
          const std::string where = std::to_string(section) + " " + std::to_string(every) +
                                    " " + std::to_string(k) + " of " + std::to_string(bytes.size());
          auto read = [&](bool at, SectionEnd* end) {
            std::vector<std::string> got;
            const LineVisitor visit = [&got](const Line& line) {
              got.push_back(std::to_string(line.number) + "@" + std::to_string(line.position) +
                            (line.sound() ? " " : " !") + line.bytes);
              return true;
            };
            EXPECT_EQ(at ? file.ReadSectionAt(section, k * every, starts[k], visit, end)
                         : file.ReadSection(section, k * every, visit, end),
                      0);
            return got;
          };
          SectionEnd end_at, end;
          const auto from_start = read(true, &end_at);
          EXPECT_EQ(from_start, read(false, &end)) << where;
          EXPECT_EQ(end_at, end) << where;
        }
      }
    }
  }
}

// Opening reads the index and nothing more; a section's lines are read from
// its first record to its last and not a byte further, in one read when
// they are few.
TEST(HelpFileTest, ReadsOnlyWhatACallNeeds) {
  std::string source = "a line before the chapters\r\n";
  for (int k = 0; k < 100; ++k) {
    source += "\fC" + std::to_string(k) + "\r\n";
    for (int i = 0; i < 50; ++i) source += "line " + std::to_string(i) + std::string(60, 'x') + "\r\n";
  }
  MemoryPlatform memory;
  memory.SetFile("f.HLX", CompiledHelp(source));
  FaultPlatform logged(memory);
  OpenError error;
  auto file = OpenHelpFile(logged, "f.HLX", &error);
  ASSERT_NE(file, nullptr);
  std::vector<std::string> reads;
  for (const std::string& call : logged.log())
    if (call.rfind("read ", 0) == 0) reads.push_back(call);
  EXPECT_EQ(reads, (std::vector<std::string>{"read f.HLX 27 at 0", "read f.HLX 2700 at 27"}));

  const std::vector<Chapter>& chapters = file->chapters();
  const uint64_t size = memory.FileBytes("f.HLX").size();
  const struct {
    size_t section;
    uint64_t begin, end;  // the section's records
    size_t lines;
  } cases[] = {
      {0, static_cast<uint64_t>(file->records_at()), chapters[0].position, 1},
      {1, chapters[0].position, chapters[1].position, 51},
      {50, chapters[49].position, chapters[50].position, 51},
      {100, chapters[99].position, size, 51},
  };
  for (const auto& c : cases) {
    const size_t before = logged.log().size();
    size_t lines = 0;
    EXPECT_EQ(file->ReadSection(c.section, 0, [&](const Line&) { return ++lines, true; }), 0);
    EXPECT_EQ(lines, c.lines) << c.section;
    std::vector<std::string> calls(logged.log().begin() + static_cast<std::ptrdiff_t>(before),
                                   logged.log().end());
    EXPECT_EQ(calls, (std::vector<std::string>{"read f.HLX " + std::to_string(c.end - c.begin) +
                                               " at " + std::to_string(c.begin)}))
        << c.section;
  }
}

// A few lines cost a read of what they can take up: a chapter line, one
// of 256 bytes, however long the chapter.
TEST(HelpFileTest, ReadingAFewLinesReadsLittle) {
  const std::string kProse = "A line of prose, which packs to some forty bytes or more.";
  std::string source;
  for (int k = 0; k < 3; ++k) {
    source += "\fC" + std::to_string(k) + " chapter\r\n";
    for (int i = 0; i < 50; ++i) source += "line " + std::to_string(i) + "\r\n" + kProse + "\r\n";
  }
  MemoryPlatform memory;
  memory.SetFile("f.HLX", CompiledHelp(source));
  FaultPlatform logged(memory);
  OpenError error;
  auto file = OpenHelpFile(logged, "f.HLX", &error);
  ASSERT_NE(file, nullptr);
  const struct {
    size_t section, first, count;
    std::vector<std::string> lines;
    size_t read;
  } cases[] = {
      {1, 0, 1, {"\fC0 chapter"}, 256},
      {3, 0, 1, {"\fC2 chapter"}, 256},
      {2, 5, 2, {"line 2", kProse}, 7 * 256},
      {2, 99, 9, {"line 49", kProse}, 0},  // to the chapter's end
  };
  for (const auto& c : cases) {
    const size_t before = logged.log().size();
    std::vector<std::string> lines;
    EXPECT_EQ(file->ReadSectionLines(c.section, c.first, c.count, [&](const Line& line) {
      lines.push_back(line.bytes);
      return true;
    }), 0);
    EXPECT_EQ(lines, c.lines) << c.section << " " << c.first;
    std::vector<std::string> reads;
    for (size_t i = before; i < logged.log().size(); ++i)
      if (logged.log()[i].rfind("read ", 0) == 0) reads.push_back(logged.log()[i]);
    ASSERT_EQ(reads.size(), 1u) << c.section << " " << c.first;
    if (c.read > 0) {
      // A read by position: "read NAME N at POSITION".
      EXPECT_EQ(reads[0].rfind("read f.HLX " + std::to_string(c.read) + " at ", 0), 0u) << reads[0];
    }
  }
}

// Where the index is wrong about a section's extent, the reading goes on
// past where the next chapter begins, as the records do.
TEST(HelpFileTest, RecordsRunOnPastTheNextChapter) {
  const std::string sound = CompiledHelp(kSource);
  // Entry k begins at 27 k: its Offset at +21, its LineCount at +25.
  std::string longer = sound;
  longer[27 + 25] = 4;  // chapter One: 4 lines, two of them chapter Two's
  std::string later = sound;
  later[27 + 21] = static_cast<char>(later[27 + 21] + 1);  // One begins inside its first record
  Opened f(longer);
  ASSERT_NE(f.file, nullptr);
  EXPECT_EQ(Section(*f.file, 1), Lines({"\fOne first", "line a", "\fTwo", "line b"}));
  Opened g(later);
  ASSERT_NE(g.file, nullptr);
  EXPECT_EQ(Section(*g.file, 0), Lines({"pre", "\fOne first"}));
}

// In a damaged index the chapter that starts first in the file ends the
// lines before it, whatever its number.
TEST(HelpFileTest, LinesBeforeTheEarliestChapter) {
  std::string bytes = CompiledHelp(kSource);
  // Swap the entries of chapters 1 and 2: chapter 2 now starts first.
  std::string one = bytes.substr(27, 27);
  bytes.replace(27, 27, bytes.substr(54, 27));
  bytes.replace(54, 27, one);
  Opened f(bytes);
  ASSERT_NE(f.file, nullptr);
  EXPECT_EQ(f.file->chapters()[0].name, "Two");
  EXPECT_EQ(Section(*f.file, 0), Lines({"pre"}));
}

}  // namespace
}  // namespace qh
