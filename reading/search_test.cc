#include "qhelp/search.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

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
  const MatchResult m = matcher.Find(line, from);
  if (m.failed()) return "error";
  if (!m.matched()) return "-";
  return std::to_string(m.begin) + "-" + std::to_string(m.end);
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
      // A chapter line is matched as shown: without its form feed.
      {"^Chapter", regex, "\fChapter one", "1-8"},
      {"^\xE2\x99\x80", regex, "\fChapter", "-"},
      {"\xE2\x99\x80", {}, "\fChapter", "-"},
      {"ter", {}, "\fChapter", "5-8"},
      {"^\xE2\x99\x80", regex, "a line \f with a form feed", "-"},
      {"^\xE2\x99\x80", regex, "\f\fa second form feed is shown", "1-2"},
  };
  for (const auto& c : cases) {
    auto matcher = Make(c.pattern, c.options);
    ASSERT_NE(matcher, nullptr);
    EXPECT_EQ(Match(*matcher, c.line), c.match) << c.pattern << " in " << c.line;
  }
}

// Whole words and whole lines, as grep's -w and -x take them, of fixed
// strings and regular expressions alike.
TEST(SearchTest, WholeWordsAndLines) {
  using Syntax = MatchOptions::Syntax;
  using Whole = MatchOptions::Whole;
  const MatchOptions word{Syntax::kFixed, MatchOptions::Case::kSmart, Whole::kWord};
  const MatchOptions line{Syntax::kFixed, MatchOptions::Case::kSmart, Whole::kLine};
  const MatchOptions regex_word{Syntax::kRegex, MatchOptions::Case::kExact, Whole::kWord};
  const MatchOptions regex_line{Syntax::kRegex, MatchOptions::Case::kExact, Whole::kLine};
  const struct {
    std::string pattern;
    MatchOptions options;
    std::string line;
    std::string match;
  } cases[] = {
      {"box", word, "boxes, a box.", "9-12"},        // the first whole one
      {"box", word, "boxes, abox", "-"},
      {"box", word, "BOX_ box", "5-8"},              // the underscore is a letter of a word
      {"box", word, "\x82" "box caf\x82", "-"},      // so are accented ones
      {"a.b", word, "axb a.b", "4-7"},               // fixed: the dot is a dot
      {"(x)", word, "f(x) (x)", "5-8"},              // a letter before it is a word's
      {"caf\xC3\xA9", word, "un CAF\x90 noir", "3-7"},  // case folded as ever
      {"Chapter one", line, "Chapter one", "1-12"},   // a chapter line as shown
      {"chapter", line, "Chapter one", "-"},
      {"a line", line, "A LINE", "0-6"},
      {"b[aeiou]x", regex_word, "bix-box", "0-3"},
      {"b[aeiou]x", regex_word, "biox box", "5-8"},
      {"o+", regex_word, "foo ooo", "4-7"},
      {"a|b", regex_line, "ab", "-"},               // the alternation is bounded whole
      {"a|b", regex_line, "b", "0-1"},
      {"[0-9]+", regex_line, "123", "1-4"},
  };
  for (const auto& c : cases) {
    auto matcher = Make(c.pattern, c.options);
    ASSERT_NE(matcher, nullptr);
    EXPECT_EQ(Match(*matcher, c.line), c.match) << c.pattern << " in " << c.line;
  }
  std::string error;
  EXPECT_EQ(MakeMatcher("ab(", regex_word, &error), nullptr);
  EXPECT_EQ(error, "missing closing parenthesis at offset 3");  // in the pattern as typed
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

// A line the matcher cannot tell about (PCRE2 meets its match limit) is
// neither a match nor none: each reader of the matcher says so, in its
// place, and goes on.
class MatcherErrorTest : public ::testing::Test {
 protected:
  static std::string Hard() { return std::string(200, 'a') + "c x"; }
  void SetUp() override {
    MemoryPlatform build;
    build.SetFile("s.txt", "pre x\r\n\fOne\r\n" + Hard() + "\r\nx one\r\n\fTwo\r\n" + Hard() +
                               " \xC4\r\nx two\r\n");
    ASSERT_EQ(RunQbuild({"s.txt"}, build), 0);
    memory_.SetFile("f.HLX", build.FileBytes("s.HLX"));
    OpenError error;
    file_ = OpenHelpFile(memory_, "f.HLX", &error);
    ASSERT_NE(file_, nullptr);
    matcher_ = Make("(a|a)+d|x", {MatchOptions::Syntax::kRegex, MatchOptions::Case::kExact});
  }
  // "section:line" of a search's hit, its trouble, or "-".
  std::string Search(TextPlace from, Direction direction, unsigned threads) {
    SearchHit hit;
    bool found = false;
    MatchTrouble trouble;
    EXPECT_EQ(SearchFile(*file_, *matcher_, from, direction, false, &hit, &found, threads, &trouble),
              0);
    const std::string passed = " passing " + std::to_string(trouble.lines) + " " +
                               (trouble.lines ? MatchErrorText(trouble.error) : "");
    if (!found) return "-" + passed;
    return std::to_string(hit.place.section) + ":" + std::to_string(hit.place.line) + passed;
  }
  MemoryPlatform memory_;
  std::unique_ptr<HelpFile> file_;
  std::unique_ptr<Matcher> matcher_;
};

TEST_F(MatcherErrorTest, FindTellsTheErrorApart) {
  EXPECT_EQ(Match(*matcher_, Hard()), "error");
  EXPECT_EQ(Match(*matcher_, Hard() + " \xC4"), "error");  // the UTF-8 form of a line
  EXPECT_EQ(MatchErrorText(matcher_->Find(Hard(), 0).error), "match limit exceeded");
  EXPECT_EQ(Match(*matcher_, "a x"), "2-3");
  EXPECT_EQ(Match(*matcher_, "aaa"), "-");
}

TEST_F(MatcherErrorTest, MatchAllHandsEachLineToItsVisitorInOrder) {
  for (unsigned threads : {1u, 4u}) {
    std::string seen;
    const int code = MatchAll(
        *file_, *matcher_,
        [&](const Line& line) {
          seen += "match " + std::to_string(line.section) + ":" + std::to_string(line.number) + " ";
          return true;
        },
        threads, nullptr,
        [&](const Line& line, int error) {
          seen += "error " + std::to_string(line.section) + ":" + std::to_string(line.number) +
                  " (" + MatchErrorText(error) + ") ";
          return true;
        });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(seen, "match 0:0 error 1:1 (match limit exceeded) match 1:2 "
                    "error 2:1 (match limit exceeded) match 2:2 ");
    // Nothing to hear of them: the reading ends at the first, with an error.
    seen.clear();
    EXPECT_EQ(MatchAll(*file_, *matcher_, [&](const Line& line) {
                seen += std::to_string(line.section) + " ";
                return true;
              }, threads), kErrMatchFailed);
    EXPECT_EQ(seen, "0 ");
  }
}

TEST_F(MatcherErrorTest, SearchFileCountsTheLinesItPassesOver) {
  for (unsigned threads : {1u, 4u}) {
    using D = Direction;
    EXPECT_EQ(Search({0, 0}, D::kForward, threads), "1:2 passing 1 match limit exceeded");
    EXPECT_EQ(Search({1, 2}, D::kForward, threads), "2:2 passing 1 match limit exceeded");
    EXPECT_EQ(Search({2, 2}, D::kBackward, threads), "1:2 passing 1 match limit exceeded");
    EXPECT_EQ(Search({2, 1}, D::kBackward, threads), "1:2 passing 0 ");
    EXPECT_EQ(Search({2, 2}, D::kForward, threads), "- passing 0 ");
  }
  SearchHit hit;
  bool found = false;
  EXPECT_EQ(SearchFile(*file_, *matcher_, {0, 0}, Direction::kForward, false, &hit, &found),
            kErrMatchFailed);
  EXPECT_FALSE(found);
}

// MatchAll on threads gives what a plain walk of ReadAll gives: the same
// lines, places and damage, in the same order.
class MatchAllTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // About 2 MB of records: several blocks for several threads.
    std::string source = "front line 0\r\nfront line 1 \xC4\xC4\r\n";
    for (int k = 0; k < 600; ++k) {
      source += "\fChapter" + std::to_string(k) + " title\r\n";
      for (int i = 0; i < 100; ++i)
        source += "line " + std::to_string(i) + " of chapter " + std::to_string(k) +
                  (i % 7 == 0 ? " \xBA box \xBA" : " plain words here") +
                  std::string(static_cast<size_t>(i % 40), 'x') + "\r\n";
    }
    MemoryPlatform build;
    build.SetFile("s.txt", source);
    ASSERT_EQ(RunQbuild({"s.txt"}, build), 0);
    bytes_ = new std::string(build.FileBytes("s.HLX"));
    ASSERT_GT(bytes_->size(), 1536u * 1024);
  }
  static void TearDownTestSuite() { delete bytes_; }

  static std::string Key(const Line& line) {
    return std::to_string(line.section) + ":" + std::to_string(line.number) + "@" +
           std::to_string(line.position) + (line.sound() ? " " : " ! ") + line.bytes;
  }

  // The matches of a walk of ReadAll.
  static std::vector<std::string> Walked(HelpFile& file, const Matcher& matcher) {
    std::vector<std::string> keys;
    EXPECT_EQ(file.ReadAll([&](const Line& line) {
      if (line.damage != LineDamage::kCutOff && matcher.Find(line.bytes, 0).matched())
        keys.push_back(Key(line));
      return true;
    }), 0);
    return keys;
  }

  static std::vector<std::string> Matched(HelpFile& file, const Matcher& matcher,
                                          unsigned threads, MatchAllEnd* end = nullptr) {
    std::vector<std::string> keys;
    EXPECT_EQ(MatchAll(file, matcher, [&](const Line& line) {
      keys.push_back(Key(line));
      return true;
    }, threads, end), 0);
    return keys;
  }

  // A file opened through a platform that logs every call and can make
  // one fail.
  struct OnFaults {
    explicit OnFaults(const std::string& bytes) : faults(memory) {
      memory.SetFile("f.HLX", bytes);
      OpenError error;
      file = OpenHelpFile(faults, "f.HLX", &error);
    }
    MemoryPlatform memory;
    FaultPlatform faults;
    std::unique_ptr<HelpFile> file;
  };

  static std::string* bytes_;
};

