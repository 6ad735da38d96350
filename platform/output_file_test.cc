// The named output on real files: what replacing an old file asks of the
// system beside the writing.
#include "platform/output_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/forwarding_platform.h"
#include "platform/posix_platform.h"
#include "tests/file_tree.h"

namespace qh {
namespace {

// The names whose cached bytes were to be forgotten, asked from any thread.
class ForgetLog : public ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;
  int ForgetCachedBytes(const char* name) override {
    std::lock_guard<std::mutex> lock(mutex_);
    names_.push_back(name);
    return beneath().ForgetCachedBytes(name);
  }
  std::vector<std::string> names() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return names_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> names_;
};

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE((dir_ = test::MakeTempFolder("qh_output")).empty()); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return dir_ / name; }

  std::filesystem::path dir_;
  PosixPlatform posix_;
  ForgetLog os_{posix_};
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
