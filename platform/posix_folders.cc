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

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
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

// A folder of many entries (a site of thousands of pages) is gone through
// by a few threads at once: much of the time goes to what the system does
// for each entry, on the thread that asks, such as freeing a removed file's
// blocks. Each takes every parts-th name from its own on.
constexpr size_t kNamesPerThread = 256;
constexpr size_t kMostThreads = 4;

size_t PartsFor(size_t names) { return std::clamp<size_t>(names / kNamesPerThread, 1, kMostThreads); }

// Runs work(part) for every part below parts, the first on this thread,
// the others on threads of their own as far as the system gives them (this
// thread takes the rest).
void InParts(size_t parts, const std::function<void(size_t part)>& work) {
  std::vector<std::thread> helpers;
  for (size_t k = 1; k < parts; ++k) {
    try {
      helpers.emplace_back(work, k);
    } catch (const std::system_error&) {
      break;
    }
  }
  work(0);
  for (size_t k = helpers.size() + 1; k < parts; ++k) work(k);
  for (std::thread& t : helpers) t.join();
}

// Of the names in the open folder fd, takes every parts-th from part on:
// removes those that are no folders and gives back in *folders those that
// are. *first is its first failure. A name is removed as a file first,
// which the system refuses for a folder, so that no look at it is needed.
void RemovePart(int fd, const std::vector<std::string>& names, size_t part, size_t parts,
                std::vector<std::string>* folders, int* first) {
  for (size_t i = part; i < names.size(); i += parts) {
    const char* name = names[i].c_str();
    if (::unlinkat(fd, name, 0) == 0 || errno == ENOENT) continue;
    const int code = SystemErrorCode();
    struct stat st;
    if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT && *first == 0) *first = SystemErrorCode();
    } else if (S_ISDIR(st.st_mode)) {
      folders->push_back(names[i]);
    } else if (*first == 0) {
      *first = code;
    }
  }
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
  const size_t parts = PartsFor(names.size());
  std::vector<std::vector<std::string>> folders(parts);
  std::vector<int> firsts(parts, 0);
  InParts(parts, [&](size_t k) { RemovePart(fd, names, k, parts, &folders[k], &firsts[k]); });
  for (size_t k = 0; k < parts; ++k) {
    if (first == 0) first = firsts[k];
    for (const std::string& name : folders[k]) {
      const int sub = OpenFolderAt(fd, name.c_str());
      int code = sub < 0 ? SystemErrorCode() : EmptyFolder(sub);
      if (code == 0 && ::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0) code = SystemErrorCode();
      if (code != 0 && first == 0) first = code;
    }
  }
  ::close(fd);
  return first;
}

// Whether the folder open as fd (which it closes) holds, at any depth, an
// entry with the device and inode of `file`. 0 or the first failure.
int FolderHolds(int fd, const struct stat& file, bool* holds) {
  std::vector<std::string> names;
  const int dup = ::dup(fd);
  int code = dup < 0 ? SystemErrorCode() : ReadNames(dup, &names);
  if (code != 0) {
    ::close(fd);
    return code;
  }
  const size_t parts = PartsFor(names.size());
  std::vector<std::vector<std::string>> folders(parts);
  std::vector<int> codes(parts, 0);
  std::atomic<bool> found{false};
  InParts(parts, [&](size_t k) {
    for (size_t i = k; i < names.size() && codes[k] == 0 && !found; i += parts) {
      struct stat st;
      if (::fstatat(fd, names[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) codes[k] = SystemErrorCode();
      } else if (st.st_dev == file.st_dev && st.st_ino == file.st_ino) {
        found = true;
      } else if (S_ISDIR(st.st_mode)) {
        folders[k].push_back(names[i]);
      }
    }
  });
  *holds = found;
  for (size_t k = 0; k < parts && code == 0; ++k) code = codes[k];
  for (size_t k = 0; k < parts && code == 0 && !*holds; ++k) {
    for (size_t i = 0; i < folders[k].size() && code == 0 && !*holds; ++i) {
      const int sub = OpenFolderAt(fd, folders[k][i].c_str());
      code = sub < 0 ? SystemErrorCode() : FolderHolds(sub, file, holds);
    }
  }
  ::close(fd);
  return code;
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
  Note(fd);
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

namespace qh {

int PosixPlatform::RemoveFolder(const char* name) {
  return ::rmdir(name) != 0 ? SystemErrorCode() : 0;
}

int PosixPlatform::CopyAttributes(const char* from, const char* to) {
  struct stat st;
  if (::lstat(from, &st) != 0) return SystemErrorCode();
  // The owner first: a change of owner clears the set-user-ID bit that
  // the mode then sets again. Where the process may not give the file
  // away it may still give it the group.
  if (::lchown(to, st.st_uid, st.st_gid) != 0) {
    if (errno != EPERM) return SystemErrorCode();
    if (::lchown(to, static_cast<uid_t>(-1), st.st_gid) != 0 && errno != EPERM)
      return SystemErrorCode();
  }
  return ::chmod(to, st.st_mode & 07777) != 0 ? SystemErrorCode() : 0;
}

int PosixPlatform::Holds(const char* folder, Handle handle, bool* holds) {
  *holds = false;
  struct stat file;
  if (::fstat(handle, &file) != 0) return SystemErrorCode();
  const int fd = OpenFolderAt(AT_FDCWD, folder);
  if (fd < 0) return SystemErrorCode();
  return FolderHolds(fd, file, holds);
}

}  // namespace qh
