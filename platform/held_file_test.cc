/*
 * Checks that opens of one held file move independently, and which error codes its reads and seeks
 * give at the limits.
 */
#include "platform/held_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace qh {
namespace {

// Reads through the handle's own position; n may be at most 16, the size of the buffer.
std::string ReadSome(HeldFile& file, Handle handle, size_t n) {
  char bytes[16] = {};
  // Not 0, so that a Read at the end which leaves the count unset shows.
  size_t got = 99;
  EXPECT_EQ(file.Read(handle, bytes, n, &got), 0);
  return std::string(bytes, got);
}

// Each open reads from a position of its own, moved as on disk; a position
// past the end reads nothing.
TEST(HeldFileTest, EachOpenHasItsOwnPosition) {
  HeldFile file("abcdef");
  file.Open(3);
  file.Open(8);
  uint32_t at = 0;
  EXPECT_EQ(ReadSome(file, 3, 2), "ab");
  // 6 bytes less 2 is position 4, leaving "ef".
  EXPECT_EQ(file.Seek(8, -2, kSeekEnd, &at), 0);
  EXPECT_EQ(at, 4u);
  EXPECT_EQ(ReadSome(file, 8, 16), "ef");
  EXPECT_EQ(ReadSome(file, 8, 16), "");
  EXPECT_EQ(ReadSome(file, 3, 3), "cde");
  EXPECT_EQ(file.Seek(3, 0, kSeekCurrent, &at), 0);
  EXPECT_EQ(at, 5u);
  EXPECT_EQ(file.Seek(3, 100, kSeekStart, &at), 0);
  EXPECT_EQ(ReadSome(file, 3, 4), "");
  EXPECT_EQ(file.Handles(), (std::vector<Handle>{3, 8}));
  // New bytes leave the opens in place: handle 3 still seeks and reads.
  file.Hold("xyz");
  EXPECT_EQ(file.Seek(3, 1, kSeekStart, &at), 0);
  EXPECT_EQ(ReadSome(file, 3, 4), "yz");
}

TEST(HeldFileTest, RefusesWhatAFileOnDiskRefuses) {
  HeldFile file("abc");
  char byte;
  size_t got;
  uint32_t at;
  EXPECT_EQ(file.Read(5, &byte, 1, &got), EBADF);
  EXPECT_EQ(file.Seek(5, 0, kSeekStart, &at), EBADF);
  file.Open(5);
  EXPECT_EQ(file.Seek(5, -4, kSeekEnd, &at), EINVAL);
  // Twice INT32_MAX is 4294967294, which still fits 32 bits; 2 more is one past UINT32_MAX.
  EXPECT_EQ(file.Seek(5, INT32_MAX, kSeekStart, &at), 0);
  EXPECT_EQ(file.Seek(5, INT32_MAX, kSeekCurrent, &at), 0);
  EXPECT_EQ(file.Seek(5, 2, kSeekCurrent, &at), EOVERFLOW);
  EXPECT_TRUE(file.Close(5));
  EXPECT_FALSE(file.Close(5));
  EXPECT_FALSE(file.IsOpen(5));
  EXPECT_EQ(file.Read(5, &byte, 1, &got), EBADF);
}

}  // namespace
}  // namespace qh
