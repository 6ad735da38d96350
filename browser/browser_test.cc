#include "browser/browser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "qhelp/help_file_in_memory.h"
#include "qhelp/help_file_on.h"
#include "tests/compiled_help.h"

namespace qh {
namespace {

std::string Lines(const std::string& stem, int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += stem + std::to_string(i) + "\r\n";
  return out;
}

const std::string kSource =
    "Before the chapters.\r\n"
    "See Intro.\r\n"
    "\fIntro The start\r\n"
    "Go to Second or Third.\r\n"
    "Or (Index), or nothing.\r\n"
    "\fSecond\r\n" + Lines("line ", 1, 30) +
    "\fThird\r\n"
    "a\ttab\r\n"
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!\r\n"
    "\xC9\xCD\xCD\xBB\r\n"
    "\xC8\xCD\xCD\xBC\r\n"
    "\f\r\n"
    "\r\n"
    "  words of an unnamed chapter\r\n"
    "\fIndexing\r\n"
    "about indexing\r\n"
    "\fIndex\r\n"
    "every chapter: Intro Second Third\r\n";

struct Session {
  std::unique_ptr<HelpFile> file, keys;
  std::unique_ptr<Browser> browser;

  explicit Session(const std::string& bytes, int width = 40, int height = 8) {
    OpenError error;
    file = OpenHelpFileInMemory(bytes, &error);
    EXPECT_NE(file, nullptr) << error.message;
    keys = OpenHelpFileInMemory(CompiledHelp("\fKeys\r\nq quits\r\n"), &error);
    browser = std::make_unique<Browser>(*file, "s.HLX", keys.get(), width, height);
  }

