// The operating-system services the two help tools stand on: files by
// handle, delete by name, the console, the command line and the end of the
// program. Everything above this layer reaches the system only through a
// Platform, so that every failure can be provoked in tests (see
// fake_platform.h) and a whole program can run in-process.
//
// Error codes: every failing call returns a positive code (the system's
// errno on POSIX); platform/error_codes.h holds them all, with their texts.
#ifndef QH_PLATFORM_PLATFORM_H_
#define QH_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error_codes.h"

namespace qh {

using Handle = int;

// Access modes for Open (the low two bits of a file mode).
inline constexpr int kAccessRead = 0;
inline constexpr int kAccessWrite = 1;
inline constexpr int kAccessReadWrite = 2;

// Origins for Seek.
inline constexpr int kSeekStart = 0;
inline constexpr int kSeekCurrent = 1;
inline constexpr int kSeekEnd = 2;

enum class FileKind { kMissing, kRegular, kLink, kOther };

class Platform {
 public:
  virtual ~Platform() = default;

  // Opens an existing file with the given access. A directory cannot be
  // opened. 0 and *handle set, or an error code.
  virtual int Open(const char* name, int access, Handle* handle) = 0;
  // Creates a file, or cuts an existing one to length 0, for writing
  // (permissions 0666 less the umask). 0 and *handle set, or an error code.
  virtual int Create(const char* name, Handle* handle) = 0;
  // Reads up to n bytes; *got is how many came. Fewer than n come only at
  // the end of the file (0 once it is reached). A read that fails after
  // some bytes came fails as a whole: its code is returned and *got is 0
  // (the bytes may stand in buffer and the file position behind them, but
  // they are no data to use).
  virtual int Read(Handle handle, void* buffer, size_t n, size_t* got) = 0;
  // Writes n bytes; *written is how many the system took. A short write is
  // not an error here: it returns 0 with *written < n.
  virtual int Write(Handle handle, const void* buffer, size_t n,
                    size_t* written) = 0;
  // Moves the file pointer by offset from origin; *position receives the new
  // position from the start. A move by 0 from kSeekCurrent tells where the
  // pointer stands.
  virtual int Seek(Handle handle, int32_t offset, int origin,
                   uint32_t* position) = 0;
  virtual int Close(Handle handle) = 0;

  // Creates a new file for reading and writing (permissions as Create),
  // failing with EEXIST when the name is taken by any file, directory or
  // link: the safe way to make a temporary file. 0 and *handle set, or an
  // error code.
  virtual int CreateNew(const char* name, Handle* handle) = 0;
  // Gives the file `from` the name `to` in one step. With replace a file
  // called `to` is replaced; without, the call fails with EEXIST when `to`
  // exists, however late it appeared. 0 or an error code.
  virtual int Rename(const char* from, const char* to, bool replace) = 0;
  // What the name itself is (a symbolic link is not followed): missing, a
  // plain file, a symbolic link, or something else (a directory, a device,
  // a pipe, a socket).
  virtual FileKind KindOf(const char* name) = 0;
  // Deletes a file by name; the result tells, callers may ignore it.
  virtual int Delete(const char* name) = 0;
  // True when the named file exists and is the file the handle has open
  // (under a hard or symbolic link, or another spelling of its name).
  virtual bool SameFileAsHandle(Handle handle, const char* name) = 0;

  // Console output. Failures are never reported: the console cannot lose a
  // run. Output may be held back until Flush or the end of the program, but
  // not past the creation or opening for writing of a file, which may be the
  // console itself ("qunbuild X.HLX /dev/stdout > out"): what was held back
  // is written out first, so that it never lands later on the file's bytes.
  virtual void ConsoleWrite(std::string_view bytes) = 0;
  virtual void ConsoleFlush() = 0;
};

// Console helpers shared by both programs. Every line end is CR LF.
void WriteString(Platform& os, std::string_view text);
void WriteNumber(Platform& os, int64_t value);
void WriteChar(Platform& os, char c);
void WriteLineEnd(Platform& os);
void WriteLine(Platform& os, std::string_view text);

}  // namespace qh

#endif  // QH_PLATFORM_PLATFORM_H_
