// The named output on real files: what replacing an old file asks of the
// system beside the writing.
#include "platform/output_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/forwarding_platform.h"
#include "platform/posix_platform.h"
#include "tests/file_tree.h"

namespace qh {
namespace {

// The names whose cached bytes were to be forgotten, and the bytes asked
// to be sent out, as "FROM+N": the hints, from any thread.
class HintLog : public ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;
  int ForgetCachedBytes(const char* name) override {
    std::lock_guard<std::mutex> lock(mutex_);
    names_.push_back(name);
    return beneath().ForgetCachedBytes(name);
  }
  int BeginWriteOut(Handle handle, uint64_t position, uint64_t n) override {
    std::lock_guard<std::mutex> lock(mutex_);
    sent_.push_back({position, n});
    return beneath().BeginWriteOut(handle, position, n);
  }
  std::vector<std::string> names() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return names_;
  }
  std::vector<std::pair<uint64_t, uint64_t>> sent() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sent_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> names_;
  std::vector<std::pair<uint64_t, uint64_t>> sent_;
};

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE((dir_ = test::MakeTempFolder("qh_output")).empty()); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return dir_ / name; }

  std::filesystem::path dir_;
  PosixPlatform posix_;
  HintLog os_{posix_};
};

// Only a file that is there to be replaced is asked about, once, and by
// the time Commit returns: the new bytes are in place and the old mode kept.
TEST_F(OutputFileTest, ReplacingAFileForgetsTheOldOnesBytesAndNothingElse) {
  const std::string old_name = Path("old.txt"), new_name = Path("new.txt");
  test::WriteBytes(old_name, std::string(100000, 'o'));
  ASSERT_EQ(chmod(old_name.c_str(), 0640), 0);
  {
    OutputFile out(os_, old_name);
    ASSERT_EQ(out.Open(), 0);
    ASSERT_EQ(out.Write("new", 3), 0);
    ASSERT_EQ(out.Commit(true), 0);
    EXPECT_EQ(os_.names(), std::vector<std::string>{old_name});
  }
  EXPECT_EQ(test::ReadBytes(old_name), "new");
  struct stat st;
  ASSERT_EQ(stat(old_name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  OutputFile fresh(os_, new_name);
  ASSERT_EQ(fresh.Open(), 0);
  ASSERT_EQ(fresh.Commit(false), 0);
  OutputFile console(os_, "-");
  ASSERT_EQ(console.Open(), 0);
  ASSERT_EQ(console.Commit(false), 0);
  EXPECT_EQ(os_.names().size(), 1u);
}

// What is written, through the output or through a writer of the
// caller's own from a place in the file on, is sent out behind it, from
// where that writer began, and nothing after Commit; a small output sends
// nothing.
TEST_F(OutputFileTest, WhatIsWrittenIsSentOutBehindTheWriting) {
  const std::string piece(64 * 1024, 'p');
  {
    OutputFile out(os_, Path("direct.txt"));
    ASSERT_EQ(out.Open(), 0);
    for (int k = 0; k < 40; ++k) ASSERT_EQ(out.Write(piece.data(), piece.size()), 0);  // 2.5 MB
    ASSERT_EQ(out.Commit(false), 0);
  }
  std::vector<std::pair<uint64_t, uint64_t>> sent = os_.sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front().first, 0u);
  uint64_t at = 0;
  for (const auto& [from, n] : sent) {
    EXPECT_EQ(from, at);
    at += n;
  }
  EXPECT_EQ(at % piece.size(), 0u);
  EXPECT_GT(at + WriteBehind::kStep, 40 * piece.size());
  EXPECT_LE(at, 40 * piece.size());
  EXPECT_EQ(test::ReadBytes(Path("direct.txt")), [&] {
    std::string all;
    for (int k = 0; k < 40; ++k) all += piece;
    return all;
  }());

  constexpr uint64_t kRoom = 4096;
  {
    OutputFile out(os_, Path("placed.txt"));
    ASSERT_EQ(out.Open(), 0);
    uint32_t position = 0;
    ASSERT_EQ(os_.Seek(out.handle(), kRoom, kSeekStart, &position), 0);
    BlockWriter records(os_, out.handle());
    records.SendOutBehind(out.behind(), kRoom);
    for (int k = 0; k < 40; ++k) ASSERT_EQ(records.Write(piece.data(), piece.size()), 0);
    ASSERT_EQ(records.Flush(), 0);
    ASSERT_EQ(out.Commit(false), 0);
  }
  const std::vector<std::pair<uint64_t, uint64_t>> all = os_.sent();
  ASSERT_GT(all.size(), sent.size());
  EXPECT_EQ(all[sent.size()].first, 0u);
  // The last stretch ends where a piece ended, counted from the room on.
  const uint64_t end = all.back().first + all.back().second;
  EXPECT_EQ((end - kRoom) % piece.size(), 0u);
  EXPECT_GT(end + WriteBehind::kStep, kRoom + 40 * piece.size());
  EXPECT_LE(end, kRoom + 40 * piece.size());

  const size_t before = os_.sent().size();
  OutputFile small(os_, Path("small.txt"));
  ASSERT_EQ(small.Open(), 0);
  ASSERT_EQ(small.Write("small", 5), 0);
  ASSERT_EQ(small.Commit(false), 0);
  EXPECT_EQ(os_.sent().size(), before);
}

// An output given up leaves the old file's bytes as they were.
TEST_F(OutputFileTest, AnAbandonedReplacementLeavesTheOldFileWhole) {
  const std::string name = Path("old.txt");
  const std::string old_bytes(300000, 'o');
  test::WriteBytes(name, old_bytes);
  {
    OutputFile out(os_, name);
    ASSERT_EQ(out.Open(), 0);
    ASSERT_EQ(out.Write("part", 4), 0);
  }  // not committed
  EXPECT_EQ(test::ReadBytes(name), old_bytes);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

}  // namespace
}  // namespace qh