std::string* MatchAllTest::bytes_ = nullptr;

TEST_F(MatchAllTest, GivesWhatAWalkGives) {
  const MatchOptions regex{MatchOptions::Syntax::kRegex, MatchOptions::Case::kExact};
  std::string damaged = *bytes_;
  for (size_t at = damaged.size() / 3; at < damaged.size(); at += damaged.size() / 5)
    damaged[at] ^= 0x40;  // some records damaged, some lengths off
  for (const std::string* bytes : {bytes_, &damaged}) {
    MemoryPlatform memory;
    memory.SetFile("f.HLX", *bytes);
    OpenError error;
    auto file = OpenHelpFile(memory, "f.HLX", &error);
    ASSERT_NE(file, nullptr);
    for (const auto& [pattern, options] :
         std::vector<std::pair<std::string, MatchOptions>>{
             {"line 7 ", {}}, {"e", {}}, {"\xE2\x95\x91 box", {}}, {"^line \\d+ of chapter 29\\d", regex},
             {"x{39}$", regex}, {"front", {}}}) {
      auto matcher = Make(pattern, options);
      const std::vector<std::string> walked = Walked(*file, *matcher);
      EXPECT_FALSE(walked.empty()) << pattern;
      for (unsigned threads : {1u, 4u, 0u})
        EXPECT_EQ(Matched(*file, *matcher, threads), walked) << pattern << " on " << threads;
    }
  }
}

