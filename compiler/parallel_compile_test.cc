#include "compiler/parallel_compile.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace qh {
namespace {

// The source in stretches of the given sizes (the last one repeated), then
// the end or, after fail_after stretches, the error code 5.
class StretchedSource : public SourceBytes {
 public:
  StretchedSource(std::string bytes, std::vector<size_t> sizes, size_t fail_after = SIZE_MAX)
      : bytes_(std::move(bytes)), sizes_(std::move(sizes)), fail_after_(fail_after) {}
  int Next(const uint8_t** data, size_t* size) override {
    if (given_ == fail_after_) return 5;
    const size_t want = sizes_[given_ < sizes_.size() ? given_ : sizes_.size() - 1];
    *data = reinterpret_cast<const uint8_t*>(bytes_.data()) + at_;
    *size = std::min(want, bytes_.size() - at_);
    at_ += *size;
    ++given_;
    return 0;
  }

 private:
  std::string bytes_;
  std::vector<size_t> sizes_;
  size_t fail_after_;
  size_t at_ = 0;
  size_t given_ = 0;
};

// Every product of a run, in order, as text.
class LoggingOutput : public CompilerOutput {
 public:
  int WriteEntry(const IndexEntry& e) override {
    log += "E" + std::string(e.title()) + "," + std::to_string(e.Offset) + "," +
           std::to_string(e.LineCount) + "\n";
    return 0;
  }
  void ChapterStarted(uint32_t number) override { log += "C" + std::to_string(number) + "\n"; }
  int RecordPosition(int32_t* position) override {
    *position = static_cast<int32_t>(records_);
    log += "P\n";
    return 0;
  }
  int WriteRecord(const uint8_t* record, size_t size) override {
    log += "R";
    log.append(reinterpret_cast<const char*>(record), size);
    log += "\n";
    records_ += size;
    return 0;
  }
  std::string log;

 private:
  size_t records_ = 0;
};

struct Run {
  std::string log;
  CompileStatus status;
  CompileStatistics stats;
};

Run Sequential(const std::string& source, const std::vector<size_t>& sizes, size_t fail_after) {
  StretchedSource bytes(source, sizes, fail_after);
  SourceLineReader reader(bytes, kMaxLine);
  LoggingOutput output;
  HelpCompiler compiler(output);
  Run run;
  run.status = CompileSource(reader, compiler);
  run.stats = compiler.statistics();
  run.log = output.log;
  return run;
}

Run Parallel(const std::string& source, const std::vector<size_t>& sizes, size_t fail_after,
             size_t workers) {
  StretchedSource bytes(source, sizes, fail_after);
  LoggingOutput output;
  HelpCompiler compiler(output);
  Run run;
  run.status = CompileSourceInParallel(bytes, compiler, workers);
  run.stats = compiler.statistics();
  run.log = output.log;
  return run;
}

// The parallel run gives exactly the sequential run's products, statistics
// and stop, on no thread and on three.
void ExpectSameRun(const std::string& source, const std::vector<size_t>& sizes = {65536},
                   size_t fail_after = SIZE_MAX) {
  const Run want = Sequential(source, sizes, fail_after);
  for (size_t workers : {0, 3}) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    const Run got = Parallel(source, sizes, fail_after, workers);
    EXPECT_EQ(got.status.stop, want.status.stop);
    EXPECT_EQ(got.status.code, want.status.code);
    EXPECT_EQ(got.status.line, want.status.line);
    EXPECT_EQ(got.status.editor_line, want.status.editor_line);
    EXPECT_EQ(got.stats.lines, want.stats.lines);
    EXPECT_EQ(got.stats.chapters, want.stats.chapters);
    EXPECT_EQ(got.stats.source_size, want.stats.source_size);
    EXPECT_EQ(got.stats.records_size, want.stats.records_size);
    EXPECT_TRUE(got.log == want.log) << "the products differ (" << got.log.size() << " and "
                                     << want.log.size() << " bytes of log)";
  }
}

// Text from a few bytes that matter to the splitting (CR, LF, form feed,
// Ctrl-Z) among letters, with stretches of no CR long enough to be cut
// into pieces of 254 characters.
std::string RandomSource(std::mt19937& random, size_t size) {
  static const char kBytes[] = "\r\r\n\n\f\x1a aeEtx\xcd";
  std::string s;
  while (s.size() < size) {
    const unsigned pick = random() % 100;
    if (pick < 3) {
      s.append(200 + random() % 700, 'a' + static_cast<char>(random() % 3));
    } else if (pick < 50) {
      s += "\r\n";
    } else {
      s += kBytes[random() % (sizeof kBytes - 1)];
    }
  }
  return s;
}

