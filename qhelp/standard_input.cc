#include "qhelp/standard_input.h"

#include <cerrno>
#include <cstring>

#include "qhelp/display.h"

namespace qh {

int StandardInputPlatform::Open(const char* name, int access, Handle* handle) {
  if (std::strcmp(name, kStandardInputName) != 0) return beneath_.Open(name, access, handle);
  if ((access & 3) != kAccessRead) return EACCES;
  if (!held_ready_) {
    Handle input;
    if (int code = beneath_.Open(system_name_.c_str(), kAccessRead, &input)) return code;
    uint32_t at;
    if (beneath_.Seek(input, 0, kSeekCurrent, &at) == 0) {
      // A file that can move is read where it lies.
      *handle = input;
      return 0;
    }
    if (int code = Hold(input)) {
      beneath_.Close(input);
      return code;
    }
    held_ready_ = true;
    held_handle_ = input;
  }
  ++opened_;
  position_ = 0;
  *handle = held_handle_;
  return 0;
}

StandardInputPlatform::~StandardInputPlatform() {
  if (held_ready_) beneath_.Close(held_handle_);
}

int StandardInputPlatform::Hold(Handle input) {
  held_.clear();
  char block[64 * 1024];
  for (;;) {
    size_t got = 0;
    if (int code = beneath_.Read(input, block, sizeof block, &got)) return code;
    if (got == 0) return 0;
    if (held_.size() + got > kMaxHeld) return EFBIG;
    held_.append(block, got);
  }
}

int StandardInputPlatform::Read(Handle handle, void* buffer, size_t n, size_t* got) {
  if (!IsHeld(handle)) return beneath_.Read(handle, buffer, n, got);
  if (opened_ == 0) return EBADF;
  size_t take = position_ < held_.size() ? held_.size() - position_ : 0;
  if (take > n) take = n;
  std::memcpy(buffer, held_.data() + position_, take);
  position_ += take;
  *got = take;
  return 0;
}

int StandardInputPlatform::Seek(Handle handle, int32_t offset, int origin,
                                uint32_t* position) {
  if (!IsHeld(handle)) return beneath_.Seek(handle, offset, origin, position);
  if (opened_ == 0) return EBADF;
  const int64_t base = origin == kSeekStart     ? 0
                       : origin == kSeekCurrent ? static_cast<int64_t>(position_)
                                                : static_cast<int64_t>(held_.size());
  const int64_t at = base + offset;
  if (at < 0) return EINVAL;
  position_ = static_cast<uint64_t>(at);
  *position = static_cast<uint32_t>(at);
  return 0;
}

int StandardInputPlatform::Close(Handle handle) {
  if (!IsHeld(handle)) return beneath_.Close(handle);
  if (opened_ == 0) return EBADF;
  --opened_;
  return 0;
}

std::string ShownName(const std::string& name) {
  return name == kStandardInputName ? "(standard input)" : TerminalSafe(name);
}

}  // namespace qh
