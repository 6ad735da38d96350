/*
 * Passes each call unchanged to the platform beneath and returns its answer, so that a derived
 * layer need override only the calls it wants to watch or alter. The optional services are
 * forwarded as well, because the defaults in Platform answer ENOSYS and would hide what the
 * platform beneath can do. A service added to Platform with such a default needs its forward here
 * too.
 */
#include "platform/forwarding_platform.h"

namespace qh {

int ForwardingPlatform::Open(const char* name, int access, Handle* handle) {
  return beneath_.Open(name, access, handle);
}
int ForwardingPlatform::Create(const char* name, Handle* handle) {
  return beneath_.Create(name, handle);
}
int ForwardingPlatform::Read(Handle handle, void* buffer, size_t n, size_t* got) {
  return beneath_.Read(handle, buffer, n, got);
}
int ForwardingPlatform::ReadAt(Handle handle, uint64_t position, void* buffer, size_t n,
                               size_t* got) {
  return beneath_.ReadAt(handle, position, buffer, n, got);
}
// FaultPlatform does not override this call or ForgetCachedBytes, so they reach the platform
// beneath without a log line or a fault.
int ForwardingPlatform::BeginWriteOut(Handle handle, uint64_t position, uint64_t n) {
  return beneath_.BeginWriteOut(handle, position, n);
}
int ForwardingPlatform::ForgetCachedBytes(const char* name) {
  return beneath_.ForgetCachedBytes(name);
}
int ForwardingPlatform::FileSize(Handle handle, uint64_t* size) {
  return beneath_.FileSize(handle, size);
}
int ForwardingPlatform::Write(Handle handle, const void* buffer, size_t n, size_t* written) {
  return beneath_.Write(handle, buffer, n, written);
}
int ForwardingPlatform::Seek(Handle handle, int32_t offset, int origin, uint32_t* position) {
  return beneath_.Seek(handle, offset, origin, position);
}
int ForwardingPlatform::Close(Handle handle) { return beneath_.Close(handle); }
int ForwardingPlatform::Delete(const char* name) { return beneath_.Delete(name); }
bool ForwardingPlatform::SameFileAsHandle(Handle handle, const char* name) {
  return beneath_.SameFileAsHandle(handle, name);
}
// The kind comes from beneath even on failure, where the default would report kClosed.
int ForwardingPlatform::OpenStandardInput(Handle* handle, InputKind* kind) {
  return beneath_.OpenStandardInput(handle, kind);
}
int ForwardingPlatform::Lookup(const char* name, EntryKind* kind) {
  return beneath_.Lookup(name, kind);
}
int ForwardingPlatform::ListFolder(const char* name, std::vector<std::string>* names) {
  return beneath_.ListFolder(name, names);
}
int ForwardingPlatform::MakeFolder(const char* name) { return beneath_.MakeFolder(name); }
int ForwardingPlatform::CreateNew(const char* name, Handle* handle) {
  return beneath_.CreateNew(name, handle);
}
int ForwardingPlatform::Rename(const char* from, const char* to) {
  return beneath_.Rename(from, to);
}
int ForwardingPlatform::RenameNew(const char* from, const char* to) {
  return beneath_.RenameNew(from, to);
}
int ForwardingPlatform::Exchange(const char* a, const char* b) { return beneath_.Exchange(a, b); }
int ForwardingPlatform::RemoveTree(const char* name) { return beneath_.RemoveTree(name); }
int ForwardingPlatform::RemoveFolder(const char* name) { return beneath_.RemoveFolder(name); }
int ForwardingPlatform::CopyAttributes(const char* from, const char* to) {
  return beneath_.CopyAttributes(from, to);
}
int ForwardingPlatform::Holds(const char* folder, Handle handle, bool* holds) {
  return beneath_.Holds(folder, handle, holds);
}
// Console calls pass straight through a FaultPlatform, so output over a MemoryPlatform still lands
// in its console text.
void ForwardingPlatform::ConsoleWrite(std::string_view bytes) { beneath_.ConsoleWrite(bytes); }
void ForwardingPlatform::ConsoleFlush() { beneath_.ConsoleFlush(); }
bool ForwardingPlatform::ConsoleIsTerminal() { return beneath_.ConsoleIsTerminal(); }
// Without this forward the default would answer false, even where the console beneath does write
// into the handle's file.
bool ForwardingPlatform::ConsoleIsFile(Handle handle) { return beneath_.ConsoleIsFile(handle); }

}  // namespace qh