  Session& Type(const std::string& keys_typed) {
    std::vector<Event> events;
    EXPECT_TRUE(ParseEvents(keys_typed, &events)) << keys_typed;
    for (const Event& e : events) browser->Handle(e);
    return *this;
  }
  std::string Text() const { return browser->Render().Text(); }
  std::string Styles(int row) const { return browser->Render().RowStyles(row); }
};

const char kReminder[] = "q quit  / search  i chapters  c go to  T\n";
// The first screen: the two lines before the first chapter and the list
// of chapters after them.
const std::string kTop =
    "s.HLX: before the first chapter   1-6/10\n"
    "Before the chapters.\nSee Intro.\n\nChapters:\n  1  Intro The start\n  2  Second\n";

class BrowserTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { bytes_ = new std::string(CompiledHelp(kSource)); }
  static void TearDownTestSuite() { delete bytes_; }
  static std::string* bytes_;
};
std::string* BrowserTest::bytes_ = nullptr;

struct ScreenCase {
  const char* keys;
  std::string screen;
};

void ExpectScreens(const std::string& bytes, const std::vector<ScreenCase>& cases) {
  for (const ScreenCase& c : cases) {
    Session s(bytes);
    s.Type(c.keys);
    EXPECT_EQ(s.Text(), c.screen) << "keys: " << c.keys;
  }
}

TEST_F(BrowserTest, OpensAtTheTopAndPages) {
  ExpectScreens(*bytes_, {
      {"", kTop + std::string(kReminder)},
      {"]", "s.HLX: Intro                   1/6 1-3/3\n"
            "Intro The start\n"
            "Go to Second or Third.\n"
            "Or (Index), or nothing.\n\n\n\n" + std::string(kReminder)},
      {"]]<PgDn>", "s.HLX: Second                2/6 7-12/31\n"
                   "line 6\nline 7\nline 8\nline 9\nline 10\nline 11\n" + std::string(kReminder)},
      {"]]<PgDn> b<Down>jj<Up>", "s.HLX: Second                2/6 9-14/31\n"
                   "line 8\nline 9\nline 10\nline 11\nline 12\nline 13\n" + std::string(kReminder)},
      {"]]G", "s.HLX: Second               2/6 26-31/31\n"
              "line 25\nline 26\nline 27\nline 28\nline 29\nline 30\n" + std::string(kReminder)},
      {"]]G<Down>", "s.HLX: Second               2/6 26-31/31\n"
                    "line 25\nline 26\nline 27\nline 28\nline 29\nline 30\n"
                    "end of the chapter: Space reads on\n"},
      {"]]Gg", "s.HLX: Second                 2/6 1-6/31\n"
               "Second\nline 1\nline 2\nline 3\nline 4\nline 5\n" + std::string(kReminder)},
      {"]]<End><Home>d", "s.HLX: Second                 2/6 4-9/31\n"
                         "line 3\nline 4\nline 5\nline 6\nline 7\nline 8\n" + std::string(kReminder)},
      // Tabs fill to the next multiple of eight; a long line scrolls sideways.
      {"]]]", "s.HLX: Third                   3/6 1-5/5\n"
              "Third\n"
              "a       tab\n"
              "0123456789abcdefghijklmnopqrstuvwxyzABCD\n"
              "╔══╗\n"
              "╚══╝\n\n" + std::string(kReminder)},
      {"]]]<Right>", "s.HLX: Third               3/6 1-5/5 >21\n"
                     "\n\n"
                     "klmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX\n"
                     "\n\n\n" + std::string(kReminder)},
      {"]]]<Right><Right><Right>", "s.HLX: Third               3/6 1-5/5 >61\n"
                                   "\n\nYZ!\n\n\n\n" + std::string(kReminder)},
      {"]]]<Right><Left>", "s.HLX: Third                   3/6 1-5/5\n"
                           "Third\n"
                           "a       tab\n"
                           "0123456789abcdefghijklmnopqrstuvwxyzABCD\n"
                           "╔══╗\n"
                           "╚══╝\n\n" + std::string(kReminder)},
      {"[", kTop + "this is the first chapter\n"},
      {"]]]]", "s.HLX     chapter 4 of 6, lines 1-3 of 3\n"
               "\n\n  words of an unnamed chapter\n\n\n\n" + std::string(kReminder)},
      {"]]]]]]]", "s.HLX: Index                   6/6 1-2/2\n"
                  "Index\nevery chapter: Intro Second Third\n\n\n\n\n"
                  "this is the last chapter\n"},
      {"]]]]]]t", kTop + std::string(kReminder)},
      {"x", kTop + "no such key: h shows the keys\n"},
  });
}

TEST_F(BrowserTest, LinksAreChosenFollowedAndComeBack) {
  ExpectScreens(*bytes_, {
      {"]<Tab>", "s.HLX: Intro                   1/6 1-3/3\n"
                 "Intro The start\n"
                 "Go to Second or Third.\n"
                 "Or (Index), or nothing.\n\n\n\n"
                 "Enter: Second\n"},
      {"]<S-Tab>", "s.HLX: Intro                   1/6 1-3/3\n"
                   "Intro The start\n"
                   "Go to Second or Third.\n"
                   "Or (Index), or nothing.\n\n\n\n"
                   "Enter: Index\n"},
      {"]<Tab><Tab><Tab><Tab>", "s.HLX: Intro                   1/6 1-3/3\n"
                                "Intro The start\n"
                                "Go to Second or Third.\n"
                                "Or (Index), or nothing.\n\n\n\n"
                                "Enter: Second\n"},
      {"]<Tab><Tab><Enter>", "s.HLX: Third                   3/6 1-5/5\n"
                             "Third\n"
                             "a       tab\n"
                             "0123456789abcdefghijklmnopqrstuvwxyzABCD\n"
                             "╔══╗\n"
                             "╚══╝\n\n" + std::string(kReminder)},
      {"]<Click 6,2>", "s.HLX: Second                 2/6 1-6/31\n"
                       "Second\nline 1\nline 2\nline 3\nline 4\nline 5\n" + std::string(kReminder)},
      // A click beside a link, and Enter with no link chosen, move nothing.
      {"]<Click 3,2>", "s.HLX: Intro                   1/6 1-3/3\n"
                       "Intro The start\n"
                       "Go to Second or Third.\n"
                       "Or (Index), or nothing.\n\n\n\n" + std::string(kReminder)},
      {"<Tab>", kTop + "Enter: Intro\n"},
      {"<BS>", kTop + "no earlier place: this is where you bega\n"},
      {"r", kTop + "no later place: Backspace or l goes back\n"},
  });
}

// Back and forward return to the very lines that were on screen.
TEST_F(BrowserTest, HistoryKeepsPositions) {
  Session s(*bytes_);
  s.Type("]]<PgDn><PgDn>");
  const std::string second = s.Text();
  s.Type("cIndex<Enter><Tab><Enter>");  // to Index, then its link to Intro
  EXPECT_EQ(s.Text().substr(0, 13), "s.HLX: Intro ");
  s.Type("<BS>");
  EXPECT_EQ(s.Text().substr(0, 13), "s.HLX: Index ");
  s.Type("l");
  EXPECT_EQ(s.Text(), second);
  s.Type("rr");
  EXPECT_EQ(s.Text().substr(0, 13), "s.HLX: Intro ");
  s.Type("ll]");  // a new step drops the places ahead
  s.Type("r");
  EXPECT_EQ(s.Text().substr(s.Text().rfind('\n', s.Text().size() - 2) + 1),
            "no later place: Backspace or l goes back\n");
}

TEST_F(BrowserTest, IndexFiltersAndGoes) {
  ExpectScreens(*bytes_, {
      {"i", "s.HLX: chapters                   7 of 7\n"
            "0  (before the first chapter)\n"
            "1  Intro     The start\n"
            "2  Second\n"
            "3  Third\n"
            "4  words of an unnamed chapter\n"
            "5  Indexing\n"
            "Filter:\n"},
      {"]]]]]]i<Down>", "s.HLX: chapters                   7 of 7\n"
                        "1  Intro     The start\n2  Second\n3  Third\n"
                        "4  words of an unnamed chapter\n"
                        "5  Indexing\n6  Index\n"
                        "Filter:\n"},
      {"iind", "s.HLX: chapters                   2 of 7\n"
               "5  Indexing\n6  Index\n\n\n\n\n"
               "Filter: ind\n"},
      {"iunnamed<Enter>", "s.HLX     chapter 4 of 6, lines 1-3 of 3\n"
                          "\n\n  words of an unnamed chapter\n\n\n\n" + std::string(kReminder)},
      {"iInd<Down><Enter>", "s.HLX: Index                   6/6 1-2/2\n"
                            "Index\nevery chapter: Intro Second Third\n\n\n\n\n" +
                            std::string(kReminder)},
      {"iIND", "s.HLX: chapters                   0 of 7\n"
               "no chapter fits \"IND\"\n\n\n\n\n\n"
               "Filter: IND\n"},
      {"iINDX<BS><BS><BS>nt<Enter>", "s.HLX: Intro                   1/6 1-3/3\n"
                                    "Intro The start\n"
                                    "Go to Second or Third.\n"
                                    "Or (Index), or nothing.\n\n\n\n" + std::string(kReminder)},
      {"ix<Esc>", kTop + std::string(kReminder)},
      {"i<Click 3,3>", "s.HLX: Second                 2/6 1-6/31\n"
                       "Second\nline 1\nline 2\nline 3\nline 4\nline 5\n" + std::string(kReminder)},
  });
}

TEST_F(BrowserTest, GoToLooksUpAndCompletes) {
  ExpectScreens(*bytes_, {
      {"cSec<Enter>", "s.HLX: Second                 2/6 1-6/31\n"
                      "Second\nline 1\nline 2\nline 3\nline 4\nline 5\n" + std::string(kReminder)},
      {"c#3<Enter>", "s.HLX: Third                   3/6 1-5/5\n"
                     "Third\n"
                     "a       tab\n"
                     "0123456789abcdefghijklmnopqrstuvwxyzABCD\n"
                     "╔══╗\n"
                     "╚══╝\n\n" + std::string(kReminder)},
      {"cthird<Enter>", "s.HLX: Third                   3/6 1-5/5\n"
                        "Third\n"
                        "a       tab\n"
                        "0123456789abcdefghijklmnopqrstuvwxyzABCD\n"
                        "╔══╗\n"
                        "╚══╝\n\n" + std::string(kReminder)},
      {"cse<Tab>", kTop + "Go to chapter: Second\n"},
      {"cInd<Tab>", kTop + "Go to chapter: Index\n"},
      // Tab completes as far as the names agree, and shows them.
      {"cI<Tab>", "s.HLX: before the first chapter   1-6/10\n"
                  "Before the chapters.\nSee Intro.\n\nChapters:\n  1  Intro The start\n"
                  "\"In\" begins 3 chapter names: Intro (#1),\n"
                  "Go to chapter: In\n"},
      {"cI<Enter>", kTop + "\"I\" begins 3 chapter names: Intro (#1),\n"},
      {"cSecnod<Enter>", kTop + "no chapter \"Secnod\"; did you mean Second\n"},
      {"cxyz<BS><BS><BS><BS>", kTop + std::string(kReminder)},
  });
}

TEST_F(BrowserTest, SearchGoesThroughTheFile) {
  ExpectScreens(*bytes_, {
      // From the lines before the first chapter into chapter 2.
      {"/line 2<Enter>", "s.HLX: Second                 2/6 3-8/31\n"
                         "line 2\nline 3\nline 4\nline 5\nline 6\nline 7\n" + std::string(kReminder)},
      {"/line 2<Enter>n", "s.HLX: Second               2/6 21-26/31\n"
                          "line 20\nline 21\nline 22\nline 23\nline 24\nline 25\n" +
                          std::string(kReminder)},
      {"/line 2<Enter>nN", "s.HLX: Second                 2/6 3-8/31\n"
                           "line 2\nline 3\nline 4\nline 5\nline 6\nline 7\n" + std::string(kReminder)},
      // Near the end of a chapter the hit may not come to the top: n goes
      // on from it all the same.
      {"/line 29<Enter>n", "s.HLX: Second               2/6 26-31/31\n"
                           "line 25\nline 26\nline 27\nline 28\nline 29\nline 30\n"
                           "no other match\n"},
      // Backward from chapter 3 into chapter 1, and round the end.
      {"]]]?Or (<Enter>", "s.HLX: Intro                   1/6 1-3/3\n"
                          "Intro The start\n"
                          "Go to Second or Third.\n"
                          "Or (Index), or nothing.\n\n\n\n" + std::string(kReminder)},
      {"?every<Enter>", "s.HLX: Index                   6/6 1-2/2\n"
                        "Index\nevery chapter: Intro Second Third\n\n\n\n\n"
                        "search went on from the end of the file\n"},
      {"]]]]]]/chapters<Enter>", kTop + "search went on from the top of the file\n"},
      // Smart case: a capital makes it count.
      {"/before<Enter>", kTop + std::string(kReminder)},
      {"/BEFORE<Enter>", kTop + "not found: BEFORE\n"},
      {"/<C-r>line [0-9]+2<Enter>", "s.HLX: Second               2/6 13-18/31\n"
                                     "line 12\nline 13\nline 14\nline 15\nline 16\nline 17\n" +
                                     std::string(kReminder)},
      {"/<C-r>(<Enter>", kTop + "bad pattern: missing closing parenthesis\n"},
      {"n", kTop + "no earlier search: / searches\n"},
      // Enter on an empty prompt repeats the last search.
      {"/line 1<Enter>/<Enter>", "s.HLX: Second               2/6 11-16/31\n"
                                 "line 10\nline 11\nline 12\nline 13\nline 14\nline 15\n" +
                                 std::string(kReminder)},
      {"/typed<Esc>", kTop + std::string(kReminder)},
  });
}

// A line the pattern cannot be matched against (PCRE2's match limit) is
// passed over, and the status line says so: it is no miss.
TEST(BrowserSearchTest, LinesThePatternIsTooComplexForAreSaidToBe) {
  const std::string hard = std::string(200, 'a') + "c x";
  Session s(CompiledHelp("\fHard\r\n" + hard + "\r\n\fEasy\r\nan x here\r\n"), 90, 4);
  s.Type("/<C-r>(a|a)+d|x<Enter>");
  EXPECT_EQ(s.Text(), "s.HLX: Easy" + std::string(49, ' ') + "chapter 2 of 2, lines 1-2 of 2\n"
                      "Easy\nan x here\n"
                      "the pattern is too complex for 1 line passed over (match limit exceeded)\n");
  EXPECT_EQ(s.Styles(3).substr(0, 10), std::string(10, 'A'));
  s.Type("n");
  EXPECT_EQ(s.Text().substr(s.Text().rfind('\n', s.Text().size() - 2) + 1),
            "no other match; the pattern is too complex for 1 line passed over (match limit "
            "exceeded)\n");
}

TEST_F(BrowserTest, StylesMarkLinksMatchesAndPrompts) {
  Session s(*bytes_);
  s.Type("]");
  EXPECT_EQ(s.Styles(0), std::string(40, 'T'));
  EXPECT_EQ(s.Styles(2), "......LLLLLL....LLLLL..................." );
  EXPECT_EQ(s.Styles(3), "....LLLLL..............................." );
  EXPECT_EQ(s.Styles(7), std::string(40, 'S'));
  s.Type("<Tab><Tab>");
  EXPECT_EQ(s.Styles(2), "......LLLLLL....CCCCC..................." );
  // The chapter line is a heading.
  EXPECT_EQ(s.Styles(1), std::string(15, 'H') + std::string(25, '.'));
  s.Type("/o<Enter>");
  // Every "o" on screen, case ignored; a match inside a link shows as one;
  // the one the search went to unlike the others.
  EXPECT_EQ(s.Styles(1), "HHHHNHHHHHHHHHH........................." );
  EXPECT_EQ(s.Styles(2), ".M..M.LLLMLL.M..CCCCC..................." );
  EXPECT_EQ(s.Styles(3), "M...LLLLL...M...M......................." );
  // n goes to the next line that holds one, on the same screen: the mark
  // moves with it.
  s.Type("n");
  EXPECT_EQ(s.Styles(1), "HHHHMHHHHHHHHHH........................." );
  EXPECT_EQ(s.Styles(2), ".N..M.LLLMLL.M..CCCCC..................." );
  s.Type("n");
  EXPECT_EQ(s.Styles(2), ".M..M.LLLMLL.M..CCCCC..................." );
  EXPECT_EQ(s.Styles(3), "N...LLLLL...M...M......................." );
  s.Type("<Esc>");
  EXPECT_EQ(s.Styles(1), std::string(15, 'H') + std::string(25, '.'));
  int x, y;
  EXPECT_FALSE(s.browser->Cursor(&x, &y));
  s.Type("/ab");
  ASSERT_TRUE(s.browser->Cursor(&x, &y));
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 7);
  s.Type("<Esc>i");
  EXPECT_EQ(s.Styles(2), std::string(40, 'E'));  // the chapter on screen is chosen
  EXPECT_EQ(s.Styles(1), "...FFFFFFFFFFFFFFFFFFFFFFFFFF..........." );
}

