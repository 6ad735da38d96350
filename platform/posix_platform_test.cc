// The POSIX platform on real files, pipes and descriptors.
#include "platform/posix_platform.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
  ASSERT_EQ(os_.Open("/dev/full", kAccessWrite, &h), 0) << "/dev/full is not available";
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

// Each name of the open file, and none of another.
TEST_F(PosixPlatformTest, SameFileAsHandleSeesLinksAndSpellings) {
  const std::string a = Path("a"), other = Path("other");
  Handle h = -1, o = -1;
  ASSERT_EQ(os_.Create(a.c_str(), &h), 0);
  ASSERT_EQ(os_.Create(other.c_str(), &o), 0);
  ASSERT_EQ(link(a.c_str(), Path("hard").c_str()), 0);
  ASSERT_EQ(symlink("a", Path("soft").c_str()), 0);
  ASSERT_EQ(symlink("../missing", Path("dangling").c_str()), 0);
  struct Case {
    std::string name;
    bool same;
  };
  const Case cases[] = {
      {a, true},
      {Path("hard"), true},
      {Path("soft"), true},
      {dir_ + "/./a", true},
      {dir_ + "//a", true},
      {other, false},
      {Path("missing"), false},
      {Path("dangling"), false},
      {dir_, false},
  };
  for (const Case& c : cases) EXPECT_EQ(os_.SameFileAsHandle(h, c.name.c_str()), c.same) << c.name;
  // A symbolic link made before its target exists names the file created
  // through it.
  const std::string later = Path("later");
  ASSERT_EQ(symlink("made_later", later.c_str()), 0);
  EXPECT_FALSE(os_.SameFileAsHandle(o, later.c_str()));
  Handle m = -1;
  ASSERT_EQ(os_.Create(later.c_str(), &m), 0);
  EXPECT_TRUE(os_.SameFileAsHandle(m, Path("made_later").c_str()));
  EXPECT_FALSE(os_.SameFileAsHandle(12345, a.c_str()));
  for (Handle x : {h, o, m}) ASSERT_EQ(os_.Close(x), 0);
}

// A read that fails after some bytes came fails as a whole. A non-blocking
// pipe holding three bytes gives it for real: the first read takes them,
// the next fails with EAGAIN.
TEST_F(PosixPlatformTest, ReadThatFailsAfterSomeBytesFailsAsAWhole) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
  ASSERT_EQ(write(fds[1], "abc", 3), 3);
  char buf[8] = {};
  size_t got = 99;
  EXPECT_EQ(os_.Read(fds[0], buf, sizeof buf, &got), EAGAIN);
  EXPECT_EQ(got, 0u);
  close(fds[0]);
  close(fds[1]);
}

// Reads by position leave the file pointer where it was, so that readers
// on several threads share one descriptor; the size comes without a move.
TEST_F(PosixPlatformTest, ReadAtAndFileSizeMoveNothing) {
  const std::string name = Path("f");
  std::filesystem::remove(name);
  Handle h = -1;
  ASSERT_EQ(os_.Create(name.c_str(), &h), 0);
  size_t n = 0;
  ASSERT_EQ(os_.Write(h, "0123456789", 10, &n), 0);
  ASSERT_EQ(os_.Close(h), 0);
  ASSERT_EQ(os_.Open(name.c_str(), kAccessRead, &h), 0);
  char buf[8] = {};
  uint32_t at = 0;
  ASSERT_EQ(os_.Seek(h, 2, kSeekStart, &at), 0);
  ASSERT_EQ(os_.ReadAt(h, 6, buf, sizeof buf, &n), 0);
  EXPECT_EQ(std::string(buf, n), "6789");  // short only at the end
  uint64_t size = 0;
  ASSERT_EQ(os_.FileSize(h, &size), 0);
  EXPECT_EQ(size, 10u);
  ASSERT_EQ(os_.Read(h, buf, 3, &n), 0);
  EXPECT_EQ(std::string(buf, n), "234");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_EQ(os_.ReadAt(fds[0], 0, buf, 1, &n), ESPIPE);
  close(fds[0]);
  close(fds[1]);
  EXPECT_EQ(os_.Close(h), 0);
}

