// The folder services on POSIX. Nothing here follows a symbolic link at the
// end of a name, and RemoveTree works through descriptors of the folders it
// empties, so that a link put in the place of a folder while it works
// cannot lead it out of the tree.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/posix_platform.h"

namespace qh {
namespace {

EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::kFile;
  if (S_ISDIR(mode)) return EntryKind::kFolder;
  if (S_ISLNK(mode)) return EntryKind::kLink;
  return EntryKind::kOther;
}

// Reads the names of the open folder fd (which it takes over and closes).
int ReadNames(int fd, std::vector<std::string>* names) {
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int code = SystemErrorCode();
    ::close(fd);
    return code;
  }
  names->clear();
  errno = 0;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names->push_back(name);
    errno = 0;
  }
  const int code = errno != 0 ? SystemErrorCode() : 0;
  ::closedir(dir);
  return code;
}

int OpenFolderAt(int at, const char* name) {
  int fd;
  do fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// Empties the folder open as fd and closes it; the first failure is kept,
// the rest is still tried so that as little as possible is left.
int EmptyFolder(int fd) {
  std::vector<std::string> names;
  const int dup = ::dup(fd);
  if (dup < 0) {
    const int code = SystemErrorCode();
    ::close(fd);
    return code;
  }
  int first = ReadNames(dup, &names);
  for (const std::string& name : names) {
    struct stat st;
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT && first == 0) first = SystemErrorCode();
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      const int sub = OpenFolderAt(fd, name.c_str());
      int code = sub < 0 ? SystemErrorCode() : EmptyFolder(sub);
      if (code == 0 && ::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0) code = SystemErrorCode();
      if (code != 0 && first == 0) first = code;
    } else if (::unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT && first == 0) {
      first = SystemErrorCode();
    }
  }
  ::close(fd);
  return first;
}

}  // namespace

int PosixPlatform::Lookup(const char* name, EntryKind* kind) {
  struct stat st;
  if (::lstat(name, &st) != 0) {
    if (errno != ENOENT) return SystemErrorCode();
    *kind = EntryKind::kNone;
    return 0;
  }
  *kind = KindOf(st.st_mode);
  return 0;
}

int PosixPlatform::ListFolder(const char* name, std::vector<std::string>* names) {
  const int fd = OpenFolderAt(AT_FDCWD, name);
  if (fd < 0) return SystemErrorCode();
  return ReadNames(fd, names);
}

int PosixPlatform::MakeFolder(const char* name) {
  return ::mkdir(name, 0777) != 0 ? SystemErrorCode() : 0;
}

int PosixPlatform::CreateNew(const char* name, Handle* handle) {
  int fd;
  do fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return SystemErrorCode();
  open_.push_back(fd);
  *handle = fd;
  return 0;
}

int PosixPlatform::Rename(const char* from, const char* to) {
  return ::rename(from, to) != 0 ? SystemErrorCode() : 0;
}

int PosixPlatform::RenameNew(const char* from, const char* to) {
#ifdef SYS_renameat2
  constexpr unsigned kNoReplace = 1;  // RENAME_NOREPLACE
  if (::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, kNoReplace) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return SystemErrorCode();
#endif
  // A file system without the no-replace rename: a second name, which
  // cannot replace anything, then the first name goes.
  if (::link(from, to) != 0) return SystemErrorCode();
  ::unlink(from);
  return 0;
}

int PosixPlatform::Exchange(const char* a, const char* b) {
#ifdef SYS_renameat2
  constexpr unsigned kExchange = 2;  // RENAME_EXCHANGE
  if (::syscall(SYS_renameat2, AT_FDCWD, a, AT_FDCWD, b, kExchange) != 0) return SystemErrorCode();
  return 0;
#else
  (void)a;
  (void)b;
  return ENOSYS;
#endif
}

int PosixPlatform::RemoveTree(const char* name) {
  struct stat st;
  if (::lstat(name, &st) != 0) return errno == ENOENT ? 0 : SystemErrorCode();
  if (!S_ISDIR(st.st_mode)) return ::unlink(name) != 0 && errno != ENOENT ? SystemErrorCode() : 0;
  const int fd = OpenFolderAt(AT_FDCWD, name);
  if (fd < 0) return SystemErrorCode();
  if (int code = EmptyFolder(fd)) return code;
  return ::rmdir(name) != 0 ? SystemErrorCode() : 0;
}

}  // namespace qh