// A section whose records fill several blocks: its lines are numbered
// from the section's start, whichever block they came in.
TEST_F(MatchAllTest, NumbersTheLinesOfASectionOverManyBlocks) {
  std::string source = "front line\r\n\fShort\r\nline in short\r\n\fLong\r\n";
  for (int i = 0; i < 60000; ++i) source += "line " + std::to_string(i) + " of long\r\n";
  source += "\fAfter\r\nline after\r\n";
  MemoryPlatform memory;
  memory.SetFile("s.txt", source);
  ASSERT_EQ(RunQbuild({"s.txt"}, memory), 0);
  OpenError error;
  auto file = OpenHelpFile(memory, "s.HLX", &error);
  ASSERT_NE(file, nullptr);
  ASSERT_GT(file->size(), 3u * 256 * 1024);
  for (const char* pattern : {"line", "7 of", "after"}) {
    auto matcher = Make(pattern);
    const std::vector<std::string> walked = Walked(*file, *matcher);
    for (unsigned threads : {1u, 4u})
      EXPECT_EQ(Matched(*file, *matcher, threads), walked) << pattern << " on " << threads;
  }
}

TEST_F(MatchAllTest, StopsWhenAskedAndTellsOfACut) {
  MemoryPlatform memory;
  memory.SetFile("f.HLX", bytes_->substr(0, bytes_->size() - 3));
  OpenError error;
  auto file = OpenHelpFile(memory, "f.HLX", &error);
  ASSERT_NE(file, nullptr);
  auto matcher = Make("line");
  size_t seen = 0;
  EXPECT_EQ(MatchAll(*file, *matcher, [&](const Line&) { return ++seen < 1000; }, 4), 0);
  EXPECT_EQ(seen, 1000u);
  MatchAllEnd end;
  Matched(*file, *matcher, 4, &end);
  EXPECT_TRUE(end.cut_off);
  Matched(*file, *Make("line 3 of"), 1, &end);
  EXPECT_TRUE(end.cut_off);
}

