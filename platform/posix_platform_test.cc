// The POSIX platform on real files, pipes and descriptors.
#include "platform/posix_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace qh {
namespace {

class PosixPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/qh-platform-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return dir_ + "/" + name; }

  std::string dir_;
  PosixPlatform os_;
};

TEST_F(PosixPlatformTest, CreateWriteSeekRead) {
  const std::string name = Path("f");
  Handle h = -1;
  ASSERT_EQ(os_.Create(name.c_str(), &h), 0);
  size_t written = 0;
  ASSERT_EQ(os_.Write(h, "0123456789", 10, &written), 0);
  EXPECT_EQ(written, 10u);
  uint32_t pos = 99;
  ASSERT_EQ(os_.Seek(h, 0, kSeekCurrent, &pos), 0);
  EXPECT_EQ(pos, 10u);
  ASSERT_EQ(os_.Seek(h, -3, kSeekEnd, &pos), 0);
  EXPECT_EQ(pos, 7u);
  ASSERT_EQ(os_.Seek(h, 2, kSeekStart, &pos), 0);
  EXPECT_EQ(pos, 2u);
  ASSERT_EQ(os_.Write(h, "ab", 2, &written), 0);
  ASSERT_EQ(os_.Close(h), 0);

  ASSERT_EQ(os_.Open(name.c_str(), kAccessRead, &h), 0);
  char buf[16] = {};
  size_t got = 0;
  ASSERT_EQ(os_.Read(h, buf, sizeof buf, &got), 0);
  EXPECT_EQ(std::string(buf, got), "01ab456789");
  ASSERT_EQ(os_.Read(h, buf, sizeof buf, &got), 0);
  EXPECT_EQ(got, 0u);
  // A move before the start fails with a code and no position.
  EXPECT_EQ(os_.Seek(h, -1, kSeekStart, &pos), EINVAL);
  ASSERT_EQ(os_.Close(h), 0);
}

TEST_F(PosixPlatformTest, CreateCutsAnExistingFileAndHonoursTheUmask) {
  const std::string name = Path("f");
  Handle h = -1;
  ASSERT_EQ(os_.Create(name.c_str(), &h), 0);
  size_t written = 0;
  ASSERT_EQ(os_.Write(h, "long contents", 13, &written), 0);
  ASSERT_EQ(os_.Close(h), 0);
  const mode_t old = umask(027);
  ASSERT_EQ(os_.Create(name.c_str(), &h), 0);
  umask(old);
  ASSERT_EQ(os_.Close(h), 0);
  EXPECT_EQ(std::filesystem::file_size(name), 0u);
  // A new file gets 0666 less the umask.
  struct stat st;
  const std::string fresh = Path("g");
  umask(027);
  ASSERT_EQ(os_.Create(fresh.c_str(), &h), 0);
  umask(old);
  ASSERT_EQ(os_.Close(h), 0);
  ASSERT_EQ(stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(PosixPlatformTest, FailuresGiveTheSystemsCode) {
  Handle h = -1;
  EXPECT_EQ(os_.Open(Path("missing").c_str(), kAccessRead, &h), ENOENT);
  EXPECT_EQ(os_.Open(dir_.c_str(), kAccessRead, &h), EISDIR);
  EXPECT_EQ(os_.Create(Path("no/such/dir").c_str(), &h), ENOENT);
  EXPECT_EQ(os_.Delete(Path("missing").c_str()), ENOENT);
  size_t n = 0;
  char c = 0;
  EXPECT_EQ(os_.Read(12345, &c, 1, &n), EBADF);
  EXPECT_EQ(os_.Write(12345, &c, 1, &n), EBADF);
  EXPECT_EQ(os_.Close(12345), EBADF);
}

TEST_F(PosixPlatformTest, FullDeviceReportsItsError) {
  Handle h = -1;
  if (os_.Open("/dev/full", kAccessWrite, &h) != 0) {
    GTEST_SKIP() << "/dev/full is not available";
  }
  size_t written = 7;
  EXPECT_EQ(os_.Write(h, "x", 1, &written), ENOSPC);
  os_.Close(h);
}

TEST_F(PosixPlatformTest, ReadGathersAPipeToTheCountAskedFor) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "abc", 3), 3);
  ASSERT_EQ(write(fds[1], "defg", 4), 4);
  close(fds[1]);
  char buf[8] = {};
  size_t got = 0;
  ASSERT_EQ(os_.Read(fds[0], buf, 5, &got), 0);
  EXPECT_EQ(std::string(buf, got), "abcde");
  ASSERT_EQ(os_.Read(fds[0], buf, 5, &got), 0);
  EXPECT_EQ(std::string(buf, got), "fg");
  close(fds[0]);
}

TEST_F(PosixPlatformTest, SameFileSeesLinksAndSpellings) {
  const std::string a = Path("a"), b = Path("b"), c = Path("c");
  Handle h = -1;
  ASSERT_EQ(os_.Create(a.c_str(), &h), 0);
  ASSERT_EQ(os_.Close(h), 0);
  ASSERT_EQ(os_.Create(c.c_str(), &h), 0);
  ASSERT_EQ(link(a.c_str(), b.c_str()), 0);
  const std::string spelled = dir_ + "/./a";
  EXPECT_TRUE(os_.SameFile(a.c_str(), b.c_str()));
  EXPECT_TRUE(os_.SameFile(a.c_str(), spelled.c_str()));
  EXPECT_FALSE(os_.SameFile(a.c_str(), c.c_str()));
  EXPECT_FALSE(os_.SameFile(a.c_str(), Path("missing").c_str()));
  EXPECT_TRUE(os_.SameFileAsHandle(h, c.c_str()));
  EXPECT_FALSE(os_.SameFileAsHandle(h, a.c_str()));
  ASSERT_EQ(os_.Close(h), 0);
}