// Space (PageDown, f) at the end of a chapter reads on into the next, and
// b (PageUp) at its top back into the end of the one before, as an info
// reader's Space and Backspace; ] and [ stay as they were.
TEST_F(BrowserTest, ReadsOnAcrossTheEndOfAChapterAndBack) {
  const std::string second_end = "s.HLX: Second               2/6 26-31/31\n"
                                 "line 25\nline 26\nline 27\nline 28\nline 29\nline 30\n";
  const std::string third = "s.HLX: Third                   3/6 1-5/5\n"
                            "Third\na       tab\n0123456789abcdefghijklmnopqrstuvwxyzABCD\n"
                            "╔══╗\n╚══╝\n\n";
  ExpectScreens(*bytes_, {
      {"]]G ", third + "read on into chapter 3: Third\n"},
      {"]]G<PgDn>", third + "read on into chapter 3: Third\n"},
      {"]]Gf", third + "read on into chapter 3: Third\n"},
      // Paging to the end stops there first: the next Space reads on.
      {"]]     ", second_end + std::string(kReminder)},
      {"]]      ", third + "read on into chapter 3: Third\n"},
      {"]]]b", second_end + "back into the end of chapter 2: Second\n"},
      {"]]]<PgUp>", second_end + "back into the end of chapter 2: Second\n"},
      // No step of the history: Backspace goes back to where ] came from.
      {"]]]b<BS>", "s.HLX: Second                 2/6 1-6/31\n"
                   "Second\nline 1\nline 2\nline 3\nline 4\nline 5\n" + std::string(kReminder)},
      // From the top through the first chapter, and back to the chapter list.
      {" ", "s.HLX: before the first chapter  5-10/10\n"
            "  1  Intro The start\n  2  Second\n  3  Third\n  4  (no name) words of an unnamed "
            "chapt\n  5  Indexing\n  6  Index\n" + std::string(kReminder)},
      {"  ", "s.HLX: Intro                   1/6 1-3/3\n"
             "Intro The start\nGo to Second or Third.\nOr (Index), or nothing.\n\n\n\n"
             "read on into chapter 1: Intro The start\n"},
      {"]b", "s.HLX: before the first chapter  5-10/10\n"
             "  1  Intro The start\n  2  Second\n  3  Third\n  4  (no name) words of an unnamed "
             "chapt\n  5  Indexing\n  6  Index\n"
             "back into the end of the lines before th\n"},
      {"b", kTop + "top of the file\n"},
      {"]]]] ", "s.HLX: Indexing                5/6 1-2/2\n"
                "Indexing\nabout indexing\n\n\n\n\nread on into chapter 5: Indexing\n"},
      {"]]]]]] ", "s.HLX: Index                   6/6 1-2/2\n"
                  "Index\nevery chapter: Intro Second Third\n\n\n\n\nend of the file\n"},
  });
}

