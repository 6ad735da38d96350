// io_floor: the system calls a run cannot do without, and nothing else; the
// benchmark's measure of what a run costs at the least.
//
//   io_floor qbuild SOURCE SCRATCH COMPILED COMPILED_SIZE
//     reads SOURCE in 980-byte pieces while writing SCRATCH in 980-byte
//     pieces (in step, up to COMPILED_SIZE bytes), then reads SCRATCH back in
//     980-byte pieces, writing each to COMPILED, and deletes SCRATCH.
//   io_floor qunbuild COMPILED TEXT TEXT_SIZE
//     reads COMPILED in 32 KiB pieces (the decompiler's read-ahead) while
//     writing TEXT_SIZE bytes to TEXT in 980-byte pieces.
#include <fcntl.h>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "qbuild") == 0)
    return Qbuild(argv[2], argv[3], argv[4], std::strtoull(argv[5], nullptr, 10));
  if (argc == 5 && std::strcmp(argv[1], "qunbuild") == 0)
    return Qunbuild(argv[2], argv[3], std::strtoull(argv[4], nullptr, 10));
  std::fprintf(stderr,
               "usage: io_floor qbuild SOURCE SCRATCH COMPILED COMPILED_SIZE\n"
               "       io_floor qunbuild COMPILED TEXT TEXT_SIZE\n");
  return 2;
}
