#include "editing/source_reading.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace qh