// A file whose lines before the first chapter are two opens on them and
// the list of chapters after them, each entry a link to its chapter.
TEST_F(BrowserTest, TheFirstScreenListsTheChapters) {
  ExpectScreens(*bytes_, {
      {"<Tab><Tab>", kTop + "Enter: Intro\n"},
      {"<Tab><Tab><Tab><Enter>", "s.HLX: Second                 2/6 1-6/31\n"
                                 "Second\nline 1\nline 2\nline 3\nline 4\nline 5\n" +
                                 std::string(kReminder)},
      {"<Click 8,6>", "s.HLX: Second                 2/6 1-6/31\n"
                      "Second\nline 1\nline 2\nline 3\nline 4\nline 5\n" + std::string(kReminder)},
      // A search goes through the file, not through the list.
      {"G/Indexing<Enter>", "s.HLX: Indexing                5/6 1-2/2\n"
                            "Indexing\nabout indexing\n\n\n\n\n" + std::string(kReminder)},
  });
  Session s(*bytes_);
  EXPECT_EQ(s.Styles(5), ".....LLLLLLLLLLLLLLL...................." );
  s.Type("<Tab><Tab>");
  EXPECT_EQ(s.Styles(5), ".....CCCCCCCCCCCCCCC...................." );
}

// The list's entries are read as they come on screen: a file of many
// chapters opens at its top with a few small reads.
TEST(BrowserChapterListTest, ReadsTheEntriesItShows) {
  std::string source = "one line before\r\nand another\r\n";
  for (int k = 1; k <= 300; ++k)
    source += "\fC" + std::to_string(k) + " title " + std::to_string(k) + "\r\ntext\r\n";
  MemoryPlatform memory;
  memory.SetFile("s.HLX", CompiledHelp(source));
  FaultPlatform logged(memory);
  OpenError error;
  auto file = OpenHelpFileOn(logged, "s.HLX", &error);
  ASSERT_NE(file, nullptr) << error.message;
  const auto reads = [&logged] {
    size_t n = 0;
    for (const std::string& call : logged.log()) n += call.rfind("read ", 0) == 0 ? 1 : 0;
    return n;
  };
  const size_t opened = reads();
  Browser browser(*file, "s.HLX", nullptr, 40, 8);
  EXPECT_EQ(browser.Render().Text(),
            "s.HLX: before the first chapter  1-6/304\n"
            "one line before\nand another\n\nChapters:\n    1  C1 title 1\n    2  C2 title 2\n"
            "q quit  / search  i chapters  c go to  T\n");
  EXPECT_LE(reads() - opened, 4u);  // the lines before the first chapter, two entries
  std::vector<Event> events;
  ASSERT_TRUE(ParseEvents("G", &events));
  browser.Handle(events[0]);
  EXPECT_EQ(browser.Render().RowText(6), "  300  C300 title 300");
  EXPECT_LE(reads() - opened, 10u);
}

