// The folder services of a platform that has none.
#include <cerrno>

#include "platform/platform.h"

namespace qh {

int Platform::Lookup(const char*, EntryKind*) { return ENOSYS; }
int Platform::ListFolder(const char*, std::vector<std::string>*) { return ENOSYS; }
int Platform::MakeFolder(const char*) { return ENOSYS; }
int Platform::CreateNew(const char*, Handle*) { return ENOSYS; }
int Platform::Rename(const char*, const char*) { return ENOSYS; }
int Platform::RenameNew(const char*, const char*) { return ENOSYS; }
int Platform::Exchange(const char*, const char*) { return ENOSYS; }
int Platform::RemoveTree(const char*) { return ENOSYS; }

}  // namespace qh
