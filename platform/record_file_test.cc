// RecordFile: exact and counted reads through the read-ahead block, moves,
// and the pending error.
#include "platform/record_file.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/fake_platform.h"

namespace qh {
namespace {

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + i / 251);
  return s;
}

TEST(RecordFileTest, ReadsAndMovesSeeTheFileNotTheReadAhead) {
  MemoryPlatform os;
  const std::string bytes = Pattern(100000);
  os.SetFile("in", bytes);
  auto f = std::make_unique<RecordFile>(os);
  f->Open("in", kAccessRead);
  ASSERT_EQ(f->IOResult(), 0);
  std::string got(27, '\0');
  f->BlockRead(got.data(), 27);
  EXPECT_EQ(got, bytes.substr(0, 27));
  // Far ahead, back behind the read-ahead block, then across its edge.
  for (int32_t at : {70000, 5, 32760, 99990}) {
    SCOPED_TRACE(at);
    f->Seek(at);
    got.assign(10, '\0');
    f->BlockRead(got.data(), 10);
    EXPECT_EQ(got, bytes.substr(at, 10));
    EXPECT_EQ(f->IOResult(), 0);
  }
  // The last bytes: a counted read stops at the end without a failure.
  got.assign(64, '\0');
  EXPECT_EQ(f->BlockReadCount(got.data(), 64), 0u);
  EXPECT_EQ(f->IOResult(), 0);
  f->Close();
  EXPECT_EQ(f->IOResult(), 0);
  EXPECT_EQ(os.open_handles(), 0u);
}

TEST(RecordFileTest, ExactReadPastTheEndFailsAndDeliversWhatCame) {
  MemoryPlatform os;
  os.SetFile("in", "abcde");
  auto f = std::make_unique<RecordFile>(os);
  f->Open("in", kAccessRead);
  char buf[8] = {};
  f->BlockRead(buf, 8);
  EXPECT_EQ(std::string(buf, 5), "abcde");
  EXPECT_EQ(f->IOResult(), kErrShortRead);
  EXPECT_EQ(f->IOResult(), 0);  // the query cleared it
}

TEST(RecordFileTest, PendingErrorKeepsTheLatestFailure) {
  MemoryPlatform mem;
  mem.SetFile("in", Pattern(50));
  FaultPlatform os(mem);
  os.AddFault({FakeOp::kRead, 1, false, 5, -1, ""});
  os.AddFault({FakeOp::kClose, 1, false, 9, -1, ""});
  auto f = std::make_unique<RecordFile>(os);
  f->Open("missing", kAccessRead);
  char buf[4];
  f->BlockRead(buf, 4);                 // not open: replaces ENOENT
  EXPECT_EQ(f->IOResult(), kErrNotOpen);

  f->Open("in", kAccessRead);
  f->BlockRead(buf, 4);                 // the read fails with 5
  f->Seek(0);                           // succeeds: the record stays
  EXPECT_EQ(f->IOResult(), 5);
  f->BlockRead(buf, 4);                 // fine now
  EXPECT_EQ(f->IOResult(), 0);
  f->Seek(-1);                          // the system refuses the move
  EXPECT_NE(f->IOResult(), 0);
  f->Close();                           // fails with 9
  EXPECT_EQ(f->IOResult(), 9);
  f->Close();                           // already closed
  EXPECT_EQ(f->IOResult(), kErrNotOpen);
}

// A read of the system that fails after some bytes came fails as a whole:
// none of its bytes is delivered, and the failure is recorded. The bytes of
// the read-ahead block before it still come.
TEST(RecordFileTest, ReadFailingAfterSomeBytesDeliversNoneOfThem) {
  const std::string bytes = Pattern(3 * RecordFile::kReadAhead);
  for (long came : {0L, 1L, 1000L, static_cast<long>(RecordFile::kReadAhead) - 1}) {
    SCOPED_TRACE(came);
    MemoryPlatform mem;
    mem.SetFile("in", bytes);
    FaultPlatform os(mem);
    os.AddFault({FakeOp::kRead, 2, false, 5, came, "in"});
    auto f = std::make_unique<RecordFile>(os);
    f->Open("in", kAccessRead);
    std::string got(RecordFile::kReadAhead, '\0');
    f->BlockRead(got.data(), got.size());
    EXPECT_EQ(got, bytes.substr(0, RecordFile::kReadAhead));
    EXPECT_EQ(f->IOResult(), 0);
    char more[10];
    EXPECT_EQ(f->BlockReadCount(more, sizeof more), 0u);
    EXPECT_EQ(f->IOResult(), 5);
    f->BlockRead(more, sizeof more);  // the read after it succeeds again
    EXPECT_EQ(f->IOResult(), 0);
  }
}

}  // namespace
}  // namespace qh