// Three chapters of one name: the name links nowhere in any of them, the
// index shows their titles, go-to says which others there are, and a
// title finds the chapter its name cannot.
TEST(BrowserSharedNamesTest, LinksIndexAndGoTo) {
  const std::string bytes = CompiledHelp(
      "\fSHELL GRAMMAR\r\nsee HISTORY\r\n"
      "\fHISTORY\r\nkept by the SHELL\r\n"
      "\fSHELL BUILTIN COMMANDS\r\nin the SHELL; see HISTORY\r\n"
      "\fSHELL VARIABLES\r\nset by the SHELL\r\n");
  Session s(bytes, 60, 8);
  const std::string note =
      "3 chapters are named SHELL: #1 SHELL GRAMMAR, #3 SHELL BUILT\n";
  EXPECT_EQ(s.Type("<Tab>").Text().substr(s.Text().rfind('\n', s.Text().size() - 2) + 1),
            "Enter: HISTORY\n");  // in chapter 1 its own name SHELL is no link
  s.Type("<Tab><Enter><Tab>");
  EXPECT_EQ(s.Text().substr(s.Text().rfind('\n', s.Text().size() - 2) + 1), "Enter: SHELL\n");
  const std::string reminder = "q quit  / search  i chapters  c go to  Tab links  h keys\n";
  // No name is that long: the title finds it.
  s.Type("cSHELL BUILTIN COMMANDS<Enter>");
  EXPECT_EQ(s.Text(), "s.HLX: SHELL                  chapter 3 of 4, lines 1-2 of 2\n"
                      "SHELL BUILTIN COMMANDS\nin the SHELL; see HISTORY\n\n\n\n\n" + reminder);
  EXPECT_EQ(s.Styles(2), std::string(18, '.') + "LLLLLLL" + std::string(35, '.'));
  s.Type("cshell<Enter>");
  EXPECT_EQ(s.Text(), "s.HLX: SHELL                  chapter 1 of 4, lines 1-2 of 2\n"
                      "SHELL GRAMMAR\nsee HISTORY\n\n\n\n\n" + note);
  s.Type("c#4<Enter>");  // by number: no note
  EXPECT_EQ(s.Text().substr(s.Text().rfind('\n', s.Text().size() - 2) + 1), reminder);
  s.Type("cshell v<Enter>");
  EXPECT_EQ(s.Text().substr(0, 62), "s.HLX: SHELL                  chapter 4 of 4, lines 1-2 of 2\n"
                                    "S");
  s.Type("cSHELL X<Enter>");
  EXPECT_EQ(s.Text().substr(s.Text().rfind('\n', s.Text().size() - 2) + 1),
            "no chapter \"SHELL X\"; did you mean SHELL (#1)?\n");
  s.Type("cSHELL <Enter>");
  EXPECT_EQ(s.Text().substr(s.Text().rfind('\n', s.Text().size() - 2) + 1),
            "\"SHELL \" begins 3 chapter headings: #1 SHELL GRAMMAR, #3 SHE\n");
  s.Type("i");
  EXPECT_EQ(s.Text(), "s.HLX: chapters                                       4 of 4\n"
                      "1  SHELL    GRAMMAR\n2  HISTORY\n3  SHELL    BUILTIN COMMANDS\n"
                      "4  SHELL    VARIABLES\n\n\nFilter:\n");
  s.Type("built");  // the filter holds the titles too
  EXPECT_EQ(s.Text(), "s.HLX: chapters                                       1 of 4\n"
                      "3  SHELL    BUILTIN COMMANDS\n\n\n\n\n\nFilter: built\n");
  s.Type("<Enter>");
  EXPECT_EQ(s.Text().substr(0, 62), "s.HLX: SHELL                  chapter 3 of 4, lines 1-2 of 2\n"
                                    "S");
}

