#include "exporter/web_text.h"

#include <gtest/gtest.h>

#include <string>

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
