#include "editing/utf8_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/character_names.h"
#include "editing/text_mapping.h"
#include "editing/translit.h"

namespace qh {
namespace {

class Report : public ConversionReport {
 public:
  void Error(uint64_t line, uint64_t column, const std::string& message) override {
    said.push_back(std::to_string(line) + ":" + std::to_string(column) + ": " + message);
  }
  void Warning(uint64_t line, uint64_t column, const std::string& message) override {
    said.push_back(std::to_string(line) + (column > 0 ? ":" + std::to_string(column) : "") +
                   ": warning: " + message);
  }
  std::vector<std::string> said;
};

struct Converted {
  std::string source;
  std::vector<std::string> said;
  uint64_t errors = 0, transliterated = 0, chapters = 0;
};

// The text fed in pieces of `piece` bytes.
Converted Convert(const std::string& text, const ConversionOptions& options = {},
                  size_t piece = std::string::npos) {
  Report report;
  Utf8ToHelpSource converter(options, report);
  Converted c;
  for (size_t at = 0; at < text.size(); at += piece) {
    const std::string part = text.substr(at, piece);
    converter.Take(reinterpret_cast<const uint8_t*>(part.data()), part.size(), &c.source);
  }
  converter.Finish(&c.source);
  c.said = report.said;
  c.errors = converter.errors();
  c.transliterated = converter.transliterated();
  c.chapters = converter.chapters_made();
  return c;
}

TEST(Utf8SourceTest, LinesBecomeCodePage437WithCrLf) {
  struct Case {
    std::string text;
    std::string source;
  };
  const Case cases[] = {
      {"", ""},
      {"\n", "\r\n"},
      {"a\nb\r\n\n", "a\r\nb\r\n\r\n"},
      {"last", "last\r\n"},
      {"last\r", "last\r\n"},
      {"\xEF\xBB\xBFwith a mark\n", "with a mark\r\n"},
      {"\f\xE2\x94\x80\xE2\x95\x90 Box\tline\n", "\f\xC4\xCD Box\tline\r\n"},
      {"\xE2\x90\x80\xE2\x99\xAA\xE2\x97\x99\xE2\x86\x92\xC2\xA0\n", std::string("\0\r\n\x1A\xFF\r\n", 7)},
      {std::string("raw \x01\x1B\0 controls\n", 17), std::string("raw \x01\x1B\0 controls\r\n", 18)},
  };
  for (const Case& c : cases) {
    const Converted whole = Convert(c.text);
    EXPECT_EQ(whole.source, c.source) << c.text;
    EXPECT_TRUE(whole.said.empty()) << c.text << ": " << whole.said[0];
    // Where the pieces of the text end changes nothing.
    for (size_t piece : {1, 2, 3}) EXPECT_EQ(Convert(c.text, {}, piece).source, c.source);
  }
}

TEST(Utf8SourceTest, WhatCannotBeConvertedIsReportedWithLineAndColumn) {
  struct Case {
    std::string text;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"one\ntwo \xE2\x80\x94 three\n",
       {"2:5: U+2014 EM DASH has no code page 437 form (--translit writes \"-\")"}},
      {"\xC3\xA9\xE2\x80\x9Cq\xE2\x80\x9D\n",
       {"1:2: U+201C LEFT DOUBLE QUOTATION MARK has no code page 437 form (--translit "
        "writes \"\"\")",
        "1:4: U+201D RIGHT DOUBLE QUOTATION MARK has no code page 437 form (--translit "
        "writes \"\"\")"}},
      {"\xF0\x9F\x98\x80\n", {"1:1: U+1F600 has no code page 437 form"}},
      {"x\xE2\x80\x8By\n",
       {"1:2: U+200B ZERO WIDTH SPACE has no code page 437 form (--translit writes nothing)"}},
      {"x\xFFy\xE2\x80\n", {"1:2: invalid UTF-8 (0xFF)", "1:4: invalid UTF-8 (0xE2 0x80)"}},
      {"a\rb\n",
       {"1:2: carriage return inside a line: qbuild would end the line here (U+266A EIGHTH "
        "NOTE stands for the byte 13)"}},
      {"a\n\xEF\xBB\xBF\n",
       {"2:1: U+FEFF ZERO WIDTH NO-BREAK SPACE has no code page 437 form (--translit writes "
        "nothing)"}},
  };
  for (const Case& c : cases) {
    const Converted got = Convert(c.text);
    EXPECT_EQ(got.said, c.said) << c.text;
    EXPECT_EQ(got.errors, c.said.size()) << c.text;
    EXPECT_EQ(Convert(c.text, {}, 1).said, c.said) << c.text;
  }
}

TEST(Utf8SourceTest, TranslitWritesTheUsualCharactersAndCountsThem) {
  ConversionOptions options;
  options.translit = true;
  const Converted got = Convert(
      "\xE2\x80\x9CQuote\xE2\x80\x9D \xE2\x80\x93 it\xE2\x80\x99s\xE2\x80\xA6 "
      "\xE2\x80\xA3 \xC5\x81\xC3\xB3" "d\xC5\xBA\xE2\x80\x8B\n",
      options);
  EXPECT_EQ(got.source, "\"Quote\" - it's... \x07 L\xA2" "dz\r\n");
  EXPECT_EQ(got.transliterated, 9u);
  EXPECT_TRUE(got.said.empty());
  // What translit knows nothing of stays an error.
  EXPECT_EQ(Convert("\xF0\x9F\x98\x80\n", options).errors, 1u);
}

TEST(Utf8SourceTest, TheTransliterationsAreForCharactersWithoutAForm) {
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    const Transliteration* t = FindTransliteration(c);
    if (t == nullptr) continue;
    EXPECT_EQ(TextByte(c), -1) << "U+" << std::hex << uint32_t{c} << " has a form of its own";
    for (char r : t->replacement) {
      const auto b = static_cast<uint8_t>(r);
      EXPECT_TRUE((b >= 0x20 && b < 0x7F) || b == 0x07 || b == 0xFE) << std::hex << uint32_t{c};
    }
  }
  EXPECT_EQ(FindTransliteration(0x0107)->replacement, "c");
  EXPECT_EQ(FindTransliteration(0x0152)->replacement, "OE");
  EXPECT_EQ(FindTransliteration(0x0149)->replacement, "'n");
  EXPECT_EQ(FindTransliteration(0x017F)->replacement, "s");
  EXPECT_EQ(FindTransliteration(0x2014)->name, "EM DASH");
  EXPECT_EQ(FindTransliteration(0x00C7), nullptr);  // has its form
  EXPECT_EQ(CharacterLabel(0x2026), "U+2026 HORIZONTAL ELLIPSIS");
  EXPECT_EQ(CharacterLabel(0x1F600), "U+1F600");
}