TEST_F(BrowserTest, KeyHelpIsAFileOfItsOwn) {
  Session s(*bytes_);
  s.Type("]]<PgDn>");
  const std::string before = s.Text();
  s.Type("h");
  EXPECT_EQ(s.Text(), "keys of qhelp view: Keys       1/1 1-2/2\n"
                      "Keys\nq quits\n\n\n\n\n" + std::string(kReminder));
  s.Type("<F1>");
  EXPECT_EQ(s.Text().substr(s.Text().rfind('\n', s.Text().size() - 2) + 1),
            "this is the key help: q returns to the f\n");
  s.Type("q");
  EXPECT_EQ(s.Text(), before);
  EXPECT_FALSE(s.browser->done());
  s.Type("<BS>");  // the help left no trace in the history
  EXPECT_EQ(s.Text().substr(0, 13), "s.HLX: Intro ");
  s.Type("q");
  EXPECT_TRUE(s.browser->done());
}

TEST_F(BrowserTest, ResizesToAnySize) {
  ExpectScreens(*bytes_, {
      {"]<Size 20x4>", "s.HLX: Intro   1-2/3\n"
                       "Intro The start\n"
                       "Go to Second or Thir\n"
                       "q quit  / search  i\n"},
      {"<Size 12x2>i", "0  (before t\nFilter:\n"},
      {"]]<Size 3x1>", "q q\n"},
      {"<Size 1x1>/x", "/\n"},
      {"<Size 0x0>", ""},
  });
  // At every size from nothing to a few cells, every mode draws a grid of
  // that size, and the browser comes back whole.
  for (int w = 0; w <= 6; ++w) {
    for (int h = 0; h <= 6; ++h) {
      Session s(*bytes_, w, h);
      for (const char* keys : {"]<Tab><Enter>G<Right>", "i<Down>x", "cI<Tab>", "/line<Enter>n"}) {
        s.Type(keys);
        const CellGrid grid = s.browser->Render();
        EXPECT_EQ(grid.width(), w);
        EXPECT_EQ(grid.height(), h);
        s.Type("<Esc>");
      }
      s.Type("<Size 40x8>t");
      EXPECT_EQ(s.Text().substr(0, 32), "s.HLX: before the first chapter ") << w << "x" << h;
    }
  }
}

