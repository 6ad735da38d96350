#include "platform/posix_platform.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace qh {
namespace {

// Descriptor 0 was closed when the program began (PrepareProcess put
// /dev/null in its place).
bool standard_input_closed = false;

}  // namespace

int SystemErrorCode() {
  const int code = errno;
  if (code <= 0 || code >= kFirstOwnCode || code == kShortWriteCode) return EIO;
  return code;
}

void PosixPlatform::Note(Handle fd) {
  std::lock_guard<std::mutex> lock(open_mutex_);
  open_.push_back(fd);
}

PosixPlatform::~PosixPlatform() {
  ConsoleFlush();
  std::lock_guard<std::mutex> lock(open_mutex_);
  for (Handle fd : open_) ::close(fd);
}

int PosixPlatform::Open(const char* name, int access, Handle* handle) {
  if ((access & 3) != kAccessRead) ConsoleFlush();
  int flags = O_CLOEXEC;
  switch (access & 3) {
    case kAccessRead: flags |= O_RDONLY; break;
    case kAccessWrite: flags |= O_WRONLY; break;
    default: flags |= O_RDWR; break;
  }
  int fd;
  do fd = ::open(name, flags); while (fd < 0 && errno == EINTR);
  if (fd < 0) return SystemErrorCode();
  // A directory is no file to read, as on the systems the format comes from.
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return EISDIR;
  }
  Note(fd);
  *handle = fd;
  return 0;
}

int PosixPlatform::Create(const char* name, Handle* handle) {
  ConsoleFlush();
  int fd;
  do fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return SystemErrorCode();
  Note(fd);
  *handle = fd;
  return 0;
}

namespace {

// Reads until n bytes came or the end: a pipe may deliver less than asked
// before its end, and a file before a bad block (the next read then
// fails), but a short read means the end of the file to the callers; a
// failure after some bytes fails the whole read. read_some(to, count,
// done) is one call of the system, done bytes into the read.
template <typename ReadSome>
int ReadFully(ReadSome read_some, void* buffer, size_t n, size_t* got) {
  size_t total = 0;
  while (total < n) {
    const ssize_t r = read_some(static_cast<char*>(buffer) + total, n - total, total);
    if (r < 0) {
      if (errno == EINTR) continue;
      *got = 0;
      return SystemErrorCode();
    }
    if (r == 0) break;
    total += static_cast<size_t>(r);
  }
  *got = total;
  return 0;
}

}  // namespace

int PosixPlatform::Read(Handle handle, void* buffer, size_t n, size_t* got) {
  return ReadFully([handle](char* to, size_t count, size_t) { return ::read(handle, to, count); },
                   buffer, n, got);
}

int PosixPlatform::ReadAt(Handle handle, uint64_t position, void* buffer, size_t n,
                          size_t* got) {
  if (position > static_cast<uint64_t>(INT64_MAX) - n) return EOVERFLOW;
  return ReadFully(
      [handle, position](char* to, size_t count, size_t done) {
        return ::pread(handle, to, count, static_cast<off_t>(position + done));
      },
      buffer, n, got);
}

int PosixPlatform::FileSize(Handle handle, uint64_t* size) {
  struct stat st;
  if (::fstat(handle, &st) != 0) return SystemErrorCode();
  *size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  return 0;
}

int PosixPlatform::OpenStandardInput(Handle* handle, InputKind* kind) {
  *kind = InputKind::kClosed;
  if (standard_input_closed) return EBADF;
  struct stat st;
  if (::fstat(0, &st) != 0) return SystemErrorCode();
  if (S_ISDIR(st.st_mode)) return EISDIR;
  const int fd = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) return SystemErrorCode();
  if (S_ISREG(st.st_mode))
    *kind = InputKind::kFile;
  else if (S_ISFIFO(st.st_mode))
    *kind = InputKind::kPipe;
  else if (S_ISSOCK(st.st_mode))
    *kind = InputKind::kSocket;
  else if (::isatty(fd) == 1)
    *kind = InputKind::kTerminal;
  else
    *kind = InputKind::kDevice;
  Note(fd);
  *handle = fd;
  return 0;
}

int PosixPlatform::BeginWriteOut(Handle handle, uint64_t position, uint64_t n) {
#if defined(__linux__)
  if (::sync_file_range(handle, static_cast<off_t>(position), static_cast<off_t>(n),
                        SYNC_FILE_RANGE_WRITE) != 0)
    return SystemErrorCode();
  return 0;
#else
  (void)handle, (void)position, (void)n;
  return ENOSYS;
#endif
}

int PosixPlatform::ForgetCachedBytes(const char* name) {
  // O_NONBLOCK: a pipe put in the file's place must not hold the call up.
  int fd;
  do fd = ::open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return SystemErrorCode();
  struct stat st;
  int code = ::fstat(fd, &st) != 0 ? SystemErrorCode() : 0;
#if defined(POSIX_FADV_DONTNEED)
  // Pages still to be written out stay; the clean ones go.
  if (code == 0 && S_ISREG(st.st_mode)) code = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
#else
  if (code == 0) code = ENOSYS;
#endif
  ::close(fd);
  return code;
}

int PosixPlatform::Write(Handle handle, const void* buffer, size_t n,
                         size_t* written) {
  size_t total = 0;
  while (total < n) {
    ssize_t w =
        ::write(handle, static_cast<const char*>(buffer) + total, n - total);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (total > 0) break;  // a short write: the caller sees the count
      *written = 0;
      return SystemErrorCode();
    }
    if (w == 0) break;
    total += static_cast<size_t>(w);
  }
  *written = total;
  return 0;
}

int PosixPlatform::Seek(Handle handle, int32_t offset, int origin,
                        uint32_t* position) {
  int whence = origin == kSeekStart ? SEEK_SET
               : origin == kSeekCurrent ? SEEK_CUR
                                        : SEEK_END;
  off_t at = ::lseek(handle, static_cast<off_t>(offset), whence);
  if (at < 0) return SystemErrorCode();
  if (at > static_cast<off_t>(UINT32_MAX)) return EOVERFLOW;
  *position = static_cast<uint32_t>(at);
  return 0;
}

int PosixPlatform::Close(Handle handle) {
  {
    std::lock_guard<std::mutex> lock(open_mutex_);
    auto it = std::find(open_.begin(), open_.end(), handle);
    if (it != open_.end()) open_.erase(it);
  }
  // After EINTR the descriptor is gone on Linux; closing again could hit
  // another file.
  if (::close(handle) < 0 && errno != EINTR) return SystemErrorCode();
  return 0;
}

int PosixPlatform::Delete(const char* name) {
  return ::unlink(name) < 0 ? SystemErrorCode() : 0;
}

bool PosixPlatform::SameFileAsHandle(Handle handle, const char* name) {
  struct stat sa, sb;
  if (::fstat(handle, &sa) != 0 || ::stat(name, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

unsigned PrepareProcess() {
  ::signal(SIGPIPE, SIG_IGN);
  unsigned closed = 0;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      closed |= 1u << fd;
      // open takes the lowest free descriptor, which is this one.
      int opened = ::open("/dev/null", O_RDWR);
      if (opened >= 0 && opened != fd) ::close(opened);
    }
  }
  standard_input_closed = (closed & kInputWasClosed) != 0;
  return closed;
}

std::vector<std::string> CommandLine(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

void ExitProgram(PosixPlatform& os, int code) {
  os.ConsoleFlush();
  std::exit(code);
}

}  // namespace qh
