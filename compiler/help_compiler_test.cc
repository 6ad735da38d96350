/*
 * Feeds source text held in memory through SourceLineReader and CompileSource and checks what the
 * compiler hands to its output. Compile does the wiring, and RecordingOutput logs the output calls
 * as text, so that a test can compare the whole sequence or make one numbered call fail. The rules
 * for chapter names are checked on ChapterName and IsChapterLine directly, without a run.
 */
#include "compiler/help_compiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qh {
namespace {

// Bytes handed out all at once.
class WholeSource : public SourceBytes {
 public:
  explicit WholeSource(std::string bytes) : bytes_(std::move(bytes)) {}
  int Next(const uint8_t** data, size_t* size) override {
    *data = reinterpret_cast<const uint8_t*>(bytes_.data());
    *size = given_ ? 0 : bytes_.size();
    // From the second call on the size is 0, so the text is handed out a single time.
    given_ = true;
    return 0;
  }

 private:
  std::string bytes_;
  bool given_ = false;
};

std::string Hex(const uint8_t* bytes, size_t n) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) s += ' ';
    s += kDigits[bytes[i] >> 4];
    s += kDigits[bytes[i] & 15];
  }
  return s;
}

// Every call, in order, as a line of text; the call numbered fail_at (from
// 1) fails with fail_code.
class RecordingOutput : public CompilerOutput {
 public:
  int WriteEntry(const IndexEntry& e) override {
    return Log("entry \"" + std::string(e.title()) + "\" " + std::to_string(e.Offset) + " " +
               std::to_string(e.LineCount));
  }
  void ChapterStarted(uint32_t number) override {
    // Logged but not counted, so fail_at passes over it: this call returns nothing and cannot
    // fail.
    calls.push_back("chapter " + std::to_string(number));
  }
  int RecordPosition(int32_t* position) override {
    *position = position_;
    return Log("position " + std::to_string(position_));
  }
  int WriteRecord(const uint8_t* record, size_t size) override {
    const int code = Log("record " + Hex(record, size));
    // Moves only on success, and by the whole record with its length byte, since positions count
    // bytes from the first record.
    if (code == 0) position_ += static_cast<int32_t>(size);
    return code;
  }

  std::vector<std::string> calls;
  // 0 makes no call fail, since counted_ is already 1 at the first comparison.
  size_t fail_at = 0;
  int fail_code = 0;

 private:
  int Log(std::string call) {
    calls.push_back(std::move(call));
    ++counted_;
    return counted_ == fail_at ? fail_code : 0;
  }
  size_t counted_ = 0;
  int32_t position_ = 0;
};

// Runs a whole source and returns the closing status. stats and header are filled after the run
// when given; header has its full meaning only if the run succeeded.
CompileStatus Compile(const std::string& source, RecordingOutput& output,
                      CompileStatistics* stats = nullptr, IndexEntry* header = nullptr) {
  WholeSource bytes(source);
  SourceLineReader reader(bytes, kMaxLine);
  HelpCompiler compiler(output);
  const CompileStatus status = CompileSource(reader, compiler);
  if (stats) *stats = compiler.statistics();
  if (header) *header = compiler.HeaderEntry();
  return status;
}

TEST(HelpCompilerTest, HandsOutRecordsAndEntriesInTheOrderOfTheFile) {
  RecordingOutput output;
  CompileStatistics stats;
  IndexEntry header;
  // "e", then chapter "e" with "x", then a chapter line of a form feed alone.
  ASSERT_TRUE(Compile("e\r\n\fe\r\nx\r\n\f\r\n", output, &stats, &header).ok());
  // The records take 2, 3, 3 and 3 bytes, so the chapter lines start at 2 and at 2 + 3 + 3 = 8. An
  // entry comes out only when the next chapter line or the end closes it, which is why entry "e"
  // follows the record of x.
  EXPECT_EQ(output.calls, (std::vector<std::string>{
                              "record 01 21",           // e
                              "entry \"\" -1 1",        // the placeholder
                              "chapter 1",
                              "position 2",
                              "record 02 81 2C",        // FF e
                              "record 02 80 07",        // x, raw form
                              "entry \"e\" 2 2",
                              "chapter 2",
                              "position 8",
                              "record 02 C0 00",        // FF alone, raw form
                              "entry \"\" 8 1",
                          }));
  EXPECT_EQ(header.title(), kFormatTag);
  EXPECT_EQ(header.Offset, 3 * kEntrySize);
  EXPECT_EQ(header.LineCount, 1);
  EXPECT_EQ(stats.lines, 4u);
  EXPECT_EQ(stats.chapters, 2u);
  // Characters plus 2 for each line: 3 + 4 + 3 + 3.
  EXPECT_EQ(stats.source_size, 13);
  EXPECT_EQ(stats.records_size, 11);
  // 11 bytes of records and 3 entries of 27 bytes.
  EXPECT_EQ(stats.compiled_size(), 92);
}

