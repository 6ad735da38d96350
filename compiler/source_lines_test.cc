#include "compiler/source_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "bufio/buffile.h"
#include "compiler/line_packer.h"
#include "platform/fake_platform.h"

namespace qh {
namespace {

// A source handed out in stretches of the given sizes (the last size
// repeats), failing with fail_code when stretch number fail_at is asked for.
class StretchSource : public SourceBytes {
 public:
  StretchSource(std::string bytes, std::vector<size_t> sizes)
      : bytes_(std::move(bytes)), sizes_(std::move(sizes)) {}
  int Next(const uint8_t** data, size_t* size) override {
    ++asked_;
    if (asked_ == fail_at) return fail_code;
    const size_t want = sizes_[std::min(asked_ - 1, sizes_.size() - 1)];
    const size_t n = std::min(want, bytes_.size() - at_);
    // What a BufFile reads: nothing more once a fill came short.
    if (!came_short_) ++reads_;
    came_short_ = came_short_ || n < want;
    // A copy of its own for each stretch, so that a reader that kept a
    // pointer into an earlier one reads freed memory under ASan.
    held_.assign(bytes_, at_, n);
    *data = reinterpret_cast<const uint8_t*>(held_.data());
    *size = n;
    at_ += n;
    return 0;
  }
  size_t asked() const { return asked_; }
  // The asks before, and including, the first stretch that came short.
  size_t reads() const { return reads_; }
  size_t fail_at = 0;
  int fail_code = 0;

