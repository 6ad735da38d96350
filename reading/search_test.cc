#include "qhelp/search.h"

#include <gtest/gtest.h>

#include <string>

#include "compiler/qbuild_driver.h"
#include "platform/fake_platform.h"
#include "reading/help_file_impl.h"

namespace qh {
namespace {

std::unique_ptr<Matcher> Make(const std::string& pattern, MatchOptions options = {}) {
  std::string error;
  auto matcher = MakeMatcher(pattern, options, &error);
  EXPECT_NE(matcher, nullptr) << error;
  return matcher;
}

// "begin-end", or "-" without a match.
std::string Match(const Matcher& matcher, const std::string& line, size_t from = 0) {
  size_t begin, end;
  if (!matcher.Find(line, from, &begin, &end)) return "-";
  return std::to_string(begin) + "-" + std::to_string(end);
}

TEST(SearchTest, MatchersCountInCharacters) {
  const MatchOptions regex{MatchOptions::Syntax::kRegex, MatchOptions::Case::kSmart};
  const MatchOptions exact{MatchOptions::Syntax::kFixed, MatchOptions::Case::kExact};
  const struct {
    std::string pattern;
    MatchOptions options;
    std::string line;
    std::string match;
  } cases[] = {
      {"box", {}, "a BOX here", "2-5"},                     // smart case: no capital
      {"Box", {}, "a BOX here Box", "11-14"},               // a capital: exact
      {"box", exact, "a BOX", "-"},
      {"\xE2\x94\x80\xE2\x94\x80", {}, "\xDA\xC4\xC4\xBF", "1-3"},  // typed as the screen shows
      {"\xE2\x80\x94", {}, "a - b", "-"},                  // no code page 437 form
      {"\xC3\xA9t\xC3\xA9", {}, "x \x90T\x90", "2-5"},  // accented capitals fold too
      {"b.x", regex, "\xC4\xC4 bOx", "3-6"},
      {"\xE2\x94\x80+", regex, "a\xC4\xC4\xC4z", "1-4"},     // regex on the UTF-8 form
      {"^\xE2\x99\x80", regex, "\fChapter", "0-1"},          // the form feed as shown
  };
  for (const auto& c : cases) {
    auto matcher = Make(c.pattern, c.options);
    ASSERT_NE(matcher, nullptr);
    EXPECT_EQ(Match(*matcher, c.line), c.match) << c.pattern << " in " << c.line;
  }
}

TEST(SearchTest, BadRegexIsRefusedWithAMessage) {
  std::string error;
  EXPECT_EQ(MakeMatcher("(", {MatchOptions::Syntax::kRegex, MatchOptions::Case::kExact}, &error),
            nullptr);
  EXPECT_FALSE(error.empty());
}

class SearchFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MemoryPlatform build;
    build.SetFile("s.txt",
                  "pre hit\r\n\fOne\r\nhit a\r\nmiss\r\n\fTwo\r\nmiss\r\nhit b\r\n\fThree\r\n");
    ASSERT_EQ(RunQbuild({"s.txt"}, build), 0);
    memory_.SetFile("f.HLX", build.FileBytes("s.HLX"));
    OpenError error;
    file_ = OpenHelpFile(memory_, "f.HLX", &error);
    ASSERT_NE(file_, nullptr);
    matcher_ = Make("hit");
  }

  // "section:line", or "-".
  std::string Next(TextPlace from, Direction direction, bool wrap) {
    SearchHit hit;
    bool found = false;
    EXPECT_EQ(SearchFile(*file_, *matcher_, from, direction, wrap, &hit, &found), 0);
    if (!found) return "-";
    return std::to_string(hit.place.section) + ":" + std::to_string(hit.place.line);
  }

  MemoryPlatform memory_;
  std::unique_ptr<HelpFile> file_;
  std::unique_ptr<Matcher> matcher_;
};

TEST_F(SearchFileTest, GoesOnThroughTheSectionsAndWraps) {
  using D = Direction;
  EXPECT_EQ(Next({0, 0}, D::kForward, false), "1:1");
  EXPECT_EQ(Next({1, 1}, D::kForward, false), "2:2");
  EXPECT_EQ(Next({2, 2}, D::kForward, false), "-");
  EXPECT_EQ(Next({2, 2}, D::kForward, true), "0:0");
  EXPECT_EQ(Next({3, 0}, D::kForward, true), "0:0");
  EXPECT_EQ(Next({2, 2}, D::kBackward, false), "1:1");
  EXPECT_EQ(Next({1, 1}, D::kBackward, false), "0:0");
  EXPECT_EQ(Next({0, 0}, D::kBackward, false), "-");
  EXPECT_EQ(Next({0, 0}, D::kBackward, true), "2:2");
}

TEST_F(SearchFileTest, OnlyMatchWrapsToItself) {
  matcher_ = Make("pre");
  EXPECT_EQ(Next({0, 0}, Direction::kForward, true), "0:0");
  EXPECT_EQ(Next({0, 0}, Direction::kBackward, true), "0:0");
}

}  // namespace
}  // namespace qh
