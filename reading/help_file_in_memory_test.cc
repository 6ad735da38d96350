/*
 * Checks that bytes opened in memory read line for line like the same bytes opened through a
 * MemoryPlatform, damage included, and that bytes shorter than a header entry are refused.
 */
#include "qhelp/help_file_in_memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "reading/help_file_impl.h"
#include "tests/compiled_help.h"

namespace qh {
namespace {

// Every line of every section, damage marked with '!'.
std::vector<std::string> AllSections(HelpFile& file) {
  std::vector<std::string> lines;
  for (size_t s = 0; s < file.section_count(); ++s) {
    // Marks where each section begins, so that a line landing in the wrong section makes the lists
    // differ.
    lines.push_back("#" + std::to_string(s));
    EXPECT_EQ(file.ReadSection(s, 0, [&](const Line& line) {
      lines.push_back(line.sound() ? line.bytes : "!" + line.bytes);
      return true;
    }), 0);
  }
  return lines;
}

TEST(HelpFileInMemoryTest, ReadsAsTheSameFileOnAPlatform) {
  std::string bytes = CompiledHelp("pre\r\n\fOne first\r\nline a\r\n\fTwo\r\nline b\r\n");
  // Only the last byte changes, so the index and the earlier records stay whole and both readers
  // meet the damage at the same place.
  bytes.back() = '\x0F';  // damage the last record
  MemoryPlatform memory;
  memory.SetFile("f.HLX", bytes);
  OpenError error;
  auto on_disk = OpenHelpFile(memory, "f.HLX", &error);
  auto in_memory = OpenHelpFileInMemory(bytes, &error);
  ASSERT_NE(on_disk, nullptr);
  ASSERT_NE(in_memory, nullptr) << error.message;
  EXPECT_EQ(in_memory->size(), bytes.size());
  EXPECT_EQ(in_memory->chapters().size(), 2u);
  EXPECT_EQ(AllSections(*in_memory), AllSections(*on_disk));
  // Read twice: the file goes back to its start for each section.
  EXPECT_EQ(AllSections(*in_memory), AllSections(*on_disk));
}

TEST(HelpFileInMemoryTest, TellsWhyBytesAreNoHelpFile) {
  OpenError error;
  // One byte less than the 27 of a header entry.
  EXPECT_EQ(OpenHelpFileInMemory(std::string(26, 'x'), &error), nullptr);
  EXPECT_EQ(error.kind, OpenError::Kind::kTooShort);
  EXPECT_EQ(OpenHelpFileInMemory("", &error), nullptr);
  EXPECT_EQ(error.kind, OpenError::Kind::kTooShort);
}

}  // namespace
}  // namespace qh
