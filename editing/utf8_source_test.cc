/*
 * Runs short texts through Utf8ToHelpSource and compares the bytes it writes, the messages it
 * gives and its counts with values written out by hand. Convert is the usual way in: it hands the
 * text to Take in pieces, ends with Finish, and gathers what the converter and a Report hold into
 * a Converted. Tables of cases cover line ends, errors, transliteration, replacement, chapter
 * lines and long lines, and one test compares two routes through the converter on random texts.
 * Two tests ask the character tables directly. Input and messages are UTF-8 bytes, while expected
 * sources are code page 437 bytes.
 */
#include "editing/utf8_source.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "editing/character_names.h"
#include "editing/text_mapping.h"
#include "editing/translit.h"

namespace qh {
namespace {

// Errors and warnings go into one list in the order they come, so comparing the list checks their
// order as well as their words.
class Report : public ConversionReport {
 public:
  // The column is written even when it is 0, so an error has the form "2:5: message".
  void Error(uint64_t line, uint64_t column, const std::string& message) override {
    said.push_back(std::to_string(line) + ":" + std::to_string(column) + ": " + message);
  }
  // A column of 0 stands for the whole line and is left out: "1: warning: ..." against "4:2:
  // warning: ...".
  void Warning(uint64_t line, uint64_t column, const std::string& message) override {
    said.push_back(std::to_string(line) + (column > 0 ? ":" + std::to_string(column) : "") +
                   ": warning: " + message);
  }
  std::vector<std::string> said;
};

// Holds copies, so a result can still be read after the converter and its report are gone.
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
  // With the default piece, npos, the first substr takes the whole text and at then becomes npos,
  // which ends the loop. A piece must be above 0, or at would never move. An empty text makes no
  // call of Take at all, only of Finish.
  for (size_t at = 0; at < text.size(); at += piece) {
    // Take gets a pointer into this local string, which ends with the round, so the converter has
    // to keep its own copy of a line that the piece leaves unfinished.
    const std::string part = text.substr(at, piece);
    converter.Take(reinterpret_cast<const uint8_t*>(part.data()), part.size(), &c.source);
  }
  // A last line without a line end comes out only here, so c.source is not complete before this
  // call: "last" gives "last\r\n".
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
  // A mark at the start of the text (EF BB BF) is dropped, and a CR that ends the text counts as
  // part of a line end. Control characters pass as they are, and the signs that picture a byte
  // give that byte: U+2400 gives 0, U+266A 13 and U+25D9 10. Strings holding a zero byte state
  // their length, 7, 17 or 18, since a plain literal would end at the zero.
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
    // said[0] is evaluated only when the expectation fails, and then the list has an entry.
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
  // Columns count characters, not bytes: after the two bytes of U+00E9 the opening quote stands at
  // column 2. A broken sequence is one error and one column, so in "x\xFFy\xE2\x80" the second
  // error is at 4 and names both of its bytes. The mark EF BB BF, dropped at the start of a text,
  // is an error at the start of its second line.
  const Case cases[] = {
      {"one\ntwo \xE2\x80\x94 three\n",
       {"2:5: U+2014 \"\xE2\x80\x94\" EM DASH has no code page 437 form (--translit writes \"-\")"}},
      {"\xC3\xA9\xE2\x80\x9Cq\xE2\x80\x9D\n",
       {"1:2: U+201C \"\xE2\x80\x9C\" LEFT DOUBLE QUOTATION MARK has no code page 437 form "
        "(--translit writes \"\"\")",
        "1:4: U+201D \"\xE2\x80\x9D\" RIGHT DOUBLE QUOTATION MARK has no code page 437 form "
        "(--translit writes \"\"\")"}},
      {"\xF0\x9F\x98\x80\n",
       {"1:1: U+1F600 \"\xF0\x9F\x98\x80\" has no code page 437 form and no transliteration "
        "(--replace C writes C in its place)"}},
      {"x\xE2\x80\x8By\n",
       {"1:2: U+200B \"\\u200B\" ZERO WIDTH SPACE has no code page 437 form (--translit "
        "writes nothing)"}},
      // What the C library writes, and a line of code page 437 for a piece
      // of a bracket, which shows as the line it is.
      {"\xE2\x9F\xA8x\xE2\x8E\xAA\n",
       {"1:1: U+27E8 \"\xE2\x9F\xA8\" MATHEMATICAL LEFT ANGLE BRACKET has no code page 437 form "
        "(--translit writes \"<\")",
        "1:3: U+23AA \"\xE2\x8E\xAA\" CURLY BRACKET EXTENSION has no code page 437 form "
        "(--translit writes \"\xE2\x94\x82\")"}},
      {"x\xFFy\xE2\x80\n", {"1:2: invalid UTF-8 (0xFF)", "1:4: invalid UTF-8 (0xE2 0x80)"}},
      {"a\rb\n",
       {"1:2: carriage return inside a line: qbuild would end the line here (U+266A "
        "\"\xE2\x99\xAA\" EIGHTH NOTE stands for the byte 13)"}},
      {"a\n\xEF\xBB\xBF\n",
       {"2:1: U+FEFF \"\xEF\xBB\xBF\" ZERO WIDTH NO-BREAK SPACE has no code page 437 form "
        "(--translit writes nothing)"}},
      // A control character of C1 is shown safely.
      {"\xC2\x85\n",
       {"1:1: U+0085 \"\\xC2\\x85\" has no code page 437 form and no transliteration "
        "(--replace C writes C in its place)"}},
  };
  for (const Case& c : cases) {
    const Converted got = Convert(c.text);
    EXPECT_EQ(got.said, c.said) << c.text;
    // Each message expected here is an error, so the count has to equal the length of the list.
    EXPECT_EQ(got.errors, c.said.size()) << c.text;
    // Pieces of one byte split every character of several bytes between calls of Take; neither the
    // words nor the columns may change.
    EXPECT_EQ(Convert(c.text, {}, 1).said, c.said) << c.text;
  }
}

TEST(Utf8SourceTest, TranslitWritesTheUsualCharactersAndCountsThem) {
  ConversionOptions options;
  options.translit = true;
  // Nine characters lack a form: the two double quotes, the dash, the apostrophe, the ellipsis,
  // the bullet, U+0141, U+017A and U+200B. U+00F3 has its own byte, A2, and is not counted. The
  // literal is split before "d" because a hex escape would take that letter as one more digit.
  const Converted got = Convert(
      "\xE2\x80\x9CQuote\xE2\x80\x9D \xE2\x80\x93 it\xE2\x80\x99s\xE2\x80\xA6 "
      "\xE2\x80\xA3 \xC5\x81\xC3\xB3" "d\xC5\xBA\xE2\x80\x8B\n",
      options);
  EXPECT_EQ(got.source, "\"Quote\" - it's... \x07 L\xA2" "dz\r\n");
  // Characters are counted, not bytes written: the ellipsis counts once for its three dots, and
  // U+200B counts though it writes nothing.
  EXPECT_EQ(got.transliterated, 9u);
  EXPECT_TRUE(got.said.empty());
  // What no table knows stays an error.
  EXPECT_EQ(Convert("\xF0\x9F\x98\x80\n", options).errors, 1u);
}

// What groff writes in manual pages and the table lacks: the C library's
// transliteration writes it, and a bracket drawn in pieces keeps its lines.
TEST(Utf8SourceTest, TranslitAsksTheCLibraryForWhatItsTableLacks) {
  ConversionOptions options;
  options.translit = true;
  struct Case {
    std::string text, source;
  };
  // Characters with a form keep it even with translit set: U+00BD gives AB and U+2264 gives F3,
  // while U+2260 next to them becomes "!=". Heavy box lines become double ones (C9 CD BB), and
  // rounded corners become plain single ones (DA BF).
  const Case cases[] = {
      {"\xE2\x9F\xA8" "file\xE2\x9F\xA9\n", "<file>\r\n"},    // U+27E8, U+27E9
      {"\xE2\x84\xA2 \xE2\x82\xAC 5\n", "TM EUR 5\r\n"},    // own table
      {"\xC2\xBD \xE2\x89\xA4 \xE2\x89\xA0\n", "\xAB \xF3 !=\r\n"},  // forms of their own, own table
      {"\xEF\xAC\x81x\n", "fix\r\n"},                              // U+FB01 LATIN SMALL LIGATURE FI
      {"\xE2\x8E\xA7\xE2\x8E\xAA\xE2\x8E\xA8\xE2\x8E\xAA\xE2\x8E\xA9\n", "\xDA\xB3\xB4\xB3\xC0\r\n"},
      {"\xE2\x94\x8F\xE2\x94\x81\xE2\x94\x93 \xE2\x95\xAD\xE2\x95\xAE\n", "\xC9\xCD\xBB \xDA\xBF\r\n"},
  };
  for (const Case& c : cases) {
    const Converted got = Convert(c.text, options);
    EXPECT_EQ(got.source, c.source) << c.text;
    EXPECT_TRUE(got.said.empty()) << c.text << ": " << got.said[0];
  }
}

TEST(Utf8SourceTest, ReplaceWritesItsCharacterForWhatNothingConvertsButNotForBrokenUtf8) {
  ConversionOptions options;
  options.replacement = '?';
  // Without --translit every character without a form is replaced.
  Converted got = Convert("a\xE2\x80\x94" "b\n\xF0\x9F\x98\x80 \xFF\n", options);
  // The invalid byte FF writes nothing, not even the replacement, so the second line ends with the
  // blank before it.
  EXPECT_EQ(got.source, "a?b\r\n? \r\n");
  EXPECT_EQ(got.said, std::vector<std::string>{"2:3: invalid UTF-8 (0xFF)"});
  // Convert does not hand out counts(), so this part drives a converter itself. The text ends with
  // a line feed, so Take alone completes both lines and the counts can be read without Finish.
  Report report;
  Utf8ToHelpSource converter(options, report);
  std::string out;
  const std::string text = "x\n  \xE2\x80\x94\xF0\x9F\x98\x80\n";
  converter.Take(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &out);
  EXPECT_EQ(converter.replaced(), 2u);
  EXPECT_EQ(converter.counts().first_replaced.line, 2u);
  EXPECT_EQ(converter.counts().first_replaced.column, 3u);
  EXPECT_EQ(converter.counts().first_replaced.c, U'\x2014');
  // Both characters were replaced, but U+2014 at column 3 has a transliteration, even though
  // translit is off. The first character that no table writes is therefore U+1F600 at column 4.
  EXPECT_EQ(converter.counts().first_untranslatable.column, 4u);
  EXPECT_EQ(converter.errors(), 0u);
  // With it, only what no table converts.
  options.translit = true;
  got = Convert("\xE2\x80\x94\xF0\x9F\x98\x80\n", options);
  // Transliteration comes before replacement: U+2014 becomes "-" and only U+1F600 becomes "?".
  EXPECT_EQ(got.source, "-?\r\n");
  EXPECT_EQ(got.transliterated, 1u);
}

// Checks each table entry below U+10000: its character must have no byte of its own, and its
// replacement may hold only bytes from a short list.
TEST(Utf8SourceTest, TheTransliterationsAreForCharactersWithoutAForm) {
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    const Transliteration* t = FindTransliteration(c);
    if (t == nullptr) continue;
    EXPECT_EQ(TextByte(c), -1) << "U+" << std::hex << uint32_t{c} << " has a form of its own";
    for (char r : t->replacement) {
      // Where char is signed, B3 would be -77 and fail each range test below, so the byte is made
      // unsigned first.
      const auto b = static_cast<uint8_t>(r);
      // ASCII, the bullet, the black square, code page 437's lines and
      // blocks.
      EXPECT_TRUE((b >= 0x20 && b < 0x7F) || b == 0x07 || b == 0xFE || (b >= 0xB3 && b <= 0xDF))
          << std::hex << uint32_t{c};
    }
  }
  EXPECT_EQ(FindTransliteration(0x0107)->replacement, "c");
  EXPECT_EQ(FindTransliteration(0x0152)->replacement, "OE");
  EXPECT_EQ(FindTransliteration(0x0149)->replacement, "'n");
  EXPECT_EQ(FindTransliteration(0x017F)->replacement, "s");
  EXPECT_EQ(FindTransliteration(0x2014)->name, "EM DASH");
  EXPECT_EQ(FindTransliteration(0x23AA)->replacement, "\xB3");
  // U+00C7 shows the other side of the rule: a character with a byte of its own gets no entry, and
  // the lookup gives nullptr.
  EXPECT_EQ(FindTransliteration(0x00C7), nullptr);  // has its form
}

