// Bytes held in memory, served as a read-only file: each open of it has a
// position of its own, as the opens of a file on disk do. For platforms
// that serve such a file among their own (a compiled help file built into
// a program, standard input read from a pipe). Not synchronized: a
// platform that serves it to several threads locks around each call.
#ifndef QH_PLATFORM_HELD_FILE_H_
#define QH_PLATFORM_HELD_FILE_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace qh {

class HeldFile {
 public:
  HeldFile() = default;
  explicit HeldFile(std::string bytes) : bytes_(std::move(bytes)) {}

  // Holds bytes in place of what it held.
  void Hold(std::string bytes) { bytes_ = std::move(bytes); }

  // Adds an open under handle (a number the platform chose, none of its
  // opens yet), at position 0.
  void Open(Handle handle) { opens_[handle] = 0; }
  // Ends an open; false when handle is none of its opens.
  bool Close(Handle handle) { return opens_.erase(handle) != 0; }
  bool IsOpen(Handle handle) const { return opens_.count(handle) != 0; }
  // The handles of its opens.
  std::vector<Handle> Handles() const;

  // Platform::Read, ReadAt, FileSize and Seek on one of its opens; EBADF
  // for a handle that is none. A position past the end reads nothing.
  int Read(Handle handle, void* buffer, size_t n, size_t* got);
  int ReadAt(Handle handle, uint64_t position, void* buffer, size_t n, size_t* got) const;
  int FileSize(Handle handle, uint64_t* size) const;
  int Seek(Handle handle, int32_t offset, int origin, uint32_t* position);

 private:
  std::string bytes_;
  std::map<Handle, uint64_t> opens_;  // each open's position
};

}  // namespace qh

#endif  // QH_PLATFORM_HELD_FILE_H_