TEST(ParallelCompileTest, RandomSourcesInRandomStretches) {
  std::mt19937 random(20);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string source = RandomSource(random, 3 * kCompilePiece + random() % kCompilePiece);
    std::vector<size_t> sizes;
    for (int k = 0; k < 40; ++k) sizes.push_back(1 + random() % (round % 2 ? 3000 : 200000));
    ExpectSameRun(source, sizes);
  }
}

// A piece ends where the bytes at hand end: a line end, a CR without its LF
// yet, a full piece of a line and a chapter line at every place around
// there, and a last line with and without its end and its Ctrl-Z.
TEST(ParallelCompileTest, LineEndsAndChapterLinesAroundTheEndOfAPiece) {
  const std::vector<std::string> marks = {"\r\n", "\r", "\n", "\r\n\f", "\r\r\n", "\f", "\x1a"};
  for (const std::string& mark : marks) {
    for (size_t at = kCompilePiece - 260; at <= kCompilePiece + 4; ++at) {
      if (at > kCompilePiece - 250 && at < kCompilePiece - 6) at = kCompilePiece - 6;
      std::string source(at, 'x');
      for (size_t k = 80; k < at - 300; k += 80) source[k] = '\r';
      source += mark + "\fname after\r\n" + std::string(300, 'y');
      for (const char* tail : {"", "\r", "\r\n", "\x1a", "z\x1a"}) {
        SCOPED_TRACE("mark " + std::to_string(mark.size()) + " at " + std::to_string(at) +
                     " tail " + std::to_string(std::string(tail).size()));
        ExpectSameRun(source + tail);
      }
    }
  }
}

TEST(ParallelCompileTest, SourcesWithoutCrAndEmptySources) {
  ExpectSameRun("");
  ExpectSameRun("\x1a");
  ExpectSameRun(std::string(3 * kCompilePiece + 17, 'q'));
  ExpectSameRun(std::string(2 * kCompilePiece, '\n'));
  ExpectSameRun(std::string(kCompilePiece, '\r'));
}

// A read error stops the run after exactly the lines that the sequential
// run compiles first, whichever stretch fails.
TEST(ParallelCompileTest, AReadErrorStopsWhereTheSequentialRunStops) {
  std::mt19937 random(7);
  const std::string source = RandomSource(random, 5 * kCompilePiece);
  for (size_t fail_after : {0, 1, 2, 5, 9, 17, 30}) {
    SCOPED_TRACE("fail after " + std::to_string(fail_after));
    ExpectSameRun(source, {1 + 40000, 977, 65536}, fail_after);
  }
}

// The limits stop the run at the same line, also when lines of the
// pieces behind it are packed already.
TEST(ParallelCompileTest, LimitsStopAtTheSameLine) {
  std::string chapters;
  for (int k = 0; k < 2430; ++k) chapters += "\fc" + std::to_string(k) + "\r\ntext\r\n";
  ExpectSameRun(chapters, {4096});
  std::string lines = "\fone\r\n";
  for (int k = 0; k < 65540; ++k) lines += "\r\n";
  ExpectSameRun(lines);
  ExpectSameRun(std::string(65540, '\r'));
}

TEST(ParallelCompileTest, WholeLinesEndAfterACrOrAFullPieceOfALine) {
  struct Case {
    std::string bytes;
    size_t max;
    size_t whole;
  };
  const Case cases[] = {
      {"", 254, 0},
      {"abc", 254, 0},
      {"ab\r", 254, 0},           // the LF may come yet
      {"ab\rc", 254, 3},
      {"ab\rcd", 2, 3},
      {"ab\rcde", 2, 5},         // after the full piece "cd"
      {"ab\r\ncd\ref", 254, 7},
      {"ab\r\n", 254, 4},
      {"ab\r\ncd\r", 254, 4},
      {"ab\r\ncdef", 2, 6},
      {"abcdef", 2, 4},
      {"abcdefg", 2, 6},
      {"ab\r\r", 254, 3},
      {"\r\n\r\n", 254, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WholeLinesIn(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), c.max),
              c.whole)
        << c.bytes.size() << " bytes, max " << c.max;
  }
}

}  // namespace
}  // namespace qh
