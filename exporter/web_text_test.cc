#include "exporter/web_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "qhelp/display.h"

namespace qh {
namespace {

TEST(WebText, Cp437ForHtmlEscapesMarkupAndShowsDisplayCharacters) {
  const struct {
    std::string cp437;
    std::string html;
  } cases[] = {
      {"<script>&\"'", "&lt;script&gt;&amp;&quot;'"},
      {"\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},  // the corners of a box
      {std::string("a\0b", 3), "a b"},                            // NUL is a blank
      {"\f\x1B\x7F", "\xE2\x99\x80\xE2\x86\x90\xE2\x8C\x82"},    // graphics, never controls
      {"\ttab", "\ttab"},
      {"\x82t\xE9", "\xC3\xA9t\xCE\x98"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendHtmlCp437(out, c.cp437);
    EXPECT_EQ(out, c.html) << c.cp437;
  }
}

// Every byte gives UTF-8 that HTML takes as text: no control character
// but the tab, no markup, and the reading library's display character.
TEST(WebText, EveryByteIsSafeText) {
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    std::string html, plain;
    AppendHtmlCp437(html, byte);
    AppendPlainCp437(plain, byte);
    EXPECT_EQ(plain, DisplayText(byte)) << b;
    for (char c : html) {
      const auto u = static_cast<uint8_t>(c);
      EXPECT_TRUE(u >= 0x20 || u == '\t') << b;
      EXPECT_NE(u, 0x7F) << b;
    }
    if (html.size() == 1) {
      EXPECT_EQ(html.find_first_of("<>&\""), std::string::npos) << b;
    }
  }
}

// Byte by byte, each call too short for the vector path: what a text must
// give as a whole.
std::string OneByOne(void (*append)(std::string&, std::string_view), std::string_view text) {
  std::string out = "before";
  for (char c : text) append(out, std::string_view(&c, 1));
  return out;
}

std::string Whole(void (*append)(std::string&, std::string_view), std::string_view text) {
  std::string out = "before";
  append(out, text);
  return out;
}

// Runs of plain ASCII go 16 bytes at a time, in pieces of the input: every
// byte at every place of a vector, of the last one before the line's end,
// and of each side of a piece's edge, gives what it gives alone.
TEST(WebText, Cp437FormsOfLongTextsAreThoseOfTheirBytes) {
  const struct {
    const char* name;
    void (*append)(std::string&, std::string_view);
  } forms[] = {{"html", AppendHtmlCp437},
               {"markdown", AppendMarkdownCp437},
               {"plain", AppendPlainCp437}};
  std::string base;
  for (size_t i = 0; i < 600; ++i) base += static_cast<char>(i % 7 == 6 ? ' ' : 'a' + i % 26);
  std::vector<size_t> places;
  for (size_t p = 0; p < 48; ++p) places.push_back(p);
  for (size_t p = 248; p < 264; ++p) places.push_back(p);
  for (const auto& form : forms) {
    for (size_t size : {size_t{15}, size_t{16}, size_t{17}, size_t{40}, size_t{256}, size_t{600}}) {
      for (size_t p : places) {
        if (p >= size) continue;
        for (int b = 0; b < 256; ++b) {
          std::string text = base.substr(0, size);
          text[p] = static_cast<char>(b);
          ASSERT_EQ(Whole(form.append, text), OneByOne(form.append, text))
              << form.name << " size " << size << " byte " << b << " at " << p;
        }
      }
    }
    // Texts dense with bytes that have forms of their own.
    std::mt19937 random(7);
    for (int n = 0; n < 2000; ++n) {
      std::string text(random() % 80, ' ');
      for (char& c : text)
        c = static_cast<char>(random() % 4 == 0 ? random() % 256 : 'a' + random() % 26);
      ASSERT_EQ(Whole(form.append, text), OneByOne(form.append, text)) << form.name;
    }
  }
}

TEST(WebText, Utf8IsRepairedAndEscaped) {
  const std::string kBad = "\xEF\xBF\xBD";
  const struct {
    std::string utf8;
    std::string html;
  } cases[] = {
      {"tools.HLX", "tools.HLX"},
      {"<b>&", "&lt;b&gt;&amp;"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"\xF0\x9F\x93\x96", "\xF0\x9F\x93\x96"},      // four bytes
      {"a\xE9z", "a" + kBad + "z"},                 // Latin-1, not UTF-8
      {"\xC0\xAF", kBad + kBad},                    // an overlong '/'
      {"\xED\xA0\x80", kBad + kBad + kBad},         // a surrogate
      {"\xF4\x90\x80\x80", kBad + kBad + kBad + kBad},  // past U+10FFFF
      {"\xE2\x82", kBad + kBad},                    // cut short
      {"a\x1B[2Jb", "a" + kBad + "[2Jb"},           // a terminal control
      {"\xC2\x85", kBad},                           // a C1 control
  };
  for (const auto& c : cases) {
    std::string out;
    AppendHtmlUtf8(out, c.utf8);
    EXPECT_EQ(out, c.html) << c.utf8;
  }
}

TEST(WebText, MarkdownEscapesEveryPunctuationCharacter) {
  std::string out;
  AppendMarkdownCp437(out, "<img src=x onerror=alert(1)> *a* [b](c) `d` | #");
  EXPECT_EQ(out,
            "\\<img src\\=x onerror\\=alert\\(1\\)\\> \\*a\\* \\[b\\]\\(c\\) \\`d\\` \\| \\#");
  out.clear();
  AppendMarkdownUtf8(out, "a_b\tc\xE9");
  EXPECT_EQ(out, "a\\_b c\xEF\xBF\xBD");
}

}  // namespace
}  // namespace qh
