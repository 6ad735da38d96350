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

// What a name stands for, a symbolic link at its end not followed.
enum class EntryKind { kNone, kFile, kFolder, kLink, kOther };

// What standard input is, as the process found it.
enum class InputKind {
  kFile,      // a regular file: it can be read anywhere
  kPipe,      // a pipe or a FIFO: it can only be read on, once
  kSocket,    // a socket: the same
  kTerminal,  // a terminal: the same, a line at a time
  kDevice,    // another character device (/dev/null, /dev/zero): the same
  kClosed,    // descriptor 0 was closed when the program began
};

// Open's access may add this to kAccessRead for standard input ("-")
// that is read once from where it stands to its end, never moved in (a
// text being converted): a pipe is then read as it comes, not held.
inline constexpr int kAccessOnce = 4;

// A call added here is added to ForwardingPlatform (forwarding_platform.h)
// as well, so that the platforms which stand in front of another pass it on.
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
  // Reads as Read does, from byte position on, without moving the file
  // pointer: several threads may read one handle at once this way, each
  // where it wants. ESPIPE for a file that cannot move (a pipe).
  virtual int ReadAt(Handle handle, uint64_t position, void* buffer, size_t n, size_t* got);
  // The size of the open file in bytes, the file pointer untouched.
  virtual int FileSize(Handle handle, uint64_t* size);
  // Writes n bytes; *written is how many the system took. A short write is
  // not an error here: it returns 0 with *written < n.
  virtual int Write(Handle handle, const void* buffer, size_t n,
                    size_t* written) = 0;
  // Moves the file pointer by offset from origin; *position receives the new
  // position from the start. A move by 0 from kSeekCurrent tells where the
  // pointer stands.
  virtual int Seek(Handle handle, int32_t offset, int origin,
                   uint32_t* position) = 0;
  // Starts the system writing n bytes of the file, from byte position on,
  // out to its device, and returns without waiting for it: a file renamed
  // over another has what is left sent out then, on the renaming thread.
  // Any thread may ask, while another writes the file further on. A hint:
  // the file's bytes are the same whether or not it is taken; 0 or an
  // error code, which the caller may ignore.
  virtual int BeginWriteOut(Handle handle, uint64_t position, uint64_t n);
  // Lets the system free the memory in which it keeps the bytes of the
  // regular file name: for a file about to be replaced, so that freeing it
  // is done ahead, on the calling thread, rather than by the rename that
  // puts the new file in its place. Never follows a symbolic link, never
  // waits on a pipe, and leaves the file as it is. Any thread may ask. A
  // hint: 0 or an error code, which the caller may ignore.
  virtual int ForgetCachedBytes(const char* name);
  virtual int Close(Handle handle) = 0;

  // Deletes a file by name; the result tells, callers may ignore it.
  virtual int Delete(const char* name) = 0;
  // True when the named file exists and is the file the handle has open
  // (under a hard or symbolic link, or another spelling of its name).
  virtual bool SameFileAsHandle(Handle handle, const char* name) = 0;

  // Standard input as the process has it: a handle of its own on
  // descriptor 0 (closing it leaves standard input open), and its kind.
  // Reads through it take what descriptor 0 gives, from where it stands.
  // EBADF with *kind kClosed when descriptor 0 was closed at the start.
  virtual int OpenStandardInput(Handle* handle, InputKind* kind);

  // Folders, for the programs that write a tree of files. A platform
  // without folders (the in-memory double) answers each with ENOSYS.
  //
  // What name stands for; kNone (and 0) when nothing has that name.
  virtual int Lookup(const char* name, EntryKind* kind);
  // The names in a folder, without "." and "..", in no particular order.
  // A symbolic link is not followed: it gives an error code.
  virtual int ListFolder(const char* name, std::vector<std::string>* names);
  // Makes a folder (permissions 0777 less the umask); EEXIST when the name
  // is taken.
  virtual int MakeFolder(const char* name);
  // Creates a file that does not exist yet, for writing and reading back;
  // EEXIST when the name is taken by anything, a symbolic link included.
  virtual int CreateNew(const char* name, Handle* handle);
  // Gives a file or folder a new name in the same file system.
  virtual int Rename(const char* from, const char* to);
  // The same to a name that nothing has: EEXIST when `to` exists (a
  // symbolic link included), however late it appeared.
  virtual int RenameNew(const char* from, const char* to);
  // Swaps the names of two existing entries at once, so that no moment
  // sees neither; ENOSYS or EINVAL where the file system cannot.
  virtual int Exchange(const char* a, const char* b);
  // Removes a file, a link, or a folder with everything in it. A symbolic
  // link is removed itself, never followed. 0 when name does not exist.
  virtual int RemoveTree(const char* name);
  // Removes an empty folder; ENOTEMPTY (or EEXIST) when anything is in it.
  virtual int RemoveFolder(const char* name);
  // Gives `to` the permissions of `from` (both files, or both folders, no
  // symbolic link followed), and its owner and group where the process may
  // set them: a file that replaces another keeps what the old one allowed.
  virtual int CopyAttributes(const char* from, const char* to);
  // Sets *holds when the folder holds the file that handle has open,
  // under any name at any depth (compared by device and inode; links are
  // not followed), as RemoveTree of the folder would remove it.
  virtual int Holds(const char* folder, Handle handle, bool* holds);

  // Console output. Failures are never reported: the console cannot lose a
  // run. Output may be held back until Flush or the end of the program, but
  // not past the creation or opening for writing of a file, which may be the
  // console itself ("qunbuild X.HLX /dev/stdout > out"): what was held back
  // is written out first, so that it never lands later on the file's bytes.
  virtual void ConsoleWrite(std::string_view bytes) = 0;
  virtual void ConsoleFlush() = 0;
  // True when the console is a terminal (never for the in-memory double).
  virtual bool ConsoleIsTerminal() = 0;
  // True when what the console writes goes into the file that handle has
  // open (standard output redirected onto an input, "> x" after "< x").
  virtual bool ConsoleIsFile(Handle handle);
};

// Console helpers shared by both programs. Every line end is CR LF.
void WriteString(Platform& os, std::string_view text);
void WriteNumber(Platform& os, int64_t value);
void WriteChar(Platform& os, char c);
void WriteLineEnd(Platform& os);
void WriteLine(Platform& os, std::string_view text);

}  // namespace qh

#endif  // QH_PLATFORM_PLATFORM_H_
