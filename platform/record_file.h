// Files by name, in 1-byte records, with a pending I/O error: the way the
// decompiler reads its input. Operations do not return a status; a failing
// one records its error code, a later failure replacing an earlier one, and
// IOResult returns the record and clears it.
//
// Reads are served from a read-ahead block of kReadAhead bytes, as a C
// library stream does: each read from the system asks for a whole block, at
// the file's start or at the last move. A caller sees the same bytes and
// the same failures as with reads straight from the system.
#ifndef QH_PLATFORM_RECORD_FILE_H_
#define QH_PLATFORM_RECORD_FILE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/platform.h"

namespace qh {

class RecordFile {
 public:
  static constexpr size_t kReadAhead = 32 * 1024;

  explicit RecordFile(Platform& os) : os_(os) {}
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens an existing file with the given access (kAccessRead, ...).
  void Open(const char* name, int access);
  // Reads exactly n bytes; fewer is a failure (kErrShortRead). With no file
  // open, kErrNotOpen is recorded, here and by every operation below.
  void BlockRead(void* buffer, size_t n) {
    if (open_ && held_ - next_ >= n) return Take(buffer, n);
    BlockReadSlow(buffer, n);
  }
  // Reads up to n bytes and returns how many came; the end of the file is
  // no failure.
  size_t BlockReadCount(void* buffer, size_t n) {
    if (open_ && held_ - next_ >= n) {
      Take(buffer, n);
      return n;
    }
    return BlockReadCountSlow(buffer, n);
  }
  // The next line record (a length byte L, then L bytes) when the
  // read-ahead block holds all of it: a pointer to its length byte, and
  // the file moved past it, as BlockReadCount of the length byte and
  // BlockRead of its L bytes would (they would meet no failure, as they
  // call the system for nothing). Null, and nothing moved, otherwise.
  const uint8_t* TakeHeldRecord() {
    if (!open_ || held_ == next_) return nullptr;
    const size_t size = 1 + size_t{ahead_[next_]};
    if (held_ - next_ < size) return nullptr;
    const uint8_t* record = ahead_ + next_;
    next_ += size;
    return record;
  }
  // Moves to the byte position counted from the start of the file. A
  // position with its top bit set is refused by the system's move.
  void Seek(int32_t position);
  void Close();

  // The pending error (0 when there is none); the query clears it.
  int IOResult() {
    const int code = pending_;
    pending_ = 0;
    return code;
  }

  Handle handle() const { return handle_; }

 private:
  void Fail(int code) { pending_ = code; }
  // n bytes that the read-ahead block holds.
  void Take(void* buffer, size_t n) {
    std::memcpy(buffer, ahead_ + next_, n);
    next_ += n;
  }
  void BlockReadSlow(void* buffer, size_t n);
  size_t BlockReadCountSlow(void* buffer, size_t n);
  // Refills the read-ahead block; false when a read failed.
  bool Refill();

  Platform& os_;
  Handle handle_ = -1;
  bool open_ = false;
  int pending_ = 0;
  size_t next_ = 0;   // next unread byte of ahead_
  size_t held_ = 0;   // bytes in ahead_
  uint8_t ahead_[kReadAhead];
};

}  // namespace qh

#endif  // QH_PLATFORM_RECORD_FILE_H_
