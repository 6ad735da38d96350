// The limits of the format that the driver tests already cover (too many
// chapters, too many lines in a chapter or in a source without chapters)
// live in compiler/qbuild_driver_test.cc. What is left: a source so large
// that its statistics no longer fit 32-bit arithmetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "compiler/line_packer.h"
#include "compiler/qbuild_driver.h"
#include "platform/fake_platform.h"

namespace qh {
namespace {

size_t RecordSize(const std::string& line) {
  uint8_t out[kMaxRecord];
  return 1 + PackLine(reinterpret_cast<const uint8_t*>(line.data()), line.size(), out);
}

// About 30 MB of lines, two of every three in raw form, so that
// CompiledSize x 100 passes 2^31 well before the end.
TEST(LimitsTest, LargeSourceShowsTheRightPercentage) {
  std::string digits, text;
  for (int i = 0; i < 250; ++i) digits += static_cast<char>('1' + i % 9);
  while (text.size() < 250) text += "tea on a tin at ten ";
  text.resize(250);
  const std::string* kinds[] = {&digits, &digits, &text};
  std::string source;
  int64_t compiled_size = 0;
  int chapters = 0;
  const int kLines = 120000;
  source.reserve(kLines * 252 + 4096);
  for (int i = 0; i < kLines; ++i) {
    if (i % 60000 == 0) {  // keeps each LineCount within 16 bits
      std::string chapter = "\fPart" + std::to_string(i);
      source += chapter + "\r\n";
      compiled_size += RecordSize(chapter);
      ++chapters;
    }
    source += *kinds[i % 3] + "\r\n";
    compiled_size += RecordSize(*kinds[i % 3]);
  }
  compiled_size += 27 * (chapters + 1);
  const int64_t source_size = static_cast<int64_t>(source.size());
  ASSERT_GT(source_size, 25'000'000);

  MemoryPlatform memory;
  memory.SetFile("big.txt", std::move(source));
  ASSERT_EQ(RunQbuild({"big.txt"}, memory), 0) << memory.console();
  ASSERT_EQ(static_cast<int64_t>(memory.FileBytes("big.HLX").size()), compiled_size);
  const int64_t percent = 100 - compiled_size * 100 / source_size;
  // The same figure in 32-bit arithmetic wraps.
  const int32_t wrapped = static_cast<int32_t>(static_cast<uint32_t>(compiled_size) * 100u);
  ASSERT_NE(100 - wrapped / static_cast<int32_t>(source_size), percent);
  const std::string want = "\rOriginal file: " + std::to_string(source_size / 1024) +
                           "K, New file (with index):  " + std::to_string(compiled_size / 1024) +
                           "K, Percent gained: " + std::to_string(percent) + "%\r\n";
  const std::string& console = memory.console();
  EXPECT_TRUE(console.ends_with(want))
      << console.substr(console.size() > 200 ? console.size() - 200 : 0) << " want " << want;
}

}  // namespace
}  // namespace qh
