// io_floor: the system calls a run cannot do without, and nothing else; the
// benchmark's measure of what a run costs at the least.
//
//   io_floor replay CALLS [FOLDER]
//     the exact floor: makes, in FOLDER (or the current folder), exactly the
//     file calls listed in CALLS (bench/file_calls.awk makes the list from
//     an strace log of qbuild or qunbuild) in their order, with the same
//     paths, flags, modes, requested sizes and offsets; writes send the bytes
//     of a static buffer of 64 KiB (a larger size is refused); descriptors 0
//     to 2 are the replay's own, as they were the program's (qbuild's
//     messages go to standard output). Before them it opens CALLS, maps it
//     and closes it (give CALLS as an absolute path: the list of a replay's
//     own trace then starts where the program's does), and changes to
//     FOLDER. A call whose result differs from the listed one ends the
//     replay with exit code 1.
//
// The two approximations below, kept beside the exact floor:
//   io_floor qbuild SOURCE SCRATCH COMPILED COMPILED_SIZE
//     reads SOURCE in 980-byte pieces while writing SCRATCH in 980-byte
//     pieces (in step, up to COMPILED_SIZE bytes), then reads SCRATCH back in
//     980-byte pieces, writing each to COMPILED, and deletes SCRATCH.
//   io_floor qunbuild COMPILED TEXT TEXT_SIZE
//     reads COMPILED in 32 KiB pieces (the decompiler's read-ahead) while
//     writing TEXT_SIZE bytes to TEXT in 980-byte pieces.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kPiece = 980;
constexpr size_t kAhead = 32 * 1024;

[[noreturn]] void Die(const char* what) {
  std::perror(what);
  std::exit(1);
}

void WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w <= 0) Die("write");
    p += w;
    n -= static_cast<size_t>(w);
  }
}

int OpenRead(const char* name) {
  int fd = ::open(name, O_RDONLY);
  if (fd < 0) Die(name);
  return fd;
}

int Create(const char* name) {
  int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) Die(name);
  return fd;
}

int Qbuild(const char* source, const char* scratch, const char* compiled,
           unsigned long long compiled_size) {
  static char in[kPiece], out[kPiece];
  int src = OpenRead(source);
  int hlc = Create(scratch);
  int hlx = Create(compiled);
  off_t source_size = ::lseek(src, 0, SEEK_END);
  ::lseek(src, 0, SEEK_SET);
  unsigned long long read_total = 0, written = 0;
  for (;;) {
    ssize_t r = ::read(src, in, kPiece);
    if (r < 0) Die("read");
    if (r == 0) break;
    read_total += static_cast<unsigned long long>(r);
    // Keep the scratch file in step with the source read so far.
    unsigned long long owed =
        source_size > 0 ? read_total * compiled_size / source_size : 0;
    while (owed >= written + kPiece) {
      std::memcpy(out, in, kPiece < static_cast<size_t>(r) ? kPiece : r);
      WriteAll(hlc, out, kPiece);
      written += kPiece;
    }
  }
  if (compiled_size > written) WriteAll(hlc, out, compiled_size - written);
  ::close(hlc);
  hlc = OpenRead(scratch);
  for (;;) {
    ssize_t r = ::read(hlc, in, kPiece);
    if (r < 0) Die("read");
    if (r == 0) break;
    WriteAll(hlx, in, static_cast<size_t>(r));
  }
  ::close(hlc);
  ::close(src);
  if (::close(hlx) != 0) Die("close");
  ::unlink(scratch);
  return 0;
}

int Qunbuild(const char* compiled, const char* text,
             unsigned long long text_size) {
  static char in[kAhead], out[kPiece];
  int hlx = OpenRead(compiled);
  int txt = Create(text);
  off_t compiled_size = ::lseek(hlx, 0, SEEK_END);
  ::lseek(hlx, 0, SEEK_SET);
  unsigned long long read_total = 0, written = 0;
  for (;;) {
    ssize_t r = ::read(hlx, in, kAhead);
    if (r < 0) Die("read");
    if (r == 0) break;
    read_total += static_cast<unsigned long long>(r);
    unsigned long long owed =
        compiled_size > 0 ? read_total * text_size / compiled_size : 0;
    while (owed >= written + kPiece) {
      std::memcpy(out, in, kPiece);
      WriteAll(txt, out, kPiece);
      written += kPiece;
    }
  }
  if (text_size > written) WriteAll(txt, out, text_size - written);
  ::close(hlx);
  if (::close(txt) != 0) Die("close");
  return 0;
}

// The replay reports only its failures, with plain writes: no stdio.
[[noreturn]] void Fail(const char* what, const char* line) {
  auto say = [](const char* p) { (void)!::write(2, p, std::strlen(p)); };
  say("io_floor replay: ");
  say(what);
  if (line != nullptr) {
    say(": ");
    const char* end = line;
    while (*end != '\0' && *end != '\n') ++end;
    (void)!::write(2, line, static_cast<size_t>(end - line));
  }
  say("\n");
  std::exit(1);
}

class CallList {
 public:
  CallList(char* at, char* end) : at_(at), end_(end) {}

  bool AtEnd() const { return at_ >= end_; }
  const char* Line() const { return line_; }

  // Starts the next line; the previous one must have been read to its end.
  char NextCall() {
    line_ = at_;
    char kind = *at_++;
    if (at_ >= end_ || *at_ != ' ') Fail("bad line", line_);
    return kind;
  }

