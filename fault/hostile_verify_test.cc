// qhelp's checker against the hostile files: it finds fault with every one
// of them, and with none in the intact sample they come from.
#include <gtest/gtest.h>

#include "fault/hostile_files.h"
#include "platform/fake_platform.h"
#include "qhelp/verify.h"

namespace qh {
namespace {

bool Sound(const std::string& bytes) {
  MemoryPlatform memory;
  memory.SetFile("f.HLX", bytes);
  VerifyResult result;
  EXPECT_EQ(VerifyHelpFile(memory, "f.HLX", &result), 0);
  return result.problems.empty() && result.more_record_problems == 0;
}

TEST(HostileVerifyTest, CheckerFindsFaultWithEveryHostileFile) {
  ASSERT_TRUE(Sound(HostileSampleCompiled()));
  for (const HostileFile& f : HostileFiles()) EXPECT_FALSE(Sound(f.bytes)) << f.name << ": " << f.why;
}

}  // namespace
}  // namespace qh