TEST_F(PosixPlatformTest, CreateNewTakesOnlyAFreeNameAndReadsBack) {
  const std::string fresh = Path("fresh"), taken = Path("taken"), dangling = Path("dangling");
  Handle h = -1;
  ASSERT_EQ(os_.Create(taken.c_str(), &h), 0);
  ASSERT_EQ(os_.Close(h), 0);
  ASSERT_EQ(symlink(Path("nowhere").c_str(), dangling.c_str()), 0);
  EXPECT_EQ(os_.CreateNew(taken.c_str(), &h), EEXIST);
  // A dangling link would otherwise let the file land where it points.
  EXPECT_EQ(os_.CreateNew(dangling.c_str(), &h), EEXIST);
  EXPECT_FALSE(std::filesystem::exists(Path("nowhere")));

  ASSERT_EQ(os_.CreateNew(fresh.c_str(), &h), 0);
  size_t n = 0;
  ASSERT_EQ(os_.Write(h, "scratch", 7, &n), 0);
  // Still readable through its handle once its name is gone.
  ASSERT_EQ(os_.Delete(fresh.c_str()), 0);
  uint32_t pos = 0;
  ASSERT_EQ(os_.Seek(h, 0, kSeekStart, &pos), 0);
  char buf[8] = {};
  ASSERT_EQ(os_.Read(h, buf, sizeof buf, &n), 0);
  EXPECT_EQ(std::string(buf, n), "scratch");
  ASSERT_EQ(os_.Close(h), 0);
}

TEST_F(PosixPlatformTest, RegularFilesAreToldFromDevicesAndDirectories) {
  const std::string f = Path("f");
  Handle h = -1;
  ASSERT_EQ(os_.Create(f.c_str(), &h), 0);
  ASSERT_EQ(os_.Close(h), 0);
  ASSERT_EQ(symlink(f.c_str(), Path("link").c_str()), 0);
  EXPECT_TRUE(os_.IsRegularFile(f.c_str()));
  EXPECT_TRUE(os_.IsRegularFile(Path("link").c_str()));
  EXPECT_FALSE(os_.IsRegularFile(dir_.c_str()));
  EXPECT_FALSE(os_.IsRegularFile("/dev/null"));
  EXPECT_FALSE(os_.IsRegularFile(Path("missing").c_str()));
}

TEST_F(PosixPlatformTest, RenameReplacesOnlyWhenAsked) {
  const std::string a = Path("a"), b = Path("b");
  for (const std::string* name : {&a, &b}) {
    Handle h = -1;
    ASSERT_EQ(os_.Create(name->c_str(), &h), 0);
    size_t n = 0;
    ASSERT_EQ(os_.Write(h, name->c_str(), name->size(), &n), 0);
    ASSERT_EQ(os_.Close(h), 0);
  }
  EXPECT_EQ(os_.Rename(a.c_str(), b.c_str(), false), EEXIST);
  EXPECT_TRUE(std::filesystem::exists(a));
  ASSERT_EQ(os_.Rename(a.c_str(), b.c_str(), true), 0);
  EXPECT_FALSE(std::filesystem::exists(a));
  ASSERT_EQ(os_.Rename(b.c_str(), a.c_str(), false), 0);
  EXPECT_FALSE(std::filesystem::exists(b));
  Handle h = -1;
  ASSERT_EQ(os_.Open(a.c_str(), kAccessRead, &h), 0);
  char buf[64] = {};
  size_t got = 0;
  ASSERT_EQ(os_.Read(h, buf, sizeof buf, &got), 0);
  EXPECT_EQ(std::string(buf, got), a);  // the file that was a
  ASSERT_EQ(os_.Close(h), 0);
  EXPECT_EQ(os_.Rename(Path("missing").c_str(), b.c_str(), false), ENOENT);
}

TEST_F(PosixPlatformTest, ConsoleIsHeldBackUntilFlushAndErrorsAreIgnored) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  {
    PosixPlatform console(fds[1]);
    WriteLine(console, "Chapter");
    WriteNumber(console, -42);
    WriteChar(console, '\r');
    ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    char buf[64];
    EXPECT_EQ(read(fds[0], buf, sizeof buf), -1);  // nothing written yet
    console.ConsoleFlush();
    const ssize_t n = read(fds[0], buf, sizeof buf);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buf, n), "Chapter\r\n-42\r");
  }
  close(fds[0]);
  close(fds[1]);
  // A console on a closed descriptor: writing and flushing change nothing.
  PosixPlatform gone(fds[1]);
  WriteLine(gone, "lost");
  gone.ConsoleFlush();
}

TEST(CommandLineTest, ArgumentsAsTheSystemGaveThem) {
  char prog[] = "qbuild", a[] = "my help.txt", b[] = "";
  char* argv[] = {prog, a, b, nullptr};
  EXPECT_EQ(CommandLine(3, argv),
            (std::vector<std::string>{"my help.txt", ""}));
}

}  // namespace
}  // namespace qh