  // By hand, in a local pointer: strtoll's generality would be a large part
  // of the replay's own processor time. The list ends in a line feed, which
  // stops every scan.
  template <int kBase = 10>
  long long Number() {
    char* p = at_;
    while (*p == ' ') ++p;
    bool negative = *p == '-';
    p += negative;
    char* start = p;
    long long n = 0;
    for (unsigned digit; (digit = static_cast<unsigned char>(*p) - '0') < kBase; ++p)
      n = n * kBase + digit;
    if (p == start) Fail("number expected", line_);
    at_ = p;
    return negative ? -n : n;
  }

  // The rest of a word, made a C string in place.
  const char* Word() {
    Skip();
    char* start = at_;
    while (at_ < end_ && *at_ != ' ' && *at_ != '\n') ++at_;
    if (at_ == start || at_ >= end_) Fail("path expected", line_);
    ended_ = *at_ == '\n';
    *at_++ = '\0';
    return start;
  }

  void EndLine() {
    if (ended_) {
      ended_ = false;
      return;
    }
    Skip();
    if (at_ < end_ && *at_ != '\n') Fail("extra words", line_);
    ++at_;
  }

 private:
  void Skip() {
    while (at_ < end_ && *at_ == ' ') ++at_;
  }

  char* at_;
  char* end_;
  const char* line_ = nullptr;
  bool ended_ = false;  // the last word took the line's end
};

int Replay(const char* calls, const char* folder) {
  constexpr size_t kBuffer = 64 * 1024;
  constexpr int kFds = 1024;
  static char buffer[kBuffer];
  static int fds[kFds];
  int list = ::open(calls, O_RDONLY);
  if (list < 0) Fail("cannot open the list", calls);
  struct stat st {};
  if (::fstat(list, &st) != 0 || st.st_size == 0) Fail("empty list", calls);
  // Private and writable: paths become C strings in place.
  void* map = ::mmap(nullptr, static_cast<size_t>(st.st_size),
                     PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_POPULATE, list, 0);
  if (map == MAP_FAILED) Fail("cannot map the list", calls);
  ::close(list);
  char* text = static_cast<char*>(map);
  if (text[st.st_size - 1] != '\n') Fail("the list's last line has no end", calls);
  if (folder != nullptr && ::chdir(folder) != 0) Fail("no such folder", folder);
  for (int i = 0; i < kFds; ++i) fds[i] = i < 3 ? i : -1;
  CallList in(text, text + st.st_size);
  auto fd = [&](long long listed) {
    if (listed < 0 || listed >= kFds || fds[listed] < 0)
      Fail("unknown descriptor", in.Line());
    return fds[listed];
  };
  auto expect = [&](long long got, long long listed) {
    if (got != listed) Fail("result differs", in.Line());
  };
  auto size = [&](long long n) {
    if (n < 0 || static_cast<size_t>(n) > kBuffer) Fail("size over the buffer", in.Line());
    return static_cast<size_t>(n);
  };
  while (!in.AtEnd()) {
    switch (in.NextCall()) {
      case 'o': {
        long long listed = in.Number();
        int flags = static_cast<int>(in.Number());
        mode_t mode = static_cast<mode_t>(in.Number<8>());
        const char* path = in.Word();
        int got = ::open(path, flags, mode);
        if ((got < 0) != (listed < 0)) Fail("open differs", in.Line());
        if (listed >= kFds) Fail("descriptor too high", in.Line());
        if (listed >= 0) fds[listed] = got;
        break;
      }
      case 'r': {
        int f = fd(in.Number());
        size_t n = size(in.Number());
        expect(::read(f, buffer, n), in.Number());
        break;
      }
      case 'w': {
        int f = fd(in.Number());
        size_t n = size(in.Number());
        expect(::write(f, buffer, n), in.Number());
        break;
      }
      case 's': {
        int f = fd(in.Number());
        off_t offset = in.Number();
        int whence = static_cast<int>(in.Number());
        expect(::lseek(f, offset, whence), in.Number());
        break;
      }
      case 'c': {
        long long listed = in.Number();
        ::close(fd(listed));
        fds[listed] = -1;
        break;
      }
      case 'f': {
        struct stat info {};
        expect(::fstat(fd(in.Number()), &info), 0);
        break;
      }
      case 't': {
        long long listed = in.Number();
        struct stat info {};
        expect(::stat(in.Word(), &info), listed);
        break;
      }
      case 'u': {
        long long listed = in.Number();
        expect(::unlink(in.Word()), listed);
        break;
      }
      case 'm': {
        long long listed = in.Number();
        const char* from = in.Word();
        expect(::rename(from, in.Word()), listed);
        break;
      }
      default:
        Fail("unknown call", in.Line());
    }
    in.EndLine();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "qbuild") == 0)
    return Qbuild(argv[2], argv[3], argv[4], std::strtoull(argv[5], nullptr, 10));
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "replay") == 0)
    return Replay(argv[2], argc == 4 ? argv[3] : nullptr);
  if (argc == 5 && std::strcmp(argv[1], "qunbuild") == 0)
    return Qunbuild(argv[2], argv[3], std::strtoull(argv[4], nullptr, 10));
  std::fprintf(stderr,
               "usage: io_floor replay CALLS [FOLDER]\n"
               "       io_floor qbuild SOURCE SCRATCH COMPILED COMPILED_SIZE\n"
               "       io_floor qunbuild COMPILED TEXT TEXT_SIZE\n");
  return 2;
}