// The code point has at least four hex digits (U+001B, U+1F600). The label ends after the quoted
// character when no name is known, and a control character is quoted as an escape instead of
// itself.
TEST(Utf8SourceTest, ACharacterIsNamedByCodePointItselfAndName) {
  EXPECT_EQ(CharacterLabel(0x2026), "U+2026 \"\xE2\x80\xA6\" HORIZONTAL ELLIPSIS");
  EXPECT_EQ(CharacterLabel(0x00E9), "U+00E9 \"\xC3\xA9\" LATIN SMALL LETTER E WITH ACUTE");
  EXPECT_EQ(CharacterLabel(0x2502), "U+2502 \"\xE2\x94\x82\" BOX DRAWINGS LIGHT VERTICAL");
  EXPECT_EQ(CharacterLabel(0x1F600), "U+1F600 \"\xF0\x9F\x98\x80\"");
  EXPECT_EQ(CharacterLabel(0x1B), "U+001B \"\\x1B\"");
}

// A table of patterns over a short Markdown file and a manual page's
// headings: the chapter lines each gives, and the warnings.
TEST(Utf8SourceTest, ChapterAtMakesChapterLinesOfTheWholeLineOrItsGroup) {
  const std::string markdown = "# Install the tools\ntext # not here\n## Usage\n#\n";
  // The literal is split after \x90 because the "A" that follows is a hex digit and would be read
  // as part of the escape. This U+2010 has no code page 437 form, which is why the test sets
  // translit.
  const std::string page =
      "BASH(1)\n\nNAME\n       bash - GNU Bourne\xE2\x80\x90" "Again SHell\n\n"
      "SHELL BUILTIN COMMANDS\n       text\n";
  const std::string page_with_headings =
      "BASH(1)\r\n\r\n\fNAME\r\n       bash - GNU Bourne-Again SHell\r\n\r\n"
      "\fSHELL BUILTIN COMMANDS\r\n       text\r\n";
  struct Case {
    const char* what;
    const char* pattern;
    std::string text;
    std::string source;
    std::vector<std::string> said;
  };
  // A match of no length, like the lookahead's, still makes a chapter line. The line "#" stays
  // text under "^#+ (.*)", which needs a blank, but matches "^#+ ?(.*)" with an empty group after
  // the "#", hence the warning at 4:2. When the group takes no part, the column is where the match
  // starts: "Bourne" at 19. After the ellipsis, the group starts at byte 6 of "x...y z" but at
  // character 4 of the text.
  const Case cases[] = {
      {"the whole line", "^[A-Z][A-Z ]+$", page, page_with_headings, {}},
      {"a lookahead", "^(?=[A-Z][A-Z ]+$)", page, page_with_headings, {}},
      {"a marker dropped by a group", "^#+ (.*)", markdown,
       "\fInstall the tools\r\ntext # not here\r\n\fUsage\r\n#\r\n", {}},
      {"a marker kept", "^#+", markdown,
       "\f# Install the tools\r\ntext # not here\r\n\f## Usage\r\n\f#\r\n", {}},
      {"an empty group", "^#+ ?(.*)", markdown,
       "\fInstall the tools\r\ntext # not here\r\n\fUsage\r\n\f\r\n",
       {"4:2: warning: chapter without a name: the text of its chapter line is empty"}},
      {"a pattern that matches nothing", "nothing matches this", markdown,
       "# Install the tools\r\ntext # not here\r\n## Usage\r\n#\r\n", {}},
      {"a pattern that matches every line", "", page,
       "\fBASH(1)\r\n\f\r\n\fNAME\r\n\f       bash - GNU Bourne-Again SHell\r\n\f\r\n"
       "\fSHELL BUILTIN COMMANDS\r\n\f       text\r\n",
       {"2:1: warning: chapter without a name: the text of its chapter line is empty",
        "4:1: warning: chapter without a name: the text of its chapter line begins with a blank",
        "5:1: warning: chapter without a name: the text of its chapter line is empty",
        "7:1: warning: chapter without a name: the text of its chapter line begins with a blank"}},
      {"a group that takes no part", "(x)?Bourne", page,
       "BASH(1)\r\n\r\nNAME\r\n\f\r\n\r\nSHELL BUILTIN COMMANDS\r\n       text\r\n",
       {"4:19: warning: chapter without a name: the text of its chapter line is empty"}},
      // The column is the text's, though the ellipsis became three
      // characters.
      {"a group after a transliteration", "\\.\\.\\.y(.*)", "x\xE2\x80\xA6y z\n", "\f z\r\n",
       {"1:4: warning: chapter without a name: the text of its chapter line begins with a blank"}},
      // A chapter line is matched as qhelp show shows it, without its form
      // feed, and keeps its one form feed.
      {"a chapter line already", "^Name$", "\fName\n", "\fName\r\n", {}},
  };
  for (const Case& c : cases) {
    std::string error;
    MatchOptions match;
    match.syntax = MatchOptions::Syntax::kRegex;
    match.letter_case = MatchOptions::Case::kExact;
    std::unique_ptr<Matcher> matcher = MakeMatcher(c.pattern, match, &error);
    // Stops here because a null chapter_at means no pattern: one that did not compile would pass
    // for one that matches nothing.
    ASSERT_TRUE(matcher) << error;
    ConversionOptions options;
    options.translit = true;
    // The options hold a bare pointer, so the matcher has to live until Convert returns; it lasts
    // to the end of this round.
    options.chapter_at = matcher.get();
    const Converted got = Convert(c.text, options);
    EXPECT_EQ(got.source, c.source) << c.what;
    EXPECT_EQ(got.said, c.said) << c.what;
    size_t chapter_lines = 0;
    // Form feeds can be counted as chapter lines because these cases have none elsewhere. The step
    // past each one found keeps find from giving the same place again.
    for (size_t at = 0; (at = got.source.find('\f', at)) != std::string::npos; ++at) ++chapter_lines;
    EXPECT_EQ(got.chapters, chapter_lines) << c.what;
  }
}

