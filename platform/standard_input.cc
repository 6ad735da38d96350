#include "platform/standard_input.h"

#include <cerrno>
#include <cstring>

namespace qh {

int StandardInputPlatform::Open(const char* name, int access, Handle* handle) {
  if (std::strcmp(name, kStandardInputName) != 0) return beneath().Open(name, access, handle);
  if ((access & 3) != kAccessRead) return EACCES;
  std::lock_guard<std::mutex> hold(mutex_);
  Handle input;
  if (int code = beneath().Open(system_name_.c_str(), kAccessRead, &input)) return code;
  if (!held_ready_) {
    uint32_t at;
    if (beneath().Seek(input, 0, kSeekCurrent, &at) == 0) {
      // A file that can move is read where it lies.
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
    if (bytes.size() + got > kMaxHeld) return EFBIG;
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

int StandardInputPlatform::Read(Handle handle, void* buffer, size_t n, size_t* got) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (held_.IsOpen(handle)) return held_.Read(handle, buffer, n, got);
  }
  return beneath().Read(handle, buffer, n, got);
}

int StandardInputPlatform::Seek(Handle handle, int32_t offset, int origin,
                                uint32_t* position) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (held_.IsOpen(handle)) return held_.Seek(handle, offset, origin, position);
  }
  return beneath().Seek(handle, offset, origin, position);
}

int StandardInputPlatform::Close(Handle handle) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    held_.Close(handle);
  }
  return beneath().Close(handle);
}

}  // namespace qh
