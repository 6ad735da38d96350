/*
 * Checks the lookup rules, the candidates and the wording of the messages, mostly against one
 * shared list of ten chapters. Its names are chosen to compete: two differ in case only, one is
 * made of digits, one is empty and one fills all twenty characters. The expected numbers are
 * one-based places in that list, so a name inserted or moved changes them.
 */
#include "qhelp/lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reading/chapters_for_test.h"

namespace qh {
namespace {

// The eighth name is empty and can be reached by number only. The ninth is a word in code page
// 437, where 0x82 is a small e with an acute accent.
const std::vector<Chapter> kChapters = ChaptersNamed(
    {"S8_Termination.", "S8_Start", "Intro", "intro", "Index", "Twelve", "12", "",
     "\x82t\x82", "ABCDEFGHIJKLMNOPQRST"});

using R = ChapterLookup::Result;
using How = ChapterLookup::How;

TEST(LookupTest, FindsByEachRuleInOrder) {
  struct Case {
    std::string typed;
    R result;
    How how;
    size_t section;
  };
  // The rows follow the order of the rules. "S8_T" fits one name, while "S8" fits two and is
  // ambiguous.
  const Case cases[] = {
      {"Intro", R::kFound, How::kExact, 3},
      {"intro", R::kFound, How::kExact, 4},
      {"INTRO", R::kFound, How::kCaseless, 3},
      {"s8_termination.", R::kFound, How::kCaseless, 1},
      {"S8_T", R::kFound, How::kPrefix, 1},
      {"s8_st", R::kFound, How::kPrefix, 2},
      {"Tw", R::kFound, How::kPrefix, 6},
      {"#0", R::kFound, How::kNumber, 0},
      {"#6", R::kFound, How::kNumber, 6},
      {"#10", R::kFound, How::kNumber, 10},
      {"12", R::kFound, How::kExact, 7},   // a name before a number
      {"9", R::kFound, How::kNumber, 9},   // no chapter is called 9
      {"0", R::kFound, How::kNumber, 0},
      {"\xC3\xA9t\xC3\xA9", R::kFound, How::kExact, 9},  // typed in UTF-8
      {"\x90T\x90", R::kFound, How::kCaseless, 9},        // code page 437 capitals
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", R::kFound, How::kExact, 10},  // cut to 20
      {"#11", R::kNotFound, How::kNone, 0},
      {"#", R::kNotFound, How::kNone, 0},
      {"", R::kNotFound, How::kNone, 0},
      {"S8", R::kAmbiguous, How::kNone, 0},
      {"In", R::kAmbiguous, How::kNone, 0},
      {"in", R::kFound, How::kPrefix, 4},  // one name has it in this case
  };
  for (const Case& c : cases) {
    const ChapterLookup found = LookUpChapter(kChapters, c.typed);
    EXPECT_EQ(found.result, c.result) << c.typed;
    EXPECT_EQ(found.how, c.how) << c.typed;
    // For a miss the section in the row is only a filler, so it is not compared.
    if (c.result == R::kFound) {
      EXPECT_EQ(found.section, c.section) << c.typed;
    }
  }
}

TEST(LookupTest, AmbiguousPrefixListsEachNameOnce) {
  EXPECT_EQ(LookUpChapter(kChapters, "S8").candidates, (std::vector<size_t>{1, 2}));
  // "Intro" and "intro" differ in case only: the prefix fits three names.
  EXPECT_EQ(LookUpChapter(kChapters, "IN").candidates, (std::vector<size_t>{3, 4, 5}));
}

TEST(LookupTest, MissSuggestsTheNearestNames) {
  // One swap of neighbours turns "Idnex" into "Index", well within the limit of two for five
  // letters.
  EXPECT_EQ(LookUpChapter(kChapters, "Idnex").candidates, (std::vector<size_t>{5}));
  EXPECT_EQ(LookUpChapter(kChapters, "Twelf").candidates, (std::vector<size_t>{6}));
  // No name has a z, so each is at least six edits away, against a limit of two.
  EXPECT_TRUE(LookUpChapter(kChapters, "zzzzzz").candidates.empty());
}

TEST(LookupTest, ProblemsSayWhatFitsOrWhatIsNear) {
  const auto problem = [](const std::vector<Chapter>& chapters, const std::string& typed) {
    return LookupProblem(chapters, typed, LookUpChapter(chapters, typed));
  };
  EXPECT_EQ(problem(kChapters, "S8"),
            "\"S8\" begins 2 chapter names: S8_Termination. (#1) and S8_Start (#2); type more "
            "of the name");
  EXPECT_EQ(problem(kChapters, "Idnex"), "no chapter \"Idnex\"; did you mean Index (#5)?");
  EXPECT_EQ(problem(kChapters, "zzzzzz"), "no chapter \"zzzzzz\"");
  // Names in code page 437 come out in UTF-8; what was typed is made safe.
  EXPECT_EQ(problem(kChapters, "\xC3\xA9tx"),
            "no chapter \"\xC3\xA9tx\"; did you mean \xC3\xA9t\xC3\xA9 (#9)?");
  const auto many = ChaptersNamed({"a1", "a2", "a3", "a4", "a5", "a6"});
  // The count is that of all six names, though only five are listed.
  EXPECT_EQ(problem(many, "a"),
            "\"a\" begins 6 chapter names: a1 (#1), a2 (#2), a3 (#3), a4 (#4), a5 (#5), ...; "
            "type more of the name");
  EXPECT_EQ(problem(kChapters, "\x1b[2J"), "no chapter \"\\x1B[2J\"");
}

TEST(LookupTest, FileWithoutChaptersHasOnlySectionZero) {
  // With an empty list only 0 passes the test n <= chapters.size().
  EXPECT_EQ(LookUpChapter({}, "#0").result, R::kFound);
  EXPECT_EQ(LookUpChapter({}, "#1").result, R::kNotFound);
  EXPECT_EQ(LookUpChapter({}, "1").result, R::kNotFound);
}

}  // namespace
}  // namespace qh
