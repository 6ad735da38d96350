#include "qhelp/links.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "reading/chapters_for_test.h"

namespace qh {
namespace {

// "chapter:begin-end" for each link.
std::string Links(const LinkRule& rule, const std::string& line, size_t section = 9) {
  std::string out;
  for (const Link& link : rule.Find(line, section))
    out += std::to_string(link.chapter) + ":" + std::to_string(link.begin) + "-" +
           std::to_string(link.end) + " ";
  return out;
}

TEST(LinksTest, WordsThatNameAChapter) {
  const LinkRule rule(ChaptersNamed({"Index", "S8_Termination.", "x", "", "Index", "qbuild"}));
  const struct {
    std::string line, links;
  } cases[] = {
      {"See Index for more", "1:4-9 "},
      {"See Index.", "1:4-9 "},                    // punctuation after it
      {"(Index), \"Index\"", "1:1-6 1:10-15 "},    // around it
      {"S8_Termination. ends", "2:0-15 "},         // a name with its full stop
      {"index, Indexes, xIndex", ""},              // case and whole words
      {"x marks", ""},                             // one character never links
      {"\xB3Index\xB3 qbuild\tqbuild", "1:1-6 6:8-14 6:15-21 "},  // drawing and tabs separate
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Links(rule, c.line), c.links) << c.line;
}

TEST(LinksTest, NoLinkToTheChapterItStandsIn) {
  const LinkRule rule(ChaptersNamed({"Index", "Other"}));
  EXPECT_EQ(Links(rule, "\fIndex Other", 1), "2:7-12 ");
  EXPECT_EQ(Links(rule, "Index and Other", 1), "2:10-15 ");
  EXPECT_EQ(Links(rule, "Index and Other", 2), "1:0-5 ");
  EXPECT_EQ(Links(rule, "Index and Other", 0), "1:0-5 2:10-15 ");
}

// Three chapters named SHELL: in each the name links nowhere, elsewhere it
// links to the first of them.
TEST(LinksTest, ANameSharedByChaptersLinksNowhereInThem) {
  const LinkRule rule(ChaptersNamed({"SHELL", "Other", "SHELL", "SHELL"}));
  for (size_t section : {1, 3, 4}) {
    EXPECT_EQ(Links(rule, "\fSHELL BUILTIN COMMANDS", section), "") << section;
    EXPECT_EQ(Links(rule, "the SHELL and Other", section), "2:14-19 ") << section;
  }
  EXPECT_EQ(Links(rule, "the SHELL and Other", 2), "1:4-9 ");
  EXPECT_EQ(Links(rule, "the SHELL and Other", 0), "1:4-9 2:14-19 ");
}

// The rule as its comment states it, a character at a time: what Find,
// which takes the line 64 characters at a time, must give.
std::string ByTheRule(const std::vector<std::string>& names, const std::string& line,
                      size_t section) {
  auto named = [&names](const std::string& word) -> size_t {
    if (word.size() < 2) return 0;
    for (size_t k = 0; k < names.size(); ++k)
      if (names[k] == word) return k + 1;
    return 0;
  };
  auto separates = [](unsigned char c) { return c <= 0x20 || c == 0x7F || (c >= 0xB0 && c <= 0xDF); };
  const std::string opening = "\"'([{<", closing = "\"')]}>.,;:!?";
  const size_t own = section >= 1 && section <= names.size() ? named(names[section - 1]) : 0;
  std::string out;
  for (size_t i = 0; i < line.size();) {
    if (separates(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    size_t begin = i, end = i;
    while (end < line.size() && !separates(static_cast<unsigned char>(line[end]))) ++end;
    i = end;
    size_t chapter = named(line.substr(begin, end - begin));
    if (chapter == 0) {
      while (begin < end && opening.find(line[begin]) != std::string::npos) ++begin;
      while (end > begin && closing.find(line[end - 1]) != std::string::npos) --end;
      chapter = named(line.substr(begin, end - begin));
    }
    if (chapter != 0 && chapter != section && chapter != own)
      out += std::to_string(chapter) + ":" + std::to_string(begin) + "-" + std::to_string(end) + " ";
  }
  return out;
}

// Lines of words, punctuation and separators of every kind, long enough to
// cross blocks of 64, with words across the blocks' edges.
TEST(LinksTest, FindFollowsTheRuleOnAnyLine) {
  const std::vector<std::string> names = {"ab", "Index", "x", "a.b", "(q)", "ab", "Q",
                                          "a_long_chapter_name_of_forty_letters_or_so"};
  const LinkRule rule(ChaptersNamed(names));
  const std::vector<std::string> pieces = {
      "ab", "Index", "x", "a.b", "(q)", "q", "a_long_chapter_name_of_forty_letters_or_so",
      " ", "  ", "\t", "\xB3", "\x01", "\x7F", "\xDF", "(", ")", "\"", ".", ",", "!",
      "\xE0", "zz"};
  std::mt19937 random(11);
  for (int n = 0; n < 20000; ++n) {
    std::string line;
    const size_t size = random() % 250;
    while (line.size() < size) line += pieces[random() % pieces.size()];
    if (line.size() > 255) line.resize(255);
    const size_t section = random() % (names.size() + 1);
    ASSERT_EQ(Links(rule, line, section), ByTheRule(names, line, section))
        << "section " << section << ": " << line;
  }
}

}  // namespace
}  // namespace qh