// A pattern that never matches keeps each character's column, which sends
// every line through the character at a time; without one, stretches of
// ASCII go whole. Both give the same bytes and say the same things, at the
// same columns, of lines of every mixture, with and without --translit.
TEST(Utf8SourceTest, StretchesOfAsciiGoAsTheCharactersWouldOneByOne) {
  std::string error;
  MatchOptions match;
  match.syntax = MatchOptions::Syntax::kRegex;
  // An empty negative lookahead fails at every position, so this pattern makes no chapter line and
  // leaves the output alone.
  std::unique_ptr<Matcher> never = MakeMatcher("(?!)", match, &error);
  ASSERT_TRUE(never) << error;
  // The lone C3 and 80 are errors apart but form a valid character when they fall side by side, as
  // "\r" and "\n" can join into one line end. The run of 60 letters lets lines grow past 254
  // characters, so that the length warnings are compared too.
  const std::string pieces[] = {"a", "text ", "\t", "\x01", "\x7F", "\r", "\n", "\r\n",
                                "\xC3\xA9", "\xE2\x94\x80", "\xE2\x80\x94", "\xF0\x9F\x98\x80",
                                "\xFF", "\xC3", "\x80", std::string(60, 'x'), "\f"};
  // The fixed seed gives the same texts on every run, so the round number printed by a failure
  // finds its text again.
  std::mt19937 random(2026);
  for (int i = 0; i < 2000; ++i) {
    std::string text;
    // The length is drawn once, from 0 to 39 pieces, so empty texts occur as well.
    for (size_t k = random() % 40; k > 0; --k) text += pieces[random() % std::size(pieces)];
    for (bool translit : {false, true}) {
      ConversionOptions whole, by_character;
      whole.translit = by_character.translit = translit;
      by_character.chapter_at = never.get();
      // The second conversion is also fed 7 bytes at a time, so lines and characters cut between
      // calls are compared along with the two routes.
      const Converted a = Convert(text, whole), b = Convert(text, by_character, 7);
      ASSERT_EQ(a.source, b.source) << i;
      ASSERT_EQ(a.said, b.said) << i;
      ASSERT_EQ(a.errors, b.errors) << i;
    }
  }
}

TEST(Utf8SourceTest, LongLinesAreWarnedOfButKept) {
  // The third line is 256 bytes of UTF-8 but 254 characters, since U+2500 takes three bytes; its
  // warning shows that the converted length counts.
  const Converted got = Convert(std::string(255, 'x') + "\n" + std::string(254, 'y') + "\n" +
                                std::string(253, 'z') + "\xE2\x94\x80\n");
  EXPECT_EQ(got.said, (std::vector<std::string>{
                          "1: warning: line of 255 characters, more than 254: qbuild splits it",
                          "2: warning: line of exactly 254 characters: qbuild adds an empty "
                          "line after it",
                          "3: warning: line of exactly 254 characters: qbuild adds an empty "
                          "line after it"}));
  EXPECT_EQ(got.errors, 0u);
  // No character is lost from the long lines; the 6 is three line ends of CR LF.
  EXPECT_EQ(got.source.size(), 255u + 254 + 254 + 6);
}

}  // namespace
}  // namespace qh