TEST_F(MatchAllTest, ReadFailureIsReturned) {
  OnFaults opened(*bytes_);
  HelpFile* file = opened.file.get();
  ASSERT_NE(file, nullptr);
  opened.faults.AddFault({FakeOp::kRead, 3, false, 5, -1, ""});  // the third block
  auto matcher = Make("line");
  size_t seen = 0;
  EXPECT_EQ(MatchAll(*file, *matcher, [&](const Line&) { return ++seen, true; }, 4), 5);
  // The matches of the blocks before the failure, and none after.
  EXPECT_GT(seen, 0u);
  EXPECT_LT(seen, Walked(*file, *matcher).size() / 3);
}

// SearchFile on threads finds what reading section after section finds:
// the first match after the place (forward) or the last before it
// (backward) in the order of the index, round the file when it wraps, in
// a sound file and in files whose index or records are damaged.
class SearchFileOnThreadsTest : public MatchAllTest {
 protected:
  // Entry k (from 1) begins at 27 k: its Offset at +21, its LineCount at +25.
  static void SetOffset(std::string& bytes, size_t k, uint32_t offset) {
    for (int i = 0; i < 4; ++i) bytes[27 * k + 21 + i] = static_cast<char>(offset >> (8 * i));
  }
  static uint32_t Offset(const std::string& bytes, size_t k) {
    uint32_t offset = 0;
    for (int i = 0; i < 4; ++i)
      offset |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[27 * k + 21 + i])) << (8 * i);
    return offset;
  }
  static void SetCount(std::string& bytes, size_t k, uint16_t count) {
    bytes[27 * k + 25] = static_cast<char>(count);
    bytes[27 * k + 26] = static_cast<char>(count >> 8);
  }

  static std::string Key(const SearchHit& hit) {
    return std::to_string(hit.place.section) + ":" + std::to_string(hit.place.line) + " " +
           std::to_string(hit.begin) + "-" + std::to_string(hit.end);
  }

  // Every match of each matcher, section after section, as ReadSection
  // reads them.
  static std::vector<std::vector<SearchHit>> AllMatches(
      HelpFile& file, const std::vector<std::unique_ptr<Matcher>>& matchers) {
    std::vector<std::vector<SearchHit>> all(matchers.size());
    for (size_t s = 0; s < file.section_count(); ++s)
      EXPECT_EQ(file.ReadSection(s, 0, [&](const Line& line) {
        for (size_t m = 0; m < matchers.size(); ++m)
          if (const MatchResult r = matchers[m]->Find(line.bytes, 0); r.matched())
            all[m].push_back({{line.section, line.number}, r.begin, r.end});
        return true;
      }), 0);
    return all;
  }

  // What a search from `from` finds among all: "-" for nothing.
  static std::string Expected(const std::vector<SearchHit>& all, TextPlace from,
                              Direction direction, bool wrap) {
    auto before = [](TextPlace a, TextPlace b) {
      return a.section != b.section ? a.section < b.section : a.line < b.line;
    };
    if (all.empty()) return "-";
    if (direction == Direction::kForward) {
      for (const SearchHit& hit : all)
        if (before(from, hit.place)) return Key(hit);
      return wrap ? Key(all.front()) : "-";
    }
    for (size_t i = all.size(); i-- > 0;)
      if (before(all[i].place, from)) return Key(all[i]);
    return wrap ? Key(all.back()) : "-";
  }
};