// How many of the pages of the file name the system holds in memory.
size_t PagesHeld(const std::string& name) {
  const int fd = open(name.c_str(), O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return 0;
  const size_t size = static_cast<size_t>(st.st_size), page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return 0;
  std::vector<unsigned char> held((size + page - 1) / page);
  size_t count = 0;
  if (mincore(map, size, held.data()) == 0)
    for (unsigned char h : held) count += h & 1;
  munmap(map, size);
  return count;
}

// The memory of a file on disk is freed and its bytes stay; what is not a
// regular file is left alone, a pipe without waiting for a writer, a link
// without following it.
TEST_F(PosixPlatformTest, ForgetCachedBytesFreesTheMemoryOfAFileAndNothingElse) {
  const std::string name = Path("old");
  const std::string bytes(1 << 20, 'x');
  {
    std::ofstream out(name, std::ios::binary);
    out << bytes;
  }
  const int fd = open(name.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fdatasync(fd), 0);  // written out: clean pages, which may go
  close(fd);
  std::ifstream(name, std::ios::binary).ignore(1 << 21);  // all of it read in
  ASSERT_GT(PagesHeld(name), 200u);
  EXPECT_EQ(os_.ForgetCachedBytes(name.c_str()), 0);
  EXPECT_LT(PagesHeld(name), 16u);
  std::ifstream in(name, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);

  const std::string fifo = Path("fifo"), link = Path("link");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(os_.ForgetCachedBytes(fifo.c_str()), 0);  // returns, with no writer
  ASSERT_EQ(symlink(name.c_str(), link.c_str()), 0);
  EXPECT_EQ(os_.ForgetCachedBytes(link.c_str()), ELOOP);
  EXPECT_EQ(os_.ForgetCachedBytes(Path("none").c_str()), ENOENT);
  EXPECT_EQ(os_.ForgetCachedBytes("/dev/null"), 0);
}

// Writing out ahead while the file is written on behind it changes none of
// its bytes; a pipe, which has no device to write out to, says so.
TEST_F(PosixPlatformTest, BeginWriteOutLeavesTheBytesAsWritten) {
  const std::string name = Path("f");
  Handle h = -1;
  ASSERT_EQ(os_.CreateNew(name.c_str(), &h), 0);
  size_t n = 0;
  ASSERT_EQ(os_.Write(h, "0123456789", 10, &n), 0);
  EXPECT_EQ(os_.BeginWriteOut(h, 0, 10), 0);
  ASSERT_EQ(os_.Write(h, "abc", 3, &n), 0);
  EXPECT_EQ(os_.BeginWriteOut(h, 4, 100), 0);  // past the end too
  ASSERT_EQ(os_.Close(h), 0);
  std::ifstream in(name, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "0123456789abc");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_EQ(os_.BeginWriteOut(fds[1], 0, 1), ESPIPE);
  close(fds[0]);
  close(fds[1]);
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

TEST_F(PosixPlatformTest, RenameNewReplacesNothing) {
  const std::string a = Path("a"), b = Path("b");
  for (const std::string* name : {&a, &b}) {
    Handle h = -1;
    ASSERT_EQ(os_.Create(name->c_str(), &h), 0);
    size_t n = 0;
    ASSERT_EQ(os_.Write(h, name->c_str(), name->size(), &n), 0);
    ASSERT_EQ(os_.Close(h), 0);
  }
  ASSERT_EQ(symlink(Path("nowhere").c_str(), Path("dangling").c_str()), 0);
  EXPECT_EQ(os_.RenameNew(a.c_str(), b.c_str()), EEXIST);
  EXPECT_EQ(os_.RenameNew(a.c_str(), Path("dangling").c_str()), EEXIST);
  EXPECT_TRUE(std::filesystem::exists(a));
  ASSERT_EQ(os_.RenameNew(a.c_str(), Path("c").c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(a));
  Handle h = -1;
  ASSERT_EQ(os_.Open(Path("c").c_str(), kAccessRead, &h), 0);
  char buf[64] = {};
  size_t got = 0;
  ASSERT_EQ(os_.Read(h, buf, sizeof buf, &got), 0);
  EXPECT_EQ(std::string(buf, got), a);  // the file that was a
  ASSERT_EQ(os_.Close(h), 0);
  EXPECT_EQ(os_.RenameNew(Path("missing").c_str(), Path("d").c_str()), ENOENT);
}

TEST_F(PosixPlatformTest, ConsoleIsHeldBackUntilFlushAndErrorsAreIgnored) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  {
    FdConsole console(fds[1]);
    PosixPlatform os(console);
    WriteLine(os, "Chapter");
    WriteNumber(os, -42);
    WriteChar(os, '\r');
    ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    char buf[64];
    EXPECT_EQ(read(fds[0], buf, sizeof buf), -1);  // nothing written yet
    os.ConsoleFlush();
    const ssize_t n = read(fds[0], buf, sizeof buf);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buf, n), "Chapter\r\n-42\r");
    EXPECT_EQ(console.error(), 0);
  }
  close(fds[0]);
  close(fds[1]);
  // A console on a closed descriptor: writing and flushing change nothing
  // but the error it records.
  FdConsole gone(fds[1]);
  PosixPlatform os(gone);
  WriteLine(os, "lost");
  os.ConsoleFlush();
  EXPECT_EQ(gone.error(), EBADF);
}

