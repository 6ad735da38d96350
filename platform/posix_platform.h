// The Platform on POSIX: file descriptors for handles, errno for error
// codes, standard output for the console.
#ifndef QH_PLATFORM_POSIX_PLATFORM_H_
#define QH_PLATFORM_POSIX_PLATFORM_H_

#include <string>
#include <vector>

#include "platform/platform.h"

namespace qh {

class PosixPlatform : public Platform {
 public:
  // Console text is held back in a small buffer and written to console_fd on
  // ConsoleFlush, when the buffer fills, and at ExitProgram.
  explicit PosixPlatform(int console_fd = 1);
  ~PosixPlatform() override;

  int Open(const char* name, int access, Handle* handle) override;
  int Create(const char* name, Handle* handle) override;
  int Read(Handle handle, void* buffer, size_t n, size_t* got) override;
  int Write(Handle handle, const void* buffer, size_t n,
            size_t* written) override;
  int Seek(Handle handle, int32_t offset, int origin,
           uint32_t* position) override;
  int Close(Handle handle) override;
  int Delete(const char* name) override;
  bool SameFile(const char* a, const char* b) override;
  bool SameFileAsHandle(Handle handle, const char* name) override;
  int Lookup(const char* name, EntryKind* kind) override;
  int ListFolder(const char* name, std::vector<std::string>* names) override;
  int MakeFolder(const char* name) override;
  int CreateNew(const char* name, Handle* handle) override;
  int Rename(const char* from, const char* to) override;
  int Exchange(const char* a, const char* b) override;
  int RemoveTree(const char* name) override;
  void ConsoleWrite(std::string_view bytes) override;
  void ConsoleFlush() override;

  // Closes every handle this platform opened and is still open, without
  // writing anything: what an ending process does to its files. In-process
  // runs (tests, fuzzers) call it after each run.
  void AbandonOpenHandles();

 private:
  int console_fd_;
  std::string console_;
  std::vector<Handle> open_;
};

// Makes the process safe for the console rules: SIGPIPE is ignored (a closed
// pipe must not end a run) and any of the descriptors 0, 1 and 2 that is
// closed is opened on /dev/null, so that no file the program opens can take
// the place of standard output.
void PrepareProcess();

// The program's arguments as the system handed them, without the program's
// own name.
std::vector<std::string> CommandLine(int argc, char** argv);

// Writes out held-back console output and ends the process. Buffered files
// are neither flushed nor closed.
[[noreturn]] void ExitProgram(PosixPlatform& os, int code);

}  // namespace qh

#endif  // QH_PLATFORM_POSIX_PLATFORM_H_