TEST_F(SearchFileOnThreadsTest, FindsWhatReadingSectionAfterSectionFinds) {
  const std::string& sound = *bytes_;
  std::string longer = sound;  // chapter 10 runs on into chapter 11
  SetCount(longer, 10, 105);
  std::string shifted = sound;  // chapter 200 begins inside a record
  SetOffset(shifted, 200, Offset(sound, 200) + 1);
  std::string reordered = sound;  // chapters 300 and 301 out of file order; 450 empty
  SetOffset(reordered, 300, Offset(sound, 301));
  SetOffset(reordered, 301, Offset(sound, 300));
  SetCount(reordered, 450, 0);
  std::string damaged = sound;  // some records damaged, some lengths off
  for (size_t at = damaged.size() / 3; at < damaged.size(); at += damaged.size() / 5)
    damaged[at] ^= 0x40;
  const std::string cut = sound.substr(0, sound.size() - 3);  // the last record cut off

  const MatchOptions regex{MatchOptions::Syntax::kRegex, MatchOptions::Case::kExact};
  // Close matches everywhere; matches far apart; titles near the end, a
  // cut-off line (which is empty) and a line before the chapters.
  const char* patterns[] = {"box", "line 42 of chapter 4", "^\\fChapter59\\d |^$|^front line 1"};
  std::vector<std::unique_ptr<Matcher>> matchers;
  matchers.push_back(Make(patterns[0]));
  matchers.push_back(Make(patterns[1]));
  matchers.push_back(Make(patterns[2], regex));
  const TextPlace places[] = {{0, 1}, {201, 0}, {301, 50}, {601, 0}};
  const std::pair<const char*, const std::string*> files[] = {
      {"sound", &sound},         {"longer", &longer},   {"shifted", &shifted},
      {"reordered", &reordered}, {"damaged", &damaged}, {"cut", &cut}};
  for (const auto& [name, bytes] : files) {
    MemoryPlatform memory;
    memory.SetFile("f.HLX", *bytes);
    OpenError error;
    auto file = OpenHelpFile(memory, "f.HLX", &error);
    ASSERT_NE(file, nullptr);
    const std::vector<std::vector<SearchHit>> all = AllMatches(*file, matchers);
    // Without wrapping only on the sound file: it only ends a search sooner.
    const std::vector<bool> wraps =
        bytes == &sound ? std::vector<bool>{false, true} : std::vector<bool>{true};
    for (size_t m = 0; m < matchers.size(); ++m)
      for (const TextPlace& from : places)
        for (Direction direction : {Direction::kForward, Direction::kBackward})
          for (bool wrap : wraps) {
            SearchHit hit;
            bool found = false;
            ASSERT_EQ(SearchFile(*file, *matchers[m], from, direction, wrap, &hit, &found, 4), 0);
            EXPECT_EQ(found ? Key(hit) : "-", Expected(all[m], from, direction, wrap))
                << name << ", " << patterns[m] << " from " << from.section << ":" << from.line
                << (direction == Direction::kForward ? " forward" : " backward")
                << (wrap ? ", wrapping" : "");
          }
  }
}

// A search whose match lies close by reads little of the file, forward
// and backward; a read that fails ends a search with its code.
TEST_F(SearchFileOnThreadsTest, ReadsLittleForAMatchCloseByAndReturnsAFailure) {
  OnFaults logged(*bytes_);
  HelpFile* file = logged.file.get();
  ASSERT_NE(file, nullptr);
  auto asked = [&] {
    size_t bytes = 0;
    for (const std::string& call : logged.faults.log())
      if (call.rfind("read ", 0) == 0) bytes += std::stoul(call.substr(11));
    return bytes;
  };
  // Chapter k is section k + 1; its line i is the section's line i + 1.
  const struct {
    const char* pattern;
    Direction direction;
    TextPlace hit;
  } cases[] = {{"line 5 of chapter 301 ", Direction::kForward, {302, 6}},
               {"line 5 of chapter 298 ", Direction::kBackward, {299, 6}}};
  for (const auto& c : cases) {
    const size_t before = asked();
    SearchHit hit;
    bool found = false;
    ASSERT_EQ(SearchFile(*file, *Make(c.pattern), {301, 50}, c.direction, true, &hit, &found, 4),
              0);
    ASSERT_TRUE(found) << c.pattern;
    EXPECT_EQ(hit.place.section, c.hit.section);
    EXPECT_EQ(hit.place.line, c.hit.line);
    EXPECT_LE(asked() - before, 64u * 1024) << c.pattern;
  }

  OnFaults failing(*bytes_);
  file = failing.file.get();
  ASSERT_NE(file, nullptr);
  failing.faults.AddFault({FakeOp::kRead, 5, true, 5, -1, ""});  // the third read of records on
  for (Direction direction : {Direction::kForward, Direction::kBackward}) {
    SearchHit hit;
    bool found = true;
    EXPECT_EQ(SearchFile(*file, *Make("qzxvjw"), {1, 0}, direction, true, &hit, &found, 4), 5);
    EXPECT_FALSE(found);
  }
}

}  // namespace
}  // namespace qh
