/*
 * Lets standard input be opened, read and moved in like a file, even when it is a pipe. Open tests
 * whether the input can seek; if not, it reads all of it into held_, and Read and Seek then serve
 * that copy with a position per handle. Other names and handles go to the platform beneath. The
 * mutex guards the copy and the positions.
 */
#include "qhelp/standard_input.h"

#include <cerrno>
#include <cstring>

#include "qhelp/display.h"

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
    // The lock stays held while the input is drained, so a second Open waits and then finds the
    // copy ready instead of competing for the bytes. On failure held_ready_ stays false.
    if (int code = Hold(input)) {
      beneath().Close(input);
      return code;
    }
    held_ready_ = true;
  }
  held_opens_[input] = 0;
  *handle = input;
  return 0;
}

int StandardInputPlatform::Hold(Handle input) {
  // Drops what an earlier, failed attempt left behind.
  held_.clear();
  char block[64 * 1024];
  for (;;) {
    size_t got = 0;
    if (int code = beneath().Read(input, block, sizeof block, &got)) return code;
    if (got == 0) return 0;
    if (held_.size() + got > kMaxHeld) return EFBIG;
    held_.append(block, got);
  }
}

StandardInputPlatform::~StandardInputPlatform() {
  // Goes to the platform beneath directly, since the class's own Close would erase from the map
  // during this loop.
  for (const auto& [handle, position] : held_opens_) beneath().Close(handle);
}

bool StandardInputPlatform::IsHeld(Handle handle) {
  std::lock_guard<std::mutex> hold(mutex_);
  return held_opens_.count(handle) != 0;
}

int StandardInputPlatform::Read(Handle handle, void* buffer, size_t n, size_t* got) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    auto open = held_opens_.find(handle);
    if (open != held_opens_.end()) {
      uint64_t& position = open->second;
      // Seek may have gone past the end, where the subtraction would wrap. With 100 bytes held and
      // position 90, a request for 32 gives 10, the next one 0.
      size_t take = position < held_.size() ? held_.size() - position : 0;
      if (take > n) take = n;
      std::memcpy(buffer, held_.data() + position, take);
      position += take;
      *got = take;
      return 0;
    }
  }
  return beneath().Read(handle, buffer, n, got);
}

int StandardInputPlatform::Seek(Handle handle, int32_t offset, int origin,
                                uint32_t* position) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    auto open = held_opens_.find(handle);
    if (open != held_opens_.end()) {
      const int64_t base = origin == kSeekStart     ? 0
                           : origin == kSeekCurrent ? static_cast<int64_t>(open->second)
                                                    : static_cast<int64_t>(held_.size());
      // Computed in 64 signed bits, so a target before the start shows as negative and is refused
      // with the position unchanged.
      const int64_t at = base + offset;
      if (at < 0) return EINVAL;
      open->second = static_cast<uint64_t>(at);
      *position = static_cast<uint32_t>(at);
      return 0;
    }
  }
  return beneath().Seek(handle, offset, origin, position);
}

int StandardInputPlatform::Close(Handle handle) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // Erased before the real close, so that a reused handle value is not mistaken for a held one.
    // The copy itself stays for later opens.
    held_opens_.erase(handle);
  }
  return beneath().Close(handle);
}

std::string ShownName(const std::string& name) {
  return name == kStandardInputName ? "(standard input)" : TerminalSafe(name);
}

}  // namespace qh