TEST(Utf8SourceTest, ChapterAtMakesChapterLinesOfTheLinesItMatches) {
  std::string error;
  MatchOptions match;
  match.syntax = MatchOptions::Syntax::kRegex;
  match.letter_case = MatchOptions::Case::kExact;
  std::unique_ptr<Matcher> heading = MakeMatcher("^#+ +", match, &error);
  ASSERT_TRUE(heading) << error;
  ConversionOptions options;
  options.chapter_at = heading.get();
  const Converted got = Convert("# Install the tools\ntext # not here\n## Usage\n", options);
  EXPECT_EQ(got.source, "\fInstall the tools\r\ntext # not here\r\n\fUsage\r\n");
  EXPECT_EQ(got.chapters, 2u);
}

TEST(Utf8SourceTest, LongLinesAreWarnedOfButKept) {
  const Converted got = Convert(std::string(255, 'x') + "\n" + std::string(254, 'y') + "\n" +
                                std::string(253, 'z') + "\xE2\x94\x80\n");
  EXPECT_EQ(got.said, (std::vector<std::string>{
                          "1: warning: line of 255 characters, more than 254: qbuild splits it",
                          "2: warning: line of exactly 254 characters: qbuild adds an empty "
                          "line after it",
                          "3: warning: line of exactly 254 characters: qbuild adds an empty "
                          "line after it"}));
  EXPECT_EQ(got.errors, 0u);
  EXPECT_EQ(got.source.size(), 255u + 254 + 254 + 6);
}

}  // namespace
}  // namespace qh
