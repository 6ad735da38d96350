// Standard input as a file that can be read anywhere, from descriptor 0 as
// it is: a file in place, everything else held in memory, or read once as
// it comes.
#include "platform/standard_input.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/error_codes.h"
#include "platform/fake_platform.h"
#include "platform/pass_through_check.h"

namespace qh {
namespace {

std::string ReadAll(Platform& os, Handle h) {
  std::string text;
  char block[4];
  size_t got = 0;
  while (os.Read(h, block, sizeof block, &got) == 0 && got > 0) text.append(block, got);
  return text;
}

// Each open of standard input that cannot move reads from a position of
// its own, at any position, and its bytes came from the system once.
TEST(StandardInputPlatformTest, WhatCannotMoveIsHeldAndOpensOfItAreApart) {
  for (InputKind kind : {InputKind::kPipe, InputKind::kSocket, InputKind::kTerminal,
                         InputKind::kDevice}) {
    SCOPED_TRACE(static_cast<int>(kind));
    MemoryPlatform memory;
    memory.SetStandardInput("abcdef", kind);
    FaultPlatform logged(memory);
    StandardInputPlatform files(logged);
    Handle a, b;
    ASSERT_EQ(files.Open("-", kAccessRead, &a), 0);
    ASSERT_EQ(files.Open("-", kAccessRead, &b), 0);
    EXPECT_NE(a, b);
    char bytes[4] = {};
    size_t got = 0;
    uint32_t at = 0;
    uint64_t size = 0;
    EXPECT_EQ(files.Read(a, bytes, 2, &got), 0);
    EXPECT_EQ(std::string(bytes, got), "ab");
    EXPECT_EQ(files.Seek(b, 3, kSeekStart, &at), 0);
    EXPECT_EQ(files.Read(b, bytes, 4, &got), 0);
    EXPECT_EQ(std::string(bytes, got), "def");
    EXPECT_EQ(files.ReadAt(b, 1, bytes, 2, &got), 0);
    EXPECT_EQ(std::string(bytes, got), "bc");
    EXPECT_EQ(files.FileSize(a, &size), 0);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(files.Read(a, bytes, 2, &got), 0);
    EXPECT_EQ(std::string(bytes, got), "cd");
    EXPECT_EQ(files.Close(a), 0);
    EXPECT_EQ(files.Read(b, bytes, 4, &got), 0);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(files.Close(b), 0);
    EXPECT_EQ(memory.open_handles(), 0u);
    // The bytes, then the end: read once, for both opens.
    EXPECT_EQ(logged.Calls(FakeOp::kRead), 2);
    EXPECT_EQ(files.Open("-", kAccessWrite, &a), EACCES);
  }
}

// A file is read where it lies, through descriptors of its own: nothing
// is held, and every read reaches the file.
TEST(StandardInputPlatformTest, AFileIsReadInPlace) {
  MemoryPlatform memory;
  memory.SetStandardInput("abcdef", InputKind::kFile);
  FaultPlatform logged(memory);
  StandardInputPlatform files(logged);
  Handle a, b;
  ASSERT_EQ(files.Open("-", kAccessRead, &a), 0);
  ASSERT_EQ(files.Open("-", kAccessRead | kAccessOnce, &b), 0);
  char bytes[4] = {};
  size_t got = 0;
  EXPECT_EQ(files.ReadAt(a, 2, bytes, 3, &got), 0);
  EXPECT_EQ(std::string(bytes, got), "cde");
  EXPECT_EQ(files.ReadAt(b, 0, bytes, 1, &got), 0);
  EXPECT_EQ(std::string(bytes, got), "a");
  EXPECT_EQ(ReadAll(files, b), "abcdef");
  EXPECT_EQ(logged.Calls(FakeOp::kRead), 5);
  EXPECT_EQ(logged.Calls(FakeOp::kOpen, kStandardInputLogName), 2);
  files.Close(a);
  files.Close(b);
}

// A file whose descriptor stands past its start, as after a shell's read:
// the input is what follows, for reads by position, moves and its size.
TEST(StandardInputPlatformTest, AFileIsReadFromWhereItsDescriptorStands) {
  MemoryPlatform memory;
  memory.SetStandardInput("skip\nabcdef", InputKind::kFile, 5);
  StandardInputPlatform files(memory);
  Handle a;
  ASSERT_EQ(files.Open("-", kAccessRead, &a), 0);
  char bytes[8] = {};
  size_t got = 0;
  EXPECT_EQ(files.ReadAt(a, 2, bytes, 3, &got), 0);
  EXPECT_EQ(std::string(bytes, got), "cde");
  uint64_t size = 0;
  EXPECT_EQ(files.FileSize(a, &size), 0);
  EXPECT_EQ(size, 6u);
  uint32_t at = 99;
  EXPECT_EQ(files.Seek(a, 0, kSeekCurrent, &at), 0);
  EXPECT_EQ(at, 0u);
  EXPECT_EQ(files.Read(a, bytes, 4, &got), 0);
  EXPECT_EQ(std::string(bytes, got), "abcd");
  EXPECT_EQ(files.Seek(a, 1, kSeekStart, &at), 0);
  EXPECT_EQ(at, 1u);
  EXPECT_EQ(files.Read(a, bytes, 8, &got), 0);
  EXPECT_EQ(std::string(bytes, got), "bcdef");
  EXPECT_EQ(files.Seek(a, -8, kSeekEnd, &at), EINVAL);  // before the input's start
  EXPECT_EQ(files.Seek(a, 0, kSeekCurrent, &at), 0);
  EXPECT_EQ(at, 0u);
  files.Close(a);
}

// One reader that reads it once, in order, takes a pipe as it comes; the
// bytes are then gone, and an open after it says so.
TEST(StandardInputPlatformTest, AReaderOnceTakesAPipeAsItComes) {
  MemoryPlatform memory;
  memory.SetStandardInput("abcdef", InputKind::kPipe);
  StandardInputPlatform files(memory);
  Handle a, b;
  ASSERT_EQ(files.Open("-", kAccessRead | kAccessOnce, &a), 0);
  char bytes[4] = {};
  size_t got = 0;
  EXPECT_EQ(files.ReadAt(a, 0, bytes, 1, &got), ESPIPE);
  EXPECT_EQ(ReadAll(files, a), "abcdef");
  EXPECT_EQ(files.Open("-", kAccessRead, &b), kErrInputUsedUp);
  files.Close(a);
}

TEST(StandardInputPlatformTest, AClosedStandardInputIsSaidToBe) {
  MemoryPlatform memory;
  StandardInputPlatform files(memory);
  Handle h;
  EXPECT_EQ(files.Open("-", kAccessRead, &h), kErrNoStandardInput);
  EXPECT_EQ(files.Open("-", kAccessRead | kAccessOnce, &h), kErrNoStandardInput);
}

// Every other name and handle, and the console, are the platform beneath's.
TEST(StandardInputPlatformTest, PassesOnWhatIsNotStandardInput) {
  NotingPlatform beneath;
  StandardInputPlatform files(beneath);
  EXPECT_EQ(CallsNotPassedOn(files, beneath), "");
}

}  // namespace
}  // namespace qh