TEST_F(BrowserTest, WheelScrolls) {
  ExpectScreens(*bytes_, {
      {"]]<WheelDown 0,3><WheelDown 0,3><WheelUp 9,9>",
       "s.HLX: Second                 2/6 4-9/31\n"
       "line 3\nline 4\nline 5\nline 6\nline 7\nline 8\n" + std::string(kReminder)},
      {"i<WheelDown 0,0>", "s.HLX: chapters                   7 of 7\n"
                           "0  (before the first chapter)\n1  Intro     The start\n2  Second\n3  Third\n"
                           "4  words of an unnamed chapter\n5  Indexing\n"
                           "Filter:\n"},
  });
}

// A record whose first nibble names no table, and a chapter that the end
// of the file cuts short.
TEST(BrowserDamageTest, DamagedLinesAreMarkedWithTheirProblem) {
  std::string bytes = CompiledHelp("\fOne\r\nfine\r\nbroken here\r\nfine again\r\n\fTwo\r\nlast\r\nlost\r\n");
  // The records of chapter 1: "\fOne", "fine", "broken here", ...
  size_t at = 27 * 3;
  for (int k = 0; k < 2; ++k) at += 1 + static_cast<uint8_t>(bytes[at]);
  bytes[at + 1] = '\xFF';
  Session s(bytes, 60, 8);
  // The damaged line is empty, as qunbuild writes it.
  EXPECT_EQ(s.Text(), "s.HLX: One                    chapter 1 of 2, lines 1-4 of 4\n"
                      "One\nfine\n\nfine again\n\n\n"
                      "line 3 is damaged: table number 15 (the packer writes 0 to 1\n");
  EXPECT_EQ(s.Styles(3), std::string(60, 'D'));
  EXPECT_EQ(s.Styles(2), std::string(60, '.'));
  EXPECT_EQ(s.Styles(7), std::string(60, 'A'));
  // Cut the file inside the record of "lost line": that line is marked,
  // and the chapter holds what is left.
  const std::string whole = CompiledHelp("\fOne\r\nx\r\n\fTwo\r\nlast\r\nlost line\r\n");
  size_t last = 81;
  while (last + 1 + static_cast<uint8_t>(whole[last]) < whole.size())
    last += 1 + static_cast<uint8_t>(whole[last]);
  Session cut(whole.substr(0, last + 2));
  cut.Type("]");
  EXPECT_EQ(cut.Text(), "s.HLX: Two                     2/2 1-3/3\n"
                        "Two\nlast\n\n\n\n\n"
                        "line 3 is damaged: the file ends inside\n");
  EXPECT_EQ(cut.Styles(3), std::string(40, 'D'));
}

