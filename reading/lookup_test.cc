#include "qhelp/lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qh {
namespace {

std::vector<Chapter> Chapters(const std::vector<std::string>& names) {
  std::vector<Chapter> chapters;
  for (size_t k = 1; k <= names.size(); ++k) {
    Chapter c;
    c.number = k;
    c.name = names[k - 1];
    chapters.push_back(c);
  }
  return chapters;
}

const std::vector<Chapter> kChapters = Chapters(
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
  EXPECT_EQ(LookUpChapter(kChapters, "Idnex").candidates, (std::vector<size_t>{5}));
  EXPECT_EQ(LookUpChapter(kChapters, "Twelf").candidates, (std::vector<size_t>{6}));
  EXPECT_TRUE(LookUpChapter(kChapters, "zzzzzz").candidates.empty());
}

TEST(LookupTest, FileWithoutChaptersHasOnlySectionZero) {
  EXPECT_EQ(LookUpChapter({}, "#0").result, R::kFound);
  EXPECT_EQ(LookUpChapter({}, "#1").result, R::kNotFound);
  EXPECT_EQ(LookUpChapter({}, "1").result, R::kNotFound);
}

}  // namespace
}  // namespace qh
