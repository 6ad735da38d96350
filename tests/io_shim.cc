// A shim that the tests load into the real programs with LD_PRELOAD. It
// looks at the calls on the files of one directory and
//  - logs each open, read, pread, write, lseek and close of them, in order,
//  - makes one read (or pread) of one of them come short and the read
//    after it fail with EIO, as a bad block inside the range read makes
//    Linux do, and
//  - renames a new file over one of them at its second open, as a rebuild
//    that renames its output into place does while a reader reads.
// Calls on other descriptors (the console, /dev/...) pass untouched.
//
// Environment:
//   QH_SHIM_DIR      the directory, as the system resolves it (no symbolic
//                    links); required for anything to happen
//   QH_SHIM_LOG      a file to append one line per call to:
//                    "CALL NAME ASKED RESULT POSITION" (the position before
//                    a read or write; for lseek ASKED is the offset and
//                    POSITION the origin; for close both are 0)
//   QH_SHIM_PARTIAL  "NAME N K": the Nth read of NAME delivers at most K
//                    bytes, fewer than it asked for, and the next read of
//                    NAME fails with EIO
//   QH_SHIM_REPLACE  "NAME NEW": just before NAME is opened a second time,
//                    the file NEW (a path) is renamed over it
//
// It is built without the sanitizers, so that a sanitizer build of the
// programs keeps its own interceptors behind it (run those with
// ASAN_OPTIONS=verify_asan_link_order=0).
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The definitions behind this one, looked up at the first call: a call
// may come before the shim's own initialisation has run.
template <typename Fn>
Fn Next(Fn& cached, const char* name) {
  if (cached == nullptr) cached = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
  return cached;
}

ssize_t real_read(int fd, void* buffer, size_t count) {
  static ssize_t (*next)(int, void*, size_t);
  return Next(next, "read")(fd, buffer, count);
}
ssize_t real_write(int fd, const void* buffer, size_t count) {
  static ssize_t (*next)(int, const void*, size_t);
  return Next(next, "write")(fd, buffer, count);
}
ssize_t real_pread(int fd, void* buffer, size_t count, off_t at) {
  static ssize_t (*next)(int, void*, size_t, off_t);
  return Next(next, "pread")(fd, buffer, count, at);
}
int real_open(const char* path, int flags, mode_t mode) {
  static int (*next)(const char*, int, ...);
  return Next(next, "open")(path, flags, mode);
}
off_t real_lseek(int fd, off_t offset, int origin) {
  static off_t (*next)(int, off_t, int);
  return Next(next, "lseek")(fd, offset, origin);
}
int real_close(int fd) {
  static int (*next)(int);
  return Next(next, "close")(fd);
}

// The name of the file fd has open when it lies in QH_SHIM_DIR, else
// nullptr. The result lives in a static buffer.
const char* NameOf(int fd) {
  static char path[4096];
  const char* dir = getenv("QH_SHIM_DIR");
  if (dir == nullptr || *dir == 0 || fd < 0) return nullptr;
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return nullptr;
  path[n] = 0;
  const size_t d = strlen(dir);
  if (strncmp(path, dir, d) != 0 || path[d] != '/' || strchr(path + d + 1, '/')) return nullptr;
  return path + d + 1;
}

void Log(const char* call, const char* name, long long asked, long long result,
         long long position) {
  const char* log = getenv("QH_SHIM_LOG");
  if (log == nullptr || *log == 0) return;
  char line[4200];
  const int n = snprintf(line, sizeof line, "%s %s %lld %lld %lld\n", call, name, asked, result,
                         position);
  const int fd = real_open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  (void)!real_write(fd, line, static_cast<size_t>(n));
  real_close(fd);
}

long reads_of_target = 0;
bool fail_next_read = false;  // of the file QH_SHIM_PARTIAL names

// Whether QH_SHIM_PARTIAL names the file; *nth and *keep then its numbers.
bool Target(const char* name, long* nth, long* keep) {
  const char* setting = getenv("QH_SHIM_PARTIAL");
  char target[256];
  return setting != nullptr && sscanf(setting, "%255s %ld %ld", target, nth, keep) == 3 &&
         strcmp(target, name) == 0;
}

// How many bytes the read of name, which asks for count, may take: count,
// or fewer when QH_SHIM_PARTIAL names this read.
size_t Allowed(const char* name, size_t count) {
  long nth = 0, keep = 0;
  if (!Target(name, &nth, &keep)) return count;
  if (++reads_of_target != nth || count < 2) return count;
  fail_next_read = true;
  const size_t most = count - 1;
  return keep < 0 ? 0 : static_cast<size_t>(keep) < most ? static_cast<size_t>(keep) : most;
}

