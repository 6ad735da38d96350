// The model of a written BufFile against the buffered file unit itself:
// two accounts of the same rules must give the same system writes.
#include "tests/buffile_model.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "bufio/buffile.h"
#include "platform/fake_platform.h"

namespace qh::test {
namespace {

TEST(BuffileModelTest, GivesTheWritesOfTheBufferedFileUnit) {
  std::mt19937 random(4242);
  for (int round = 0; round < 300; ++round) {
    const bool line_ends = round % 2 == 0;
    std::vector<std::string> blocks(1 + random() % 60);
    for (std::string& block : blocks) {
      // Mostly lines, now and then a block near or past a data area.
      const size_t n = random() % 10 == 0 ? 900 + random() % 200 : random() % 256;
      block.assign(n, static_cast<char>('a' + round % 26));
    }
    MemoryPlatform memory;
    FaultPlatform os(memory);
    BufFile file;
    ASSERT_EQ(BufOpen(os, "out", kModeCreate, file, kBufFileSize), kStatusOk);
    std::vector<size_t> writes_before;
    for (const std::string& block : blocks) {
      writes_before.push_back(static_cast<size_t>(os.Calls(FakeOp::kWrite)));
      ASSERT_EQ(BufWrite(file, reinterpret_cast<const uint8_t*>(block.data()),
                         static_cast<uint16_t>(block.size()), line_ends ? 1 : 0),
                kStatusOk);
    }
    writes_before.push_back(static_cast<size_t>(os.Calls(FakeOp::kWrite)));
    ASSERT_EQ(BufClose(file), kStatusOk);
    std::vector<std::string> sizes;
    for (const std::string& call : os.log())
      if (call.starts_with("write ")) sizes.push_back(call);
    const ModelWrites model = WritesOf(blocks, line_ends);
    std::vector<std::string> model_sizes;
    std::string all;
    for (const std::string& w : model.writes) {
      model_sizes.push_back("write out " + std::to_string(w.size()));
      all += w;
    }
    EXPECT_EQ(model_sizes, sizes) << "round " << round;
    EXPECT_EQ(model.writes_before, writes_before) << "round " << round;
    EXPECT_EQ(all, memory.FileBytes("out")) << "round " << round;
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace qh::test
