// Standard input as a file that can be read anywhere: a file on standard
// input is read in place, a pipe is held in memory.
#include "platform/standard_input.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/fake_platform.h"
#include "platform/pass_through_check.h"

namespace qh {
namespace {

// Each open of a held pipe reads from its own position.
TEST(StandardInputPlatformTest, OpensOfAPipeAreApart) {
  MemoryPlatform memory;
  memory.SetFile("/dev/stdin", "abcdef");
  FaultPlatform pipe(memory);
  pipe.AddFault({FakeOp::kSeek, 1, true, ESPIPE, -1, "/dev/stdin"});
  StandardInputPlatform files(pipe);
  Handle a, b;
  ASSERT_EQ(files.Open("-", kAccessRead, &a), 0);
  ASSERT_EQ(files.Open("-", kAccessRead, &b), 0);
  EXPECT_NE(a, b);
  char bytes[4] = {};
  size_t got = 0;
  uint32_t at = 0;
  EXPECT_EQ(files.Read(a, bytes, 2, &got), 0);
  EXPECT_EQ(std::string(bytes, got), "ab");
  EXPECT_EQ(files.Seek(b, 3, kSeekStart, &at), 0);
  EXPECT_EQ(files.Read(b, bytes, 4, &got), 0);
  EXPECT_EQ(std::string(bytes, got), "def");
  EXPECT_EQ(files.Read(a, bytes, 2, &got), 0);
  EXPECT_EQ(std::string(bytes, got), "cd");
  EXPECT_EQ(files.Close(a), 0);
  EXPECT_EQ(files.Read(b, bytes, 4, &got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(files.Close(b), 0);
  EXPECT_EQ(memory.open_handles(), 0u);
  EXPECT_EQ(files.Open("-", kAccessWrite, &a), EACCES);
}

// Every other name and handle, and the console, are the platform beneath's.
TEST(StandardInputPlatformTest, PassesOnWhatIsNotStandardInput) {
  NotingPlatform beneath;
  StandardInputPlatform files(beneath);
  EXPECT_EQ(CallsNotPassedOn(files, beneath), "");
}

}  // namespace
}  // namespace qh
