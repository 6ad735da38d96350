/*
 * Serves the held bytes to several opens at once: the map of opens tells both whether a handle is
 * open and where its next Read starts. Read takes its bytes through ReadAt and then moves its own
 * position, which ReadAt itself leaves alone.
 */
#include "platform/held_file.h"

#include <cerrno>
#include <cstring>

namespace qh {

std::vector<Handle> HeldFile::Handles() const {
  std::vector<Handle> handles;
  for (const auto& [handle, position] : opens_) handles.push_back(handle);
  return handles;
}

int HeldFile::Read(Handle handle, void* buffer, size_t n, size_t* got) {
  auto open = opens_.find(handle);
  if (open == opens_.end()) return EBADF;
  // A reference into the map, so that the addition below moves this open and no other.
  uint64_t& position = open->second;
  ReadAt(handle, position, buffer, n, got);
  position += *got;
  return 0;
}

int HeldFile::ReadAt(Handle handle, uint64_t position, void* buffer, size_t n,
                     size_t* got) const {
  if (!IsOpen(handle)) return EBADF;
  // Of 6 bytes, position 4 with n 16 takes 2; position 100 takes 0, where a plain subtraction
  // would wrap.
  size_t take = position < bytes_.size() ? bytes_.size() - static_cast<size_t>(position) : 0;
  if (take > n) take = n;
  if (take > 0) std::memcpy(buffer, bytes_.data() + position, take);
  *got = take;
  return 0;
}

int HeldFile::FileSize(Handle handle, uint64_t* size) const {
  if (!IsOpen(handle)) return EBADF;
  *size = bytes_.size();
  return 0;
}

int HeldFile::Seek(Handle handle, int32_t offset, int origin, uint32_t* position) {
  auto open = opens_.find(handle);
  if (open == opens_.end()) return EBADF;
  const int64_t base = origin == kSeekStart     ? 0
                       : origin == kSeekCurrent ? static_cast<int64_t>(open->second)
                                                : static_cast<int64_t>(bytes_.size());
  const int64_t at = base + offset;
  // Both refusals come before the position is stored, so a failed seek moves nothing.
  if (at < 0) return EINVAL;
  if (at > static_cast<int64_t>(UINT32_MAX)) return EOVERFLOW;
  open->second = static_cast<uint64_t>(at);
  *position = static_cast<uint32_t>(at);
  return 0;
}

}  // namespace qh
