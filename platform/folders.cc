// The services of a platform that has none of them: folders, positioned
// reads, writing out ahead, standard input. Each answers ENOSYS (the
// console: no file).
#include <cerrno>

#include "platform/platform.h"

namespace qh {

int Platform::ReadAt(Handle, uint64_t, void*, size_t, size_t*) { return ENOSYS; }
int Platform::FileSize(Handle, uint64_t*) { return ENOSYS; }
int Platform::BeginWriteOut(Handle, uint64_t, uint64_t) { return ENOSYS; }
int Platform::ForgetCachedBytes(const char*) { return ENOSYS; }
int Platform::OpenStandardInput(Handle*, InputKind* kind) {
  *kind = InputKind::kClosed;
  return ENOSYS;
}
int Platform::Lookup(const char*, EntryKind*) { return ENOSYS; }
int Platform::ListFolder(const char*, std::vector<std::string>*) { return ENOSYS; }
int Platform::MakeFolder(const char*) { return ENOSYS; }
int Platform::CreateNew(const char*, Handle*) { return ENOSYS; }
int Platform::Rename(const char*, const char*) { return ENOSYS; }
int Platform::RenameNew(const char*, const char*) { return ENOSYS; }
int Platform::Exchange(const char*, const char*) { return ENOSYS; }
int Platform::RemoveTree(const char*) { return ENOSYS; }
int Platform::RemoveFolder(const char*) { return ENOSYS; }
int Platform::CopyAttributes(const char*, const char*) { return ENOSYS; }
int Platform::Holds(const char*, Handle, bool*) { return ENOSYS; }
bool Platform::ConsoleIsFile(Handle) { return false; }

}  // namespace qh
