#include "browser/browser.h"

#include <gtest/gtest.h>

#include "compiler/qbuild_driver.h"
#include "platform/fake_platform.h"
#include "qhelp/help_file_in_memory.h"
#include "browser/key_help.h"

namespace qh {
namespace {

std::string Compiled(const std::string& source) {
  MemoryPlatform memory;
  memory.SetFile("s.txt", source);
  EXPECT_EQ(RunQbuild({"s.txt"}, memory), 0);
  return memory.FileBytes("s.HLX");
}

TEST(BrowserTest, Smoke) {
  OpenError error;
  auto file = OpenHelpFileInMemory(std::string(KeyHelpFile()), &error);
  ASSERT_NE(file, nullptr);
  Browser b(*file, "keys.HLX", file.get(), 60, 12);
  std::vector<Event> events;
  ASSERT_TRUE(ParseEvents("<Tab><Tab><Enter>", &events));
  std::cout << b.Render().Text();
  for (const Event& e : events) { b.Handle(e); std::cout << b.Render().Text() << "----\n"; }
}

}  // namespace
}  // namespace qh