// The console's failures: the first is kept and the rest of the text is
// dropped, so that what came out is a whole prefix; a reader that went
// away is no failure.
TEST_F(PosixPlatformTest, ConsoleKeepsItsFirstFailure) {
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0) << "/dev/full is not available";
  {
    FdConsole console(full);
    console.Write("x");
    console.Flush();
    EXPECT_EQ(console.error(), ENOSPC);
  }
  close(full);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  signal(SIGPIPE, SIG_IGN);
  {
    FdConsole console(fds[1]);
    console.Write("nobody reads this");
    console.Flush();
    EXPECT_EQ(console.error(), 0);
  }
  close(fds[1]);
}

// Console text held back lands before a file is created or opened for
// writing, and so never over its bytes, when that file is the console
// itself (standard output redirected to it, the file named again).
TEST_F(PosixPlatformTest, HeldBackConsoleIsWrittenBeforeAFileIsMade) {
  for (bool create : {true, false}) {
    SCOPED_TRACE(create ? "created" : "opened for writing");
    const std::string name = Path(create ? "created" : "opened");
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    {
      FdConsole console(fd);
      PosixPlatform os(console);
      WriteLine(os, "Hypertext De-compiler 2.0");
      Handle h = -1;
      ASSERT_EQ(create ? os.Create(name.c_str(), &h) : os.Open(name.c_str(), kAccessWrite, &h), 0);
      size_t written = 0;
      ASSERT_EQ(os.Write(h, "the text of the file", 20, &written), 0);
      ASSERT_EQ(os.Close(h), 0);
    }
    close(fd);
    std::ifstream in(name, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // Created: the file was emptied after the banner, as on DOS. Opened:
    // its first bytes replaced, the banner's last ones behind them.
    EXPECT_EQ(bytes, create ? "the text of the file" : "the text of the filer 2.0\r\n");
  }
}

// Opening to read holds nothing up: the console stays held back.
TEST_F(PosixPlatformTest, OpeningToReadKeepsTheConsoleHeldBack) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
  const std::string name = Path("f");
  std::ofstream(name) << "x";
  {
    FdConsole console(fds[1]);
    PosixPlatform os(console);
    WriteLine(os, "banner");
    Handle h = -1;
    ASSERT_EQ(os.Open(name.c_str(), kAccessRead, &h), 0);
    char buf[16];
    EXPECT_EQ(read(fds[0], buf, sizeof buf), -1);
    ASSERT_EQ(os.Close(h), 0);
    os.ConsoleFlush();
    EXPECT_EQ(read(fds[0], buf, sizeof buf), 8);
  }
  close(fds[0]);
  close(fds[1]);
}

// A console knows a terminal from a pipe: a pseudo-terminal stands in for
// the user's.
TEST(FdConsoleTest, TellsATerminalFromAPipe) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  FdConsole piped(pipe_fds[1]);
  EXPECT_FALSE(piped.IsTerminal());
  EXPECT_FALSE(PosixPlatform(piped).ConsoleIsTerminal());
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  FdConsole screen(terminal);
  EXPECT_TRUE(screen.IsTerminal());
  EXPECT_TRUE(PosixPlatform(screen).ConsoleIsTerminal());
  ::close(terminal);
  ::close(master);
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

TEST(CommandLineTest, ArgumentsAsTheSystemGaveThem) {
  char prog[] = "qbuild", a[] = "my help.txt", b[] = "";
  char* argv[] = {prog, a, b, nullptr};
  EXPECT_EQ(CommandLine(3, argv),
            (std::vector<std::string>{"my help.txt", ""}));
}

}  // namespace
}  // namespace qh
