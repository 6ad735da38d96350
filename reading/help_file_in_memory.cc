/*
 * Opens a help file held in a string through the same reading code as one on disk. BytesPlatform
 * answers the reader's calls from a HeldFile and turns down those that would create, write or
 * delete. HelpFileImpl takes ownership of the platform, so the bytes live as long as the HelpFile
 * that reads them.
 */
#include "qhelp/help_file_in_memory.h"

#include <cerrno>
#include <cstring>

#include "platform/held_file.h"
#include "reading/help_file_impl.h"

namespace qh {
namespace {

// Never a file on disk: it only has to be the same in OpenHelpFileInMemory and in
// BytesPlatform::Open.
constexpr char kName[] = "memory.HLX";
constexpr Handle kHandle = 3;

// A platform that holds one file, read-only, and nothing else: the reader
// sees the same calls and results as on disk.
class BytesPlatform : public Platform {
 public:
  explicit BytesPlatform(std::string bytes) : file_(std::move(bytes)) {}

  int Open(const char* name, int access, Handle* handle) override {
    if (std::strcmp(name, kName) != 0) return ENOENT;
    if ((access & 3) != kAccessRead) return EROFS;
    // There is one handle to give out, so a second Open before Close fails.
    if (file_.IsOpen(kHandle)) return EMFILE;
    file_.Open(kHandle);
    *handle = kHandle;
    return 0;
  }
  int Create(const char*, Handle*) override { return EROFS; }
  int Read(Handle handle, void* buffer, size_t n, size_t* got) override {
    return file_.Read(handle, buffer, n, got);
  }
  // Clones of the file read it from several threads: the bytes only.
  int ReadAt(Handle handle, uint64_t position, void* buffer, size_t n, size_t* got) override {
    return file_.ReadAt(handle, position, buffer, n, got);
  }
  int FileSize(Handle handle, uint64_t* size) override { return file_.FileSize(handle, size); }
  int Write(Handle, const void*, size_t, size_t*) override { return EBADF; }
  int Seek(Handle handle, int32_t offset, int origin, uint32_t* position) override {
    return file_.Seek(handle, offset, origin, position);
  }
  int Close(Handle handle) override { return file_.Close(handle) ? 0 : EBADF; }
  int Delete(const char*) override { return EROFS; }
  bool SameFileAsHandle(Handle handle, const char* name) override {
    return file_.IsOpen(handle) && std::strcmp(name, kName) == 0;
  }
  void ConsoleWrite(std::string_view) override {}
  void ConsoleFlush() override {}
  bool ConsoleIsTerminal() override { return false; }

 private:
  HeldFile file_;
};

}  // namespace

std::unique_ptr<HelpFile> OpenHelpFileInMemory(std::string bytes, OpenError* error) {
  auto owned = std::make_unique<BytesPlatform>(std::move(bytes));
  // Stays valid when owned is moved, as only the ownership passes on. The impl declares its
  // platform before its reader, so the reader's destructor can still close the handle through it.
  Platform& os = *owned;
  auto impl = std::make_unique<HelpFileImpl>(os, std::move(owned));
  if (!impl->Open(kName, error)) return nullptr;
  return std::make_unique<HelpFile>(std::move(impl));
}

}  // namespace qh
