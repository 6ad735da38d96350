#include "browser/section_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "browser/browser_event.h"
#include "platform/fake_platform.h"
#include "qhelp/help_file_in_memory.h"
#include "tests/compiled_help.h"

namespace qh {
namespace {

std::string Source(int lines) {
  std::string source = "one\r\ntwo\r\n\fBig\r\n";
  for (int i = 1; i < lines; ++i) source += "line " + std::to_string(i) + "\r\n";
  return source;
}

std::unique_ptr<HelpFile> Open(const std::string& bytes) {
  OpenError error;
  auto file = OpenHelpFileInMemory(bytes, &error);
  EXPECT_NE(file, nullptr) << error.message;
  return file;
}

// Only a window of lines is held, wherever the screen is.
TEST(SectionTextTest, HoldsAWindowAroundWhatIsShown) {
  auto file = Open(CompiledHelp(Source(3000)));
  SectionText text;
  ASSERT_EQ(text.Open(*file, 1), 0);
  EXPECT_EQ(text.count(), 3000u);
  ASSERT_EQ(text.Load(2990, 24), 0);
  ASSERT_NE(text.At(2999), nullptr);
  EXPECT_EQ(text.At(2999)->bytes, "line 2999");
  EXPECT_EQ(text.At(2990)->number, 2990u);
  EXPECT_EQ(text.At(0), nullptr);
  EXPECT_EQ(text.At(2000), nullptr);
  ASSERT_EQ(text.Load(1500, 24), 0);
  EXPECT_EQ(text.At(1500)->bytes, "line 1500");
  EXPECT_NE(text.At(1400), nullptr);  // room to page back
  EXPECT_NE(text.At(1600), nullptr);  // and on
  EXPECT_EQ(text.At(2999), nullptr);
  EXPECT_EQ(text.At(3000), nullptr);
}

TEST(SectionTextTest, CountsTheLinesBeforeTheFirstChapter) {
  auto file = Open(CompiledHelp(Source(5)));
  SectionText text;
  ASSERT_EQ(text.Open(*file, 0), 0);
  EXPECT_EQ(text.count(), 2u);
  ASSERT_EQ(text.Load(0, 10), 0);
  EXPECT_EQ(text.At(1)->bytes, "two");
  EXPECT_EQ(text.At(2), nullptr);
}

// A chapter that the end of the file cuts short shrinks to what is there
// once the screen reaches the cut, wherever it came from.
TEST(SectionTextTest, ChapterCutShortByTheEndOfTheFile) {
  const std::string whole = CompiledHelp(Source(3000));
  for (size_t keep : {size_t{2000}, size_t{600}, size_t{10}}) {
    // The records up to line `keep` of the chapter, then half a record.
    size_t at = 27 * 2;
    for (size_t n = 0; n < keep + 2; ++n) at += 1 + static_cast<uint8_t>(whole[at]);
    auto file = Open(whole.substr(0, at + 2));
    for (size_t from : {size_t{0}, keep / 2, size_t{2990}}) {
      SectionText text;
      ASSERT_EQ(text.Open(*file, 1), 0);
      ASSERT_EQ(text.Load(from, 24), 0);
      // The end, as far as the screen knows it, and again once it moved.
      for (int pass = 0; pass < 2; ++pass) ASSERT_EQ(text.Load(text.count() - 1, 1), 0);
      EXPECT_EQ(text.count(), keep + 1) << keep << " from " << from;
      const size_t last = text.count() - 1;
      ASSERT_NE(text.At(last), nullptr);
      EXPECT_EQ(text.At(last)->damage, LineDamage::kCutOff);
      EXPECT_EQ(text.At(last - 1)->bytes, "line " + std::to_string(last - 1));
    }
  }
}

TEST(BrowserEventTest, ParsesKeysAndPointers) {
  std::vector<Event> events;
  ASSERT_TRUE(ParseEvents("a<Up><S-Tab><C-l><lt>é<Size 3x4><Click 5,6><WheelDown 1,2>", &events));
  ASSERT_EQ(events.size(), 9u);
  EXPECT_EQ(events[0].ch, U'a');
  EXPECT_EQ(events[1].key, Key::kUp);
  EXPECT_EQ(events[2].key, Key::kBackTab);
  EXPECT_EQ(events[3].ch, char32_t{12});
  EXPECT_EQ(events[4].ch, U'<');
  EXPECT_EQ(events[5].ch, U'é');
  EXPECT_EQ(events[6].kind, Event::Kind::kResize);
  EXPECT_EQ(events[6].x * 10 + events[6].y, 34);
  EXPECT_EQ(events[7].mouse, Mouse::kClick);
  EXPECT_EQ(events[7].x * 10 + events[7].y, 56);
  EXPECT_EQ(events[8].mouse, Mouse::kWheelDown);
  for (const char* bad : {"<Nope>", "<Up", "<Size 3>", "<C-1>"})
    EXPECT_FALSE(ParseEvents(bad, &events)) << bad;
}

}  // namespace
}  // namespace qh