 private:
  std::string bytes_;
  std::vector<size_t> sizes_;
  std::string held_;
  size_t at_ = 0;
  size_t asked_ = 0;
  size_t reads_ = 0;
  bool came_short_ = false;
};

struct Piece {
  std::string chars;
  LineEnd end;
  bool operator==(const Piece&) const = default;
};

std::vector<Piece> ReadAll(SourceBytes& source, size_t max = kMaxLine) {
  SourceLineReader reader(source, max);
  std::vector<Piece> pieces;
  SourceLineView line;
  int code = 0;
  while (reader.Next(&line, &code) == SourceLineReader::Result::kLine)
    pieces.push_back({std::string(reinterpret_cast<const char*>(line.chars), line.length),
                      line.end});
  return pieces;
}

// The lines BufReadLine gives for the same bytes through a BufFile of the
// given size.
std::vector<std::string> BufReadLines(const std::string& bytes, uint16_t size = kBufFileSize) {
  MemoryPlatform memory;
  memory.SetFile("s", bytes);
  BufFile file;
  EXPECT_EQ(BufOpen(memory, "s", kModeRead, file, size), 0);
  std::vector<std::string> lines;
  ShortString line;
  while (BufReadLine(file, line, kMaxLine) == kStatusOk) lines.emplace_back(line.view());
  return lines;
}

std::vector<std::string> Texts(const std::vector<Piece>& pieces) {
  std::vector<std::string> texts;
  for (const Piece& p : pieces) texts.push_back(p.chars);
  return texts;
}

// Sources with every line end, Ctrl-Z and long line next to every place
// where a stretch of 980 bytes (or of a few sizes around it) ends.
std::vector<std::string> BoundarySources() {
  std::vector<std::string> sources = {
      "",
      "\r",
      "\x1A",
      "\x1A\x1A",
      "abc\r\n\x1A",
      "abc\x1A",
      "abc\x1A\r",
      "abc\x1A\r\n",
      "a\rb\r\r\n\r\n",
      "bare\nLF\n",
      std::string(254, 'y') + "\r\n",
      std::string(253, 'y') + "\x1A",
      std::string(254, 'y') + "\x1A",
      std::string(300, 'x'),
      std::string(508, 'x') + "\r\n",
  };
  const char* const tails[] = {"\r", "\n", "\x1A", "\r\n", "\x1A\r", "\r\x1A", "\r\r"};
  for (size_t at = 975; at <= 985; ++at) {
    for (const char* tail : tails) {
      std::string s;
      while (s.size() < at) s += s.size() % 7 == 0 ? "\fChapter\r\n" : "some text\r\n";
      s.resize(at);
      s += tail;
      sources.push_back(s);
      sources.push_back(s + "after\r\n");
    }
    // A line that fills its 254 characters right there.
    std::string full = std::string(at - 256, 'a') + "\r\n" + std::string(254, 'y');
    sources.push_back(full);
    sources.push_back(full + "\r\nafter");
  }
  return sources;
}

TEST(SourceLinesTest, LinesAreBufReadLinesWhateverTheStretches) {
  const std::vector<std::vector<size_t>> stretchings = {
      {1}, {2}, {3}, {253}, {254}, {255}, {979}, {980}, {981}, {1 << 20}, {7, 1, 980, 13}};
  for (const std::string& source : BoundarySources()) {
    const std::vector<std::string> expected = BufReadLines(source);
    for (const std::vector<size_t>& sizes : stretchings) {
      StretchSource stretches(source, sizes);
      EXPECT_EQ(Texts(ReadAll(stretches)), expected)
          << "source of " << source.size() << " bytes in stretches of " << sizes[0];
    }
  }
}

TEST(SourceLinesTest, RandomSourcesInRandomStretches) {
  std::mt19937 random(10);
  const char alphabet[] = {'\r', '\n', '\x1A', 'a', ' ', '\f', '\0', '\xC4'};
  for (int round = 0; round < 300; ++round) {
    std::string source(random() % 3000, 'a');
    for (char& c : source) c = alphabet[random() % sizeof alphabet];
    // Now and then a long line.
    if (round % 5 == 0) source.insert(random() % (source.size() + 1), 600, 'L');
    std::vector<size_t> sizes;
    for (int i = 0; i < 20; ++i) sizes.push_back(1 + random() % 1200);
    StretchSource stretches(source, sizes);
    EXPECT_EQ(Texts(ReadAll(stretches)), BufReadLines(source)) << "round " << round;
  }
}

// A source reads only as far as the lines taken so far need: with
// stretches of one data area, it is asked for a stretch exactly when
// BufReadLine fills its data area.
TEST(SourceLinesTest, ReadsNoFurtherThanBufReadLine) {
  for (const std::string& source : BoundarySources()) {
    MemoryPlatform memory;
    FaultPlatform counted(memory);
    memory.SetFile("s", source);
    BufFile file;
    ASSERT_EQ(BufOpen(counted, "s", kModeRead, file, kBufFileSize), 0);
    StretchSource stretches(source, {kBufFileSize - kBufHeaderSize});
    SourceLineReader reader(stretches, kMaxLine);
    ShortString expected;
    SourceLineView line;
    int code = 0;
    for (;;) {
      const bool buf_line = BufReadLine(file, expected, kMaxLine) == kStatusOk;
      const bool line_read = reader.Next(&line, &code) == SourceLineReader::Result::kLine;
      ASSERT_EQ(line_read, buf_line);
      EXPECT_EQ(stretches.reads(), static_cast<size_t>(counted.Calls(FakeOp::kRead)))
          << "source of " << source.size() << " bytes";
      if (!buf_line) break;
    }
  }
}

TEST(SourceLinesTest, EachLineTellsItsEndAndItsEditorLine) {
  struct Case {
    std::string source;
    std::vector<Piece> pieces;
    std::vector<uint64_t> editor_lines;
  };
  const std::string y254(254, 'y');
  const Case cases[] = {
      // A lone CR ends qbuild's line, not an editor's.
      {"a\r\nb\rc", {{"a", LineEnd::kCrLf}, {"b", LineEnd::kCr}, {"c", LineEnd::kEndOfFile}},
       {1, 2, 2}},
      {"one\ntwo\r\nthree\r\n", {{"one\ntwo", LineEnd::kCrLf}, {"three", LineEnd::kCrLf}},
       {1, 3}},
      {y254 + "\r\nz\r\n",
       {{y254, LineEnd::kFull}, {"", LineEnd::kCrLf}, {"z", LineEnd::kCrLf}}, {1, 1, 2}},
      {y254 + "ab\nc\r\nd", {{y254, LineEnd::kFull}, {"ab\nc", LineEnd::kCrLf},
                             {"d", LineEnd::kEndOfFile}}, {1, 1, 3}},
      {"last\r", {{"last", LineEnd::kEndOfFile}}, {1}},
      {"z\x1A\r", {{"z", LineEnd::kEndOfFile}}, {1}},
  };
  for (const Case& c : cases) {
    StretchSource stretches(c.source, {3});
    SourceLineReader reader(stretches, kMaxLine);
    SourceLineView line;
    int code = 0;
    std::vector<Piece> pieces;
    std::vector<uint64_t> editor_lines;
    while (reader.Next(&line, &code) == SourceLineReader::Result::kLine) {
      pieces.push_back({std::string(reinterpret_cast<const char*>(line.chars), line.length),
                        line.end});
      editor_lines.push_back(line.editor_line);
    }
    EXPECT_EQ(pieces, c.pieces) << c.source;
    EXPECT_EQ(editor_lines, c.editor_lines) << c.source;
  }
}

// Lines of every length up to past the limit, each with an LF inside, so
// that each CR falls at every place of the reader's search steps of 64
// bytes and, in stretches of a data area and of a few sizes around the
// steps, on every side of a stretch's end (a CR LF split between two
// stretches among them): the lines are BufReadLine's, and each starts at
// the editor line that the LFs before it make.
TEST(SourceLinesTest, LineEndsAtEveryPlaceOfTheSearchAndOfTheStretches) {
  std::string source;
  for (size_t n = 0; n <= 260; ++n) {
    std::string line(n, static_cast<char>('a' + n % 26));
    if (n > 0) line[n / 2] = '\n';
    source += line + (n % 5 == 4 ? "\r" : "\r\n");
  }
  const std::vector<std::string> expected = BufReadLines(source);
  for (size_t size : {size_t{63}, size_t{64}, size_t{65}, size_t{127}, size_t{980}}) {
    StretchSource stretches(source, {size});
    SourceLineReader reader(stretches, kMaxLine);
    SourceLineView line;
    int code = 0;
    std::vector<std::string> texts;
    size_t at = 0;  // where the line starts in the source
    while (reader.Next(&line, &code) == SourceLineReader::Result::kLine) {
      texts.emplace_back(reinterpret_cast<const char*>(line.chars), line.length);
      ASSERT_EQ(source.compare(at, line.length, texts.back()), 0) << at;
      EXPECT_EQ(line.editor_line, 1 + static_cast<uint64_t>(std::count(source.begin(), source.begin() + at, '\n')))
          << "line at " << at << " in stretches of " << size;
      at += line.length + (line.end == LineEnd::kCrLf ? 2 : line.end == LineEnd::kCr ? 1 : 0);
    }
    EXPECT_EQ(texts, expected) << "stretches of " << size;
  }
}

TEST(SourceLinesTest, SmallerLimitsCutLinesAtTheirLength) {
  StretchSource stretches("abcdefg\r\nhi", {4});
  EXPECT_EQ(ReadAll(stretches, 3),
            (std::vector<Piece>{{"abc", LineEnd::kFull}, {"def", LineEnd::kFull},
                                {"g", LineEnd::kCrLf}, {"hi", LineEnd::kEndOfFile}}));
}

TEST(SourceLinesTest, AFailingStretchEndsWithItsCode) {
  // The second stretch fails: inside a line, and right behind a CR whose
  // LF it would have told.
  for (const std::string source : {"first\r\nsec" "ond\r\n", "abc\r\n"}) {
    StretchSource stretches(source, {source == "abc\r\n" ? size_t{4} : size_t{9}});
    stretches.fail_at = 2;
    stretches.fail_code = 5;
    SourceLineReader reader(stretches, kMaxLine);
    SourceLineView line;
    int code = 0;
    SourceLineReader::Result got;
    while ((got = reader.Next(&line, &code)) == SourceLineReader::Result::kLine) {
    }
    EXPECT_EQ(got, SourceLineReader::Result::kError) << source;
    EXPECT_EQ(code, 5) << source;
  }
}

}  // namespace
}  // namespace qh
