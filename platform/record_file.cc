/*
 * Serves reads that the read-ahead block cannot satisfy alone, and moves the file between open and
 * closed. Bytes from next_ up to held_ are unread; equal values mean an empty block, which the
 * next read refills. Failures land in pending_ until IOResult collects them.
 */
#include "platform/record_file.h"

#include <cstring>

namespace qh {

void RecordFile::Open(const char* name, int access) {
  next_ = held_ = 0;
  int status = os_.Open(name, access, &handle_);
  if (status != 0) {
    open_ = false;
    Fail(status);
    return;
  }
  open_ = true;
}

bool RecordFile::Refill() {
  next_ = held_ = 0;
  size_t got = 0;
  int status = os_.Read(handle_, ahead_, kReadAhead, &got);
  if (status != 0) {
    Fail(status);
    return false;
  }
  held_ = got;
  return true;
}

size_t RecordFile::BlockReadCountSlow(void* buffer, size_t n) {
  if (!open_) {
    Fail(kErrNotOpen);
    return 0;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < n) {
    if (next_ == held_) {
      // A failed refill has already recorded its code; an empty one is the end. Either way the
      // bytes copied so far still count.
      if (!Refill() || held_ == 0) break;
    }
    size_t take = held_ - next_;
    if (take > n - done) take = n - done;
    std::memcpy(out + done, ahead_ + next_, take);
    next_ += take;
    done += take;
  }
  return done;
}

void RecordFile::BlockReadSlow(void* buffer, size_t n) {
  // Clearing pending_ shows whether this read itself failed; if not, the earlier error returns,
  // unless a short count replaces it.
  int before = pending_;
  pending_ = 0;
  size_t got = BlockReadCount(buffer, n);
  if (pending_ == 0) {
    pending_ = before;
    if (got < n) Fail(kErrShortRead);
  }
}

void RecordFile::Seek(int32_t position) {
  if (!open_) {
    Fail(kErrNotOpen);
    return;
  }
  next_ = held_ = 0;
  uint32_t at;
  int status = os_.Seek(handle_, position, kSeekStart, &at);
  if (status != 0) Fail(status);
}

void RecordFile::Close() {
  if (!open_) {
    Fail(kErrNotOpen);
    return;
  }
  open_ = false;
  next_ = held_ = 0;
  int status = os_.Close(handle_);
  if (status != 0) Fail(status);
}

}  // namespace qh
