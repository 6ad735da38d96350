// Files read and written in large blocks through the platform, for the
// commands that move whole files (build, text, source).
#ifndef QH_PLATFORM_BLOCK_IO_H_
#define QH_PLATFORM_BLOCK_IO_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/standard_input.h"
#include "support/source_bytes.h"

namespace qh {

class WriteBehind;

inline constexpr size_t kBlockSize = 256 * 1024;
// BlockWriter writes pieces of this size or more straight to the handle.
inline constexpr size_t kDirectWrite = 64 * 1024;

// The operand that names standard input (or standard output).
inline constexpr std::string_view kStandardStream = kStandardInputName;

// The bytes of a file, or of standard input for "-", in stretches of one
// block.
class FileBytes : public SourceBytes {
 public:
  explicit FileBytes(Platform& os) : os_(os) {}
  ~FileBytes() override;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  // Opens the file for reading ("-": standard input, which os must serve,
  // as StandardInputPlatform does). 0 or an error code.
  int Open(const std::string& operand);
  // See SourceBytes: a stretch of up to one block, or an error code.
  int Next(const uint8_t** data, size_t* size) override;
  Handle handle() const { return handle_; }

 private:
  Platform& os_;
  Handle handle_ = -1;
  bool open_ = false;
  std::vector<uint8_t> block_;
};

// Bytes gathered into blocks and written to a handle. A failure sticks:
// every later call returns it.
class BlockWriter {
 public:
  BlockWriter(Platform& os, Handle handle) : os_(os), handle_(handle) {}
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // 0 or an error code (a write the system cut short gives the code its
  // retry meets, ENOSPC when there is none). Inline for the common case,
  // a few bytes that fit the block, as the compiler's products come one
  // line record at a time.
  int Write(const void* bytes, size_t n) {
    if (failed_ == 0 && n < kDirectWrite && used_ + n <= kBlockSize && block_ != nullptr) {
      std::memcpy(block_.get() + used_, bytes, n);
      used_ += n;
      count_ += n;
      return 0;
    }
    return WriteSlow(bytes, n);
  }
  int Flush();
  // Every byte taken so far, written or not.
  uint64_t count() const { return count_; }
  // From now on, each time bytes go to the system, behind is told how far
  // the file holds them: the writer began at byte start of the file.
  void SendOutBehind(WriteBehind* behind, uint64_t start) {
    behind_ = behind;
    start_ = start;
  }

 private:
  int WriteSlow(const void* bytes, size_t n);
  int WriteOut(const uint8_t* bytes, size_t n);
  // The bytes taken so far are all with the system.
  void Written();

  Platform& os_;
  Handle handle_;
  std::unique_ptr<uint8_t[]> block_;  // made at the first write
  size_t used_ = 0;                   // of the block
  uint64_t count_ = 0;
  int failed_ = 0;
  WriteBehind* behind_ = nullptr;
  uint64_t start_ = 0;
};

}  // namespace qh

#endif  // QH_PLATFORM_BLOCK_IO_H_
