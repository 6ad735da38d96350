#include "editing/source_reading.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

#include "compiler/help_compiler.h"
#include "compiler/source_lines.h"

namespace qh {
namespace {

struct Case {
  const char* what;
  std::string source;
  bool dos;
  const char* description;
};

SourceLook Look(const std::string& source, size_t piece) {
  SourceLook look;
  for (size_t at = 0; at < source.size(); at += piece) {
    const std::string part = source.substr(at, piece);
    look.Take(reinterpret_cast<const uint8_t*>(part.data()), part.size());
  }
  look.Finish();
  return look;
}

// Which sources qhelp build compiles as qbuild does, whatever the
// stretches they come in.
TEST(SourceReadingTest, ADosSourceIsCrLfAndNoUtf8BeyondAscii) {
  const Case cases[] = {
      {"empty", "", true, "UTF-8 text"},
      {"ASCII with CR LF", "\fA\r\ntext\r\n", true, "UTF-8 text with CR LF line ends"},
      {"code page 437 drawings", "\xC9\xCD\xCD\xBB\r\n\xBA \x82t\x82 \xBA\r\n", true, ""},
      {"lone CRs and a Ctrl-Z", "a\rb\r\x1A", true, ""},
      {"UTF-8 beside other high bytes", "\xE2\x80\x94 \xC4\r\n", true, ""},
      {"a sequence cut short at the end", "ok\r\n\xE2\x80", true, ""},
      {"ASCII with LF", "one\ntwo\n", false, "UTF-8 text with LF line ends"},
      {"one bare LF among CR LF", "one\r\ntwo\nthree\r\n", false,
       "UTF-8 text with LF and CR LF line ends"},
      {"UTF-8 with CR LF", "Pr\xC3\xA9paration\r\n", false, "UTF-8 text with CR LF line ends"},
      {"UTF-8 without a line end", "\xE2\x80\x90", false, "UTF-8 text"},
      {"a byte order mark", "\xEF\xBB\xBFx\r\n", false, ""},
      {"code page 437 with LF", "\xC4\xC4\n", false, "UTF-8 text with LF line ends"},
  };
  for (const Case& c : cases) {
    for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, c.source.size() + 1}) {
      const SourceLook look = Look(c.source, piece);
      EXPECT_EQ(look.IsDosSource(), c.dos) << c.what << " in pieces of " << piece;
      if (*c.description != 0) {
        EXPECT_EQ(look.Description(), c.description) << c.what;
      }
    }
  }
}

TEST(SourceReadingTest, CountsLineEndsAndCharactersAcrossStretches) {
  const SourceLook look = Look("a\r\nb\n\xE2\x80\x94\r\n\xC3\xA9\n", 1);
  EXPECT_EQ(look.crlf_ends(), 2u);
  EXPECT_EQ(look.bare_line_feeds(), 2u);
  EXPECT_EQ(look.beyond_ascii(), 2u);
  EXPECT_TRUE(look.utf8());
}

// The chapter lines as the compiler's reader finds them in the same bytes.
uint64_t ReaderChapterLines(const std::string& source) {
  class Bytes : public SourceBytes {
   public:
    explicit Bytes(const std::string& s) : s_(s) {}
    int Next(const uint8_t** data, size_t* size) override {
      *data = reinterpret_cast<const uint8_t*>(s_.data());
      *size = given_ ? 0 : s_.size();
      given_ = true;
      return 0;
    }

   private:
    const std::string& s_;
    bool given_ = false;
  } bytes(source);
  SourceLineReader reader(bytes, kMaxLine);
  SourceLineView line;
  int code;
  uint64_t chapters = 0;
  while (reader.Next(&line, &code) == SourceLineReader::Result::kLine)
    chapters += IsChapterLine(line.chars, line.length);
  return chapters;
}

// The look counts the chapter lines that compiling the bytes meets, in
// stretches of every size (a line feed or form feed at every place of the
// look's blocks of 64 bytes, and across them): lines that the reader's
// limit cuts into pieces (one of exactly 254 characters, then its CR LF,
// among them), lone CRs, bare LFs and CR LF cut between two stretches.
TEST(SourceReadingTest, CountsTheChapterLinesTheCompilerMeets) {
  std::mt19937 random(2027);
  const std::string pieces[] = {"\f", "\r\n", "\r", "\n", "a", "  ", "\xC4", "\r\n\f",
                                "\fT", "\x1A", "\xC3\xA9", "\xE2\x80\x94", "\n\f"};
  for (int i = 0; i < 3000; ++i) {
    std::string source;
    const size_t parts = random() % 80;
    for (size_t k = 0; k < parts; ++k) {
      if (random() % 12 == 0) {
        // A long line: up to three times the limit, now and then exactly
        // a multiple of it, with a form feed where a piece begins.
        size_t n = random() % (3 * kMaxLine);
        if (random() % 3 == 0) n = kMaxLine * (1 + random() % 2);
        std::string line(n, 'x');
        for (size_t at = 0; at < n; at += kMaxLine)
          if (random() % 2) line[at] = '\f';
        source += line;
      } else {
        source += pieces[random() % std::size(pieces)];
      }
    }
    const uint64_t want = ReaderChapterLines(source);
    // Pieces of one byte take the look's plain path, and the others its
    // blocks of 64, which must count every line end and character alike.
    const SourceLook bytewise = Look(source, 1);
    for (size_t piece : {size_t{1}, size_t{7}, size_t{64}, size_t{100}, size_t{1} << 20}) {
      const SourceLook look = Look(source, piece);
      ASSERT_EQ(look.chapter_lines(), want) << "in pieces of " << piece << ": " << i;
      ASSERT_EQ(look.bare_line_feeds(), bytewise.bare_line_feeds()) << piece << ": " << i;
      ASSERT_EQ(look.crlf_ends(), bytewise.crlf_ends()) << piece << ": " << i;
      ASSERT_EQ(look.beyond_ascii(), bytewise.beyond_ascii()) << piece << ": " << i;
      ASSERT_EQ(look.utf8(), bytewise.utf8()) << piece << ": " << i;
    }
  }
}

}  // namespace
}  // namespace qh
