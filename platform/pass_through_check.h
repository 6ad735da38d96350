// Test support for the platforms that stand in front of another: does each
// call that such a platform leaves alone reach the platform beneath as it
// was made, and come back with the answer given there?
#ifndef QH_PLATFORM_PASS_THROUGH_CHECK_H_
#define QH_PLATFORM_PASS_THROUGH_CHECK_H_

#include <string>
#include <vector>

#include "platform/platform.h"

namespace qh {

// A platform that notes every call with its arguments, and answers each
// with a result of its own (a code no other call gives, and results that
// no platform gives by default: a terminal, the same file).
class NotingPlatform : public Platform {
 public:
  int Open(const char* name, int access, Handle* handle) override;
  int Create(const char* name, Handle* handle) override;
  int Read(Handle handle, void* buffer, size_t n, size_t* got) override;
  int ReadAt(Handle handle, uint64_t position, void* buffer, size_t n, size_t* got) override;
  int FileSize(Handle handle, uint64_t* size) override;
  int BeginWriteOut(Handle handle, uint64_t position, uint64_t n) override;
  int ForgetCachedBytes(const char* name) override;
  int Write(Handle handle, const void* buffer, size_t n, size_t* written) override;
  int Seek(Handle handle, int32_t offset, int origin, uint32_t* position) override;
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

  // "Call arguments" for each call, in order.
  std::vector<std::string> calls;
};

// Makes every call of Platform through front, which must stand in front of
// beneath, on names and handles that front leaves alone. The calls that
// did not reach beneath as made, or came back with another answer, one
// line each; "" when every call passed through.
std::string CallsNotPassedOn(Platform& front, NotingPlatform& beneath);

}  // namespace qh

#endif  // QH_PLATFORM_PASS_THROUGH_CHECK_H_
