/*
 * Serves the name "-" as standard input and passes other names to the platform beneath. A regular
 * file is read in place, with positions counted from base_; other input is read whole into held_
 * at an open, or handed out unheld once for kAccessOnce. Later calls look the handle up under
 * mutex_ to choose between held_ and the platform beneath, shifting by base_ where needed.
 */
#include "platform/standard_input.h"

#include <cerrno>
#include <cstring>

#include "platform/error_codes.h"

namespace qh {

int StandardInputPlatform::Open(const char* name, int access, Handle* handle) {
  if (std::strcmp(name, kStandardInputName) != 0) return beneath().Open(name, access, handle);
  if ((access & 3) != kAccessRead) return EACCES;
  std::lock_guard<std::mutex> hold(mutex_);
  return OpenInput(access, handle);
}

int StandardInputPlatform::OpenInput(int access, Handle* handle) {
  if (examined_ && kind_ == InputKind::kClosed) return kErrNoStandardInput;
  if (used_up_) return kErrInputUsedUp;
  Handle input;
  InputKind kind;
  if (int code = beneath().OpenStandardInput(&input, &kind))
    return kind == InputKind::kClosed ? kErrNoStandardInput : code;
  const bool first = !examined_;
  examined_ = true;
  kind_ = kind;
  // A file is read where it lies, through a descriptor of its own, from
  // where descriptor 0 stood at the first open.
  if (kind == InputKind::kFile) {
    // Only the first open sets the base, so positions on later handles count from the same byte.
    // If the query fails, base_ stays 0.
    if (first) {
      uint32_t at = 0;
      if (beneath().Seek(input, 0, kSeekCurrent, &at) == 0) base_ = at;
    }
    in_file_.push_back(input);
    *handle = input;
    return 0;
  }
  if (!held_ready_) {
    // Reached only while nothing is held: once the input is in held_, a kAccessOnce open is served
    // from there too. Here the bytes pass by unkept, so used_up_ makes later opens fail.
    if ((access & kAccessOnce) != 0) {
      used_up_ = true;
      *handle = input;
      return 0;
    }
    if (int code = Hold(input)) {
      beneath().Close(input);
      return code;
    }
    held_ready_ = true;
  }
  held_.Open(input);
  *handle = input;
  return 0;
}

int StandardInputPlatform::Hold(Handle input) {
  std::string bytes;
  char block[64 * 1024];
  for (;;) {
    size_t got = 0;
    if (int code = beneath().Read(input, block, sizeof block, &got)) return code;
    if (got == 0) break;
    if (bytes.size() + got > kMaxHeld) return kErrInputTooLarge;
    bytes.append(block, got);
  }
  held_.Hold(std::move(bytes));
  return 0;
}

StandardInputPlatform::~StandardInputPlatform() {
  for (Handle handle : held_.Handles()) beneath().Close(handle);
}

bool StandardInputPlatform::IsHeld(Handle handle) {
  std::lock_guard<std::mutex> hold(mutex_);
  return held_.IsOpen(handle);
}

// The lock is held.
uint64_t StandardInputPlatform::BaseOf(Handle handle) {
  if (base_ == 0) return 0;
  for (Handle h : in_file_)
    if (h == handle) return base_;
  return 0;
}

int StandardInputPlatform::Read(Handle handle, void* buffer, size_t n, size_t* got) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (held_.IsOpen(handle)) return held_.Read(handle, buffer, n, got);
  }
  // Called with the lock released, so a read that waits does not block calls on other handles.
  return beneath().Read(handle, buffer, n, got);
}

int StandardInputPlatform::ReadAt(Handle handle, uint64_t position, void* buffer, size_t n,
                                  size_t* got) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (held_.IsOpen(handle)) return held_.ReadAt(handle, position, buffer, n, got);
    position += BaseOf(handle);
  }
  return beneath().ReadAt(handle, position, buffer, n, got);
}

int StandardInputPlatform::FileSize(Handle handle, uint64_t* size) {
  uint64_t base = 0;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (held_.IsOpen(handle)) return held_.FileSize(handle, size);
    base = BaseOf(handle);
  }
  // With base 5, a file of 11 bytes has size 6; one cut shorter than the base has size 0.
  if (int code = beneath().FileSize(handle, size)) return code;
  *size = *size > base ? *size - base : 0;
  return 0;
}

int StandardInputPlatform::Seek(Handle handle, int32_t offset, int origin,
                                uint32_t* position) {
  uint64_t base = 0;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (held_.IsOpen(handle)) return held_.Seek(handle, offset, origin, position);
    base = BaseOf(handle);
  }
  if (base == 0) return beneath().Seek(handle, offset, origin, position);
  // Positions count from where the input begins; none lies before it.
  if (origin == kSeekStart) {
    // The move beneath takes a signed 32-bit offset, so base plus offset must fit one. With base
    // 5, position 1 becomes 6.
    if (offset < 0 || base + static_cast<uint64_t>(offset) > INT32_MAX) return EINVAL;
    offset += static_cast<int32_t>(base);
  }
  uint32_t at = 0;
  if (int code = beneath().Seek(handle, offset, origin, &at)) return code;
  // Moves from the current place or the end can land before the input. With base 5 in 11 bytes, -8
  // from the end gives 3: the handle is put at 5 and the move fails.
  if (at < base) {
    beneath().Seek(handle, static_cast<int32_t>(base), kSeekStart, &at);
    return EINVAL;
  }
  *position = static_cast<uint32_t>(at - base);
  return 0;
}

int StandardInputPlatform::Close(Handle handle) {
  {
    // The handle is forgotten before the close beneath frees its number for another file. Left in
    // in_file_, it would have base_ added to that file's positions.
    std::lock_guard<std::mutex> hold(mutex_);
    held_.Close(handle);
    for (size_t i = 0; i < in_file_.size(); ++i)
      if (in_file_[i] == handle) {
        in_file_.erase(in_file_.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
  }
  return beneath().Close(handle);
}

}  // namespace qh
