// qhelp list --names: one line a chapter that qhelp show takes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/qhelp_test_support.h"

namespace qh {
namespace {

// Chapter names of every awkward shape qbuild lets through (only a blank
// ends a name), and one with a blank, which only an edited index holds.
constexpr char kOddSource[] =
    "\fTwo_words\r\n1\r\n"
    "\fit's\r\n2\r\n"
    "\fsay\"hi\"\r\n3\r\n"
    "\fback\\slash\r\n4\r\n"
    "\fit's\r\n5 (the name again)\r\n"
    "\f#1\r\n6 (reads as a number)\r\n"
    "\f\x82t\x82\r\n7\r\n"
    "\fesc\x1B[m\r\n8\r\n"
    "\ftab\there\r\n9\r\n"
    "\f\r\n10 (no name)\r\n"
    "\f-dash\r\n11\r\n"
    "\fnul\0x\r\n12\r\n"
    "\fIt's\r\n13 (the name in other case)\r\n";

class ListNames : public QhelpRunTest {
 protected:
  void SetUp() override {
    QhelpRunTest::SetUp();
    std::string compiled = CompiledHelp(std::string(kOddSource, sizeof kOddSource - 1));
    compiled.replace(compiled.find("Two_words"), 9, "Two words");
    memory_.SetFile("odd.HLX", compiled);
  }
};

TEST_F(ListNames, GivesEachNameAsTypedOrTheNumber) {
  const Outcome run = Qhelp({"list", "--names", "odd.HLX"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "Two words\n"
            "it's\n"
            "say\"hi\"\n"
            "back\\slash\n"
            "#5\n"
            "#6\n"
            "\xC3\xA9t\xC3\xA9\n"          // été
            "esc\xE2\x86\x90[m\n"          // ESC as its screen graphic
            "#9\n"
            "#10\n"
            "-dash\n"
            "#12\n"
            "It's\n");

  EXPECT_EQ(Qhelp({"list", "--names", "s.HLX"}).out, "One\nTwo\n-dash\n\xE2\x94\x80" "box\n#5\n");
}

// The promise scripts and the completions rely on: each line, given to
// show, shows its own chapter.
TEST_F(ListNames, ShowFindsTheChapterOfEachLine) {
  const std::string listed = Qhelp({"list", "--names", "odd.HLX"}).out;
  size_t number = 0;
  for (size_t at = 0, end; (end = listed.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = listed.substr(at, end - at);
    ++number;
    const Outcome by_line = Qhelp({"show", "--raw", "odd.HLX", "--", line});
    const Outcome by_number = Qhelp({"show", "--raw", "odd.HLX", "#" + std::to_string(number)});
    EXPECT_EQ(by_line.code, 0) << line << ": " << by_line.err;
    EXPECT_EQ(by_line.out, by_number.out) << line;
    // The chapter's text begins with its number.
    const size_t text = by_line.out.find("\r\n") + 2;
    const size_t end_of_number = by_line.out.find_first_of(" \r", text);
    EXPECT_EQ(by_line.out.substr(text, end_of_number - text), std::to_string(number)) << line;
  }
  EXPECT_EQ(number, 13u);
}

TEST_F(ListNames, TakesOneFileAndTellsWhatItCannotRead) {
  Outcome run = Qhelp({"list", "--names", "odd.HLX", "s.HLX"});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("list: --names takes one FILE.HLX"), std::string::npos) << run.err;

  memory_.SetFile("plain.HLX", CompiledHelp("no chapters\r\n"));
  run = Qhelp({"list", "--names", "plain.HLX"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "");

  memory_.SetFile("short.HLX", "!QUELM");
  run = Qhelp({"list", "--names", "short.HLX"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("qhelp: short.HLX: not a compiled help file"), std::string::npos);

  run = Qhelp({"list", "--names", "none.HLX"});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("qhelp: none.HLX: cannot "), std::string::npos) << run.err;
}

}  // namespace
}  // namespace qh
