// The Platform on POSIX: file descriptors for handles, errno for error
// codes, a Console (console.h) for the console.
#ifndef QH_PLATFORM_POSIX_PLATFORM_H_
#define QH_PLATFORM_POSIX_PLATFORM_H_

#include <mutex>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/platform.h"

namespace qh {

class PosixPlatform : public Platform {
 public:
  // The console on standard output, held back in 4 KiB, its failures
  // ignored: the console of the two DOS tools.
  PosixPlatform() : console_(&standard_output_) {}
  // The console given, which must outlive the platform.
  explicit PosixPlatform(Console& console) : console_(&console) {}
  // Writes out the console and closes every handle still open, without
  // writing anything to its file: what an ending process does.
  ~PosixPlatform() override;
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

  int Open(const char* name, int access, Handle* handle) override;
  int Create(const char* name, Handle* handle) override;
  int Read(Handle handle, void* buffer, size_t n, size_t* got) override;
  int ReadAt(Handle handle, uint64_t position, void* buffer, size_t n, size_t* got) override;
  int FileSize(Handle handle, uint64_t* size) override;
  int BeginWriteOut(Handle handle, uint64_t position, uint64_t n) override;
  int ForgetCachedBytes(const char* name) override;
  int Write(Handle handle, const void* buffer, size_t n,
            size_t* written) override;
  int Seek(Handle handle, int32_t offset, int origin,
           uint32_t* position) override;
  int Close(Handle handle) override;
  int Delete(const char* name) override;
  bool SameFileAsHandle(Handle handle, const char* name) override;
  int OpenStandardInput(Handle* handle, InputKind* kind) override;
  int Lookup(const char* name, EntryKind* kind) override;
  int ListFolder(const char* name, std::vector<std::string>* names) override;
  int MakeFolder(const char* name) override;
  int CreateNew(const char* name, Handle* handle) override;
  int Rename(const char* from, const char* to) override;
  int RenameNew(const char* from, const char* to) override;
  int Exchange(const char* a, const char* b) override;
  int RemoveTree(const char* name) override;
  int RemoveFolder(const char* name) override;
  int CopyAttributes(const char* from, const char* to) override;
  int Holds(const char* folder, Handle handle, bool* holds) override;
  void ConsoleWrite(std::string_view bytes) override { console_->Write(bytes); }
  void ConsoleFlush() override { console_->Flush(); }
  bool ConsoleIsTerminal() override { return console_->IsTerminal(); }
  bool ConsoleIsFile(Handle handle) override { return console_->WritesInto(handle); }

 private:
  FdConsole standard_output_{1};
  Console* console_;
  // Keeps fd among the open files, closed at the end.
  void Note(Handle fd);
  // Files are opened and closed from several threads at once (an export
  // reads on some while another writes the pages).
  std::mutex open_mutex_;
  std::vector<Handle> open_;  // guarded by open_mutex_
};

// The system's errno as an error code that can never be mistaken for a
// success, a status of the buffered file unit or a code of our own: a
// failure that the system gave no cause for counts as an I/O error.
int SystemErrorCode();

// Makes the process safe for the console rules: SIGPIPE is ignored (a closed
// pipe must not end a run) and any of the descriptors 0, 1 and 2 that is
// closed is opened on /dev/null, so that no file the program opens can take
// the place of standard output. Returns which were closed (bit k for
// descriptor k), for a program that reports a closed standard output;
// OpenStandardInput then tells that standard input was closed.
unsigned PrepareProcess();
inline constexpr unsigned kInputWasClosed = 1, kOutputWasClosed = 2, kErrorsWereClosed = 4;

// The program's arguments as the system handed them, without the program's
// own name.
std::vector<std::string> CommandLine(int argc, char** argv);

// Writes out held-back console output and ends the process. Buffered files
// are neither flushed nor closed.
[[noreturn]] void ExitProgram(PosixPlatform& os, int code);

}  // namespace qh

#endif  // QH_PLATFORM_POSIX_PLATFORM_H_