TEST(HelpCompilerTest, ASourceWithoutChapterLinesHasOnlyTheHeader) {
  for (const std::string source : {"", "one\r\ntwo\r\n"}) {
    RecordingOutput output;
    IndexEntry header;
    ASSERT_TRUE(Compile(source, output, nullptr, &header).ok());
    // The placeholder is the only entry here, written by Finish, and the header takes over its
    // count of 0 or 2 lines.
    EXPECT_EQ(output.calls.back(), "entry \"\" -1 " + std::string(source.empty() ? "0" : "2"));
    EXPECT_EQ(header.Offset, kEntrySize);
    EXPECT_EQ(header.LineCount, source.empty() ? 0 : 2);
  }
}

TEST(HelpCompilerTest, ChapterNamesEndAtTheFirstBlankAndKeepTwentyCharacters) {
  struct Case {
    std::string line;
    std::string name;
    size_t length;
  };
  // A tab is not a blank, so it stays in the name. The name of 26 letters is cut to 20 while the
  // length still reports 26.
  const Case cases[] = {
      {"\f", "", 0},
      {"\f title", "", 0},
      {"\fName", "Name", 4},
      {"\fName and title", "Name", 4},
      {"\fTab\tinside rest", "Tab\tinside", 10},
      {"\fAbcdefghijklmnopqrstuvwxyz rest", "Abcdefghijklmnopqrst", 26},
      {"\f\xC4\xC4 box", "\xC4\xC4", 2},
  };
  for (const Case& c : cases) {
    // Starts at a value no case expects, so that a length left unset shows up.
    size_t length = 99;
    EXPECT_EQ(ChapterName(c.line, &length), c.name) << c.line;
    EXPECT_EQ(length, c.length) << c.line;
  }
  const uint8_t form_feed_later[] = {'a', 12};
  EXPECT_FALSE(IsChapterLine(form_feed_later, 2));
  EXPECT_FALSE(IsChapterLine(form_feed_later, 0));
  EXPECT_TRUE(IsChapterLine(form_feed_later + 1, 1));
}

std::string Repeat(const std::string& text, unsigned n) {
  std::string out;
  out.reserve(text.size() * n);
  for (unsigned i = 0; i < n; ++i) out += text;
  return out;
}

TEST(HelpCompilerTest, LimitsStopTheRunAtTheLineThatPassesThem) {
  struct Case {
    const char* what;
    std::string source;
    CompileStop stop;
    uint64_t line;
    uint64_t editor_line;
  };
  const Case cases[] = {
      {"2427 chapter lines", Repeat("\f\r\n", kMaxChapters + 1), CompileStop::kTooManyChapters,
       kMaxChapters + 1, kMaxChapters + 1},
      {"65536 lines in a chapter", "front\r\n\fLong\r\n" + Repeat("\r\n", kMaxChapterLines),
       CompileStop::kTooManyChapterLines, kMaxChapterLines + 2, kMaxChapterLines + 2},
      {"65536 lines without chapter lines, bare LFs among them",
       "a\nb\r\n" + Repeat("\r\n", kMaxChapterLines + 5), CompileStop::kTooManyLines,
       kMaxChapterLines + 1, kMaxChapterLines + 2},
  };
  for (const Case& c : cases) {
    RecordingOutput output;
    const CompileStatus status = Compile(c.source, output);
    EXPECT_EQ(status.stop, c.stop) << c.what;
    EXPECT_EQ(status.line, c.line) << c.what;
    EXPECT_EQ(status.editor_line, c.editor_line) << c.what;
  }
  // Lines before the first chapter line are not limited: the header
  // replaces the entry that counts them, whose count is capped.
  RecordingOutput output;
  ASSERT_TRUE(Compile(Repeat("\r\n", kMaxChapterLines + 10) + "\fEnd\r\n", output).ok());
  // The records of the 65545 lines before the chapter line fill indexes 0 to 65544, so the
  // placeholder's entry comes at this one.
  EXPECT_EQ(output.calls[kMaxChapterLines + 10], "entry \"\" -1 65535");
}

TEST(HelpCompilerTest, AFailingOutputStopsTheRunAtOnce) {
  struct Case {
    size_t fail_at;  // the call that fails, counted over entries, positions, records
    CompileStop stop;
    uint64_t line;
  };
  // Calls: record 1, entry, position, record 2, record 3, entry (end).
  const Case cases[] = {
      {1, CompileStop::kRecordWriteFailed, 1}, {2, CompileStop::kEntryWriteFailed, 2},
      {3, CompileStop::kPositionFailed, 2},    {4, CompileStop::kRecordWriteFailed, 2},
      {5, CompileStop::kRecordWriteFailed, 3}, {6, CompileStop::kEntryWriteFailed, 3},
  };
  for (const Case& c : cases) {
    RecordingOutput output;
    output.fail_at = c.fail_at;
    output.fail_code = 28;
    const CompileStatus status = Compile("a\r\n\fB\r\nc\r\n", output);
    EXPECT_EQ(status.stop, c.stop) << c.fail_at;
    EXPECT_EQ(status.code, 28) << c.fail_at;
    EXPECT_EQ(status.line, c.line) << c.fail_at;
    // Nothing is asked of the output after the failing call (the chapter's
    // start is told once its entry is out).
    EXPECT_EQ(output.calls.size(), c.fail_at + (c.fail_at >= 3 ? 1 : 0)) << c.fail_at;
  }
}

}  // namespace
}  // namespace qh
