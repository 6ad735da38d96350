// A Platform that hands every call to the platform beneath it: the base of
// the platforms that stand in front of another and change a few of its
// calls (the fault double, standard input held in memory). Each overrides
// only what it changes; every other call, one added to Platform later
// among them, goes through unchanged once it is forwarded here.
#ifndef QH_PLATFORM_FORWARDING_PLATFORM_H_
#define QH_PLATFORM_FORWARDING_PLATFORM_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace qh {

class ForwardingPlatform : public Platform {
 public:
  // beneath must outlive this platform.
  explicit ForwardingPlatform(Platform& beneath) : beneath_(beneath) {}

  // Each call as the platform beneath answers it.
  int Open(const char* name, int access, Handle* handle) override;
  int Create(const char* name, Handle* handle) override;
  int Read(Handle handle, void* buffer, size_t n, size_t* got) override;
  int ReadAt(Handle handle, uint64_t position, void* buffer, size_t n, size_t* got) override;
  int FileSize(Handle handle, uint64_t* size) override;
  int Write(Handle handle, const void* buffer, size_t n, size_t* written) override;
  int Seek(Handle handle, int32_t offset, int origin, uint32_t* position) override;
  int BeginWriteOut(Handle handle, uint64_t position, uint64_t n) override;
  int ForgetCachedBytes(const char* name) override;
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
  void ConsoleWrite(std::string_view bytes) override;
  void ConsoleFlush() override;
  bool ConsoleIsTerminal() override;
  bool ConsoleIsFile(Handle handle) override;

 protected:
  Platform& beneath() const { return beneath_; }

 private:
  Platform& beneath_;
};

}  // namespace qh

#endif  // QH_PLATFORM_FORWARDING_PLATFORM_H_