// A read that fails while browsing: the status line says so, and the
// browser goes on with what it has.
TEST(BrowserDamageTest, ReadFailureIsReported) {
  std::string source = "\fBig\r\n";
  for (int i = 0; i < 3000; ++i) source += "a line of the big chapter, number " + std::to_string(i) + "\r\n";
  source += "\fSmall\r\nthe end\r\n";
  MemoryPlatform memory;
  memory.SetFile("s.HLX", CompiledHelp(source));
  FaultPlatform faults(memory);
  OpenError error;
  auto file = OpenHelpFileOn(faults, "s.HLX", &error);
  ASSERT_NE(file, nullptr) << error.message;
  Browser browser(*file, "s.HLX", nullptr, 40, 5);
  Fault fault;  // every read once the browser shows the first chapter
  fault.op = FakeOp::kRead;
  fault.and_after = true;
  fault.code = 5;  // EIO
  faults.AddFault(fault);
  std::vector<Event> events;
  ASSERT_TRUE(ParseEvents("]", &events));
  browser.Handle(events[0]);
  const CellGrid grid = browser.Render();
  EXPECT_EQ(grid.Text(), "s.HLX: Small                   2/2 1-2/2\n\n\n\n"
                         "s.HLX: cannot read: Input/output error\n");
  EXPECT_EQ(grid.RowStyles(4), std::string(40, 'A'));
}

}  // namespace
}  // namespace qh
