#include "qhelp/links.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qh