// The name of path when it lies in QH_SHIM_DIR, else nullptr (in a
// static buffer).
const char* NameOfPath(const char* path) {
  static char full[4096];
  const char* dir = getenv("QH_SHIM_DIR");
  if (dir == nullptr || *dir == 0) return nullptr;
  if (path[0] == '/') {
    snprintf(full, sizeof full, "%s", path);
  } else {
    char cwd[2048];
    if (getcwd(cwd, sizeof cwd) == nullptr) return nullptr;
    snprintf(full, sizeof full, "%s/%s", cwd, path);
  }
  const size_t d = strlen(dir);
  if (strncmp(full, dir, d) != 0 || full[d] != '/' || strchr(full + d + 1, '/')) return nullptr;
  return full + d + 1;
}

long opens_of_replaced = 0;

// Renames QH_SHIM_REPLACE's new file over name at its second open.
void ReplaceAtSecondOpen(const char* name, const char* path) {
  const char* setting = getenv("QH_SHIM_REPLACE");
  char target[256], fresh[2048];
  if (setting == nullptr || sscanf(setting, "%255s %2047s", target, fresh) != 2 ||
      strcmp(target, name) != 0)
    return;
  if (++opens_of_replaced == 2) rename(fresh, path);
}

// How a pread or read of name that asks for count goes: true with *got
// set when it fails (the read after a short one), else the count allowed.
bool FailsNow(const char* name, ssize_t* got) {
  long nth = 0, keep = 0;
  if (!fail_next_read || !Target(name, &nth, &keep)) return false;
  fail_next_read = false;
  errno = EIO;
  *got = -1;
  return true;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  const char* name = NameOfPath(path);
  if (name == nullptr) return real_open(path, flags, mode);
  char kept[256];
  snprintf(kept, sizeof kept, "%s", name);
  ReplaceAtSecondOpen(kept, path);
  const int fd = real_open(path, flags, mode);
  const int saved = errno;
  Log("open", kept, flags, fd, 0);
  errno = saved;
  return fd;
}

ssize_t pread(int fd, void* buffer, size_t count, off_t at) {
  const char* name = NameOf(fd);
  if (name == nullptr) return real_pread(fd, buffer, count, at);
  ssize_t got;
  if (!FailsNow(name, &got)) got = real_pread(fd, buffer, Allowed(name, count), at);
  const int saved = errno;
  Log("pread", name, static_cast<long long>(count), got, at);
  errno = saved;
  return got;
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t at) {
  return pread(fd, buffer, count, at);
}

ssize_t read(int fd, void* buffer, size_t count) {
  const char* name = NameOf(fd);
  if (name == nullptr) return real_read(fd, buffer, count);
  const off_t at = real_lseek(fd, 0, SEEK_CUR);
  ssize_t got;
  if (!FailsNow(name, &got)) got = real_read(fd, buffer, Allowed(name, count));
  const int saved = errno;
  Log("read", name, static_cast<long long>(count), got, at);
  errno = saved;
  return got;
}

ssize_t __read_chk(int fd, void* buffer, size_t count, size_t) { return read(fd, buffer, count); }

ssize_t write(int fd, const void* buffer, size_t count) {
  const char* name = NameOf(fd);
  if (name == nullptr) return real_write(fd, buffer, count);
  const off_t at = real_lseek(fd, 0, SEEK_CUR);
  const ssize_t wrote = real_write(fd, buffer, count);
  const int saved = errno;
  Log("write", name, static_cast<long long>(count), wrote, at);
  errno = saved;
  return wrote;
}

off_t lseek(int fd, off_t offset, int origin) {
  const char* name = NameOf(fd);
  const off_t at = real_lseek(fd, offset, origin);
  if (name != nullptr) {
    const int saved = errno;
    Log("lseek", name, static_cast<long long>(offset), at, origin);
    errno = saved;
  }
  return at;
}

off_t lseek64(int fd, off_t offset, int origin) { return lseek(fd, offset, origin); }

int close(int fd) {
  const char* name = NameOf(fd);
  if (name == nullptr) return real_close(fd);
  char kept[256];
  snprintf(kept, sizeof kept, "%s", name);
  const int result = real_close(fd);
  const int saved = errno;
  Log("close", kept, 0, result, 0);
  errno = saved;
  return result;
}

}  // extern "C"
