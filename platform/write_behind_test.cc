// Sending a file out behind its writer, on a real file.
#include "platform/write_behind.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/forwarding_platform.h"
#include "platform/posix_platform.h"
#include "tests/file_tree.h"

namespace qh {
namespace {

// The stretches asked to be sent out, from any thread.
class WriteOutLog : public ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;
  struct Stretch {
    uint64_t from, n;
  };
  int BeginWriteOut(Handle handle, uint64_t position, uint64_t n) override {
    std::lock_guard<std::mutex> lock(mutex_);
    stretches_.push_back({position, n});
    return beneath().BeginWriteOut(handle, position, n);
  }
  std::vector<Stretch> stretches() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stretches_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Stretch> stretches_;
};

class WriteBehindTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE((dir_ = test::MakeTempFolder("qh_behind")).empty()); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
  PosixPlatform posix_;
  WriteOutLog os_{posix_};
};

// What is sent is what was written, from the first byte on, in one piece
// after another, none before a step is written, and by Stop all of it but
// what came after the last step; nothing after Stop, so the handle may be
// closed then. The bytes are the file's as written.
TEST_F(WriteBehindTest, SendsOutWhatWasWrittenAStepAtATime) {
  const std::string name = dir_ / "f";
  const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  std::string expected;
  uint64_t written = 0;
  {
    WriteBehind behind(os_, fd);
    for (int piece = 0; piece < 57; ++piece) {  // 3.5 MB and a bit, in pieces of 64 KB
      const std::string bytes(64 * 1024, static_cast<char>('a' + piece % 26));
      ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
      expected += bytes;
      written += bytes.size();
      behind.Written(written);
      if (written < WriteBehind::kStep) {
        EXPECT_TRUE(os_.stretches().empty());
      }
    }
    behind.Stop();
    const size_t after_stop = os_.stretches().size();
    behind.Written(written + 10 * WriteBehind::kStep);
    EXPECT_EQ(os_.stretches().size(), after_stop);
  }
  ASSERT_EQ(close(fd), 0);
  const std::vector<WriteOutLog::Stretch> sent = os_.stretches();
  ASSERT_FALSE(sent.empty());
  uint64_t at = 0;
  for (const WriteOutLog::Stretch& s : sent) {
    EXPECT_EQ(s.from, at);
    EXPECT_GE(s.n, WriteBehind::kStep);
    at += s.n;
  }
  EXPECT_LE(at, written);
  EXPECT_GT(at + WriteBehind::kStep, written);  // all but what came after the last step
  EXPECT_EQ(test::ReadBytes(name), expected);
}

// Standard output (no handle) is not sent out: there is nothing to ask.
TEST_F(WriteBehindTest, NoHandleAsksNothing) {
  {
    WriteBehind behind(os_, -1);
    behind.Written(5 * WriteBehind::kStep);
  }
  EXPECT_TRUE(os_.stretches().empty());
}

}  // namespace
}  // namespace qh
