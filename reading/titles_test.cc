#include "qhelp/titles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "qhelp/help_file_on.h"
#include "tests/compiled_help.h"

namespace qh {
namespace {

TEST(TitlesTest, TheRestOfTheChapterLine) {
  const struct {
    std::string line, title;
    bool cut;
  } cases[] = {
      {"\fSHELL GRAMMAR", "GRAMMAR", false},
      {"\fNames and Addresses                                        Page 3",
       "and Addresses Page 3", false},
      {"\fIntro", "", false},
      {"\f", "", false},
      {"\f Begins with a blank", "Begins with a blank", false},  // no name, all title
      {"\fTab\tin the name", "the name", false},  // only a blank ends a name
      {"\fAVeryLongNameOfMoreThan20 and then", "and then", false},  // the whole word goes
      {std::string("\fX \t a\0b  \t", 10), "a b", false},
      {"\fX " + std::string(70, 'y'), std::string(kTitleChars, 'y'), true},
      {"\fX " + std::string(59, 'y') + " zz", std::string(59, 'y'), true},
      {"no chapter line", "", false},
      {" \fnor this", "", false},
  };
  for (const auto& c : cases) {
    const ChapterTitle title = TitleOf(c.line);
    EXPECT_EQ(title.text, c.title) << c.line;
    EXPECT_EQ(title.cut, c.cut) << c.line;
  }
}

// Three chapters named SHELL, an unnamed one, and one whose records lie
// outside the file.
const char kShared[] =
    "before\r\n"
    "\fSHELL GRAMMAR\r\nsimple commands\r\n"
    "\fHISTORY\r\nthe history list\r\n"
    "\fSHELL BUILTIN COMMANDS\r\n: [arguments]\r\n"
    "\f\r\n\r\n  the start of  the text\r\n"
    "\fSHELL\r\nlast\r\n";

struct SharedFile {
  MemoryPlatform memory;
  std::unique_ptr<HelpFile> file;

  explicit SharedFile(const std::string& bytes) {
    memory.SetFile("f.HLX", bytes);
    OpenError error;
    file = OpenHelpFileOn(memory, "f.HLX", &error);
    EXPECT_NE(file, nullptr) << error.message;
  }
};

TEST(TitlesTest, HeadingsAndTheChapterList) {
  SharedFile f(CompiledHelp(kShared));
  std::vector<ChapterHeading> headings;
  ASSERT_EQ(ReadHeadings(*f.file, &headings), 0);
  std::vector<std::string> texts;
  for (const ChapterHeading& h : headings) texts.push_back(HeadingText(h));
  EXPECT_EQ(texts, (std::vector<std::string>{"SHELL GRAMMAR", "HISTORY", "SHELL BUILTIN COMMANDS",
                                             "(no name) the start of the text", "SHELL"}));
  std::string menu;
  for (const MenuLine& line : ChapterMenu(headings)) {
    menu += std::to_string(line.chapter) + "|" + line.bytes.substr(0, line.begin) + "|" +
            line.bytes.substr(line.begin) + "\n";
  }
  EXPECT_EQ(menu,
            "0||Chapters:\n"
            "1|  1  |SHELL GRAMMAR\n"
            "2|  2  |HISTORY\n"
            "3|  3  |SHELL BUILTIN COMMANDS\n"
            "4|  4  |(no name) the start of the text\n"
            "5|  5  |SHELL\n");
}

TEST(TitlesTest, ANoteNamesEveryChapterOfASharedName) {
  SharedFile f(CompiledHelp(kShared));
  std::string note;
  ASSERT_EQ(SharedNameNote(*f.file, 1, &note), 0);
  EXPECT_EQ(note, "3 chapters are named SHELL: #1 SHELL GRAMMAR, #3 SHELL BUILTIN COMMANDS, "
                  "#5 SHELL; showing #1");
  for (size_t unique : {2, 4, 6}) {
    EXPECT_EQ(SharedNameNote(*f.file, unique, &note), 0);
    EXPECT_EQ(note, "") << unique;
  }
  // Six of a name, with long titles: five are named.
  std::string source;
  for (int k = 1; k <= 6; ++k)
    source += "\fDetails of part " + std::to_string(k) + ", " + std::string(40, 'x') + "\r\n";
  SharedFile six(CompiledHelp(source));
  ASSERT_EQ(SharedNameNote(*six.file, 1, &note), 0);
  const std::string head =
      "6 chapters are named Details: #1 Details of part 1, " + std::string(21, 'x') + "..., #2 ";
  EXPECT_EQ(note.substr(0, head.size()), head);
  const std::string tail = "#5 Details of part 5, " + std::string(21, 'x') + "..., ...; showing #1";
  ASSERT_GT(note.size(), tail.size());
  EXPECT_EQ(note.substr(note.size() - tail.size()), tail);
}

// A chapter's name and title, begun, find it: where the name is shared.
TEST(TitlesTest, HeadingsFindTheirChapters) {
  SharedFile f(CompiledHelp(kShared));
  std::vector<ChapterHeading> headings;
  ASSERT_EQ(ReadHeadings(*f.file, &headings), 0);
  const std::pair<std::string, std::vector<size_t>> cases[] = {
      {"SHELL B", {3}},
      {"shell builtin commands", {3}},
      {"SHELL ", {1, 3}},  // SHELL alone has no title to begin
      {"SHELL", {1, 3, 5}},
      {"history", {2}},
      {"(no name) the", {4}},
      {"GRAMMAR", {}},
      {"", {}},
  };
  for (const auto& [typed, chapters] : cases)
    EXPECT_EQ(ChaptersHeaded(headings, typed), chapters) << typed;
}

// The chapter line of a chapter is one small read; a chapter outside the
// file is named, without a title.
TEST(TitlesTest, HeadingsReadOnlyTheChapterLines) {
  std::string bytes = CompiledHelp(kShared);
  // Entry 2 (HISTORY) at 54: its Offset at +21, far past the records.
  bytes[54 + 21 + 3] = 0x10;
  SharedFile f(bytes);
  FaultPlatform logged(f.memory);
  OpenError error;
  auto file = OpenHelpFileOn(logged, "f.HLX", &error);
  ASSERT_NE(file, nullptr);
  std::vector<ChapterHeading> headings;
  const size_t before = logged.log().size();
  ASSERT_EQ(ReadHeadings(*file, &headings), 0);
  EXPECT_EQ(HeadingText(headings[1]), "HISTORY");
  EXPECT_EQ(HeadingText(headings[2]), "SHELL BUILTIN COMMANDS");
  size_t reads = 0;
  for (size_t i = before; i < logged.log().size(); ++i)
    if (logged.log()[i].rfind("read ", 0) == 0) ++reads;
  EXPECT_EQ(reads, 4u + 1u);  // four chapter lines, and the unnamed one's excerpt
}

}  // namespace
}  // namespace qh
