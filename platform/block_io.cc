#include "platform/block_io.h"

#include <cerrno>
#include <cstring>

#include "platform/write_behind.h"

namespace qh {

FileBytes::~FileBytes() {
  if (open_) os_.Close(handle_);
}

int FileBytes::Open(const std::string& operand) {
  // Standard input is read once, in order, as it comes: a pipe is not held.
  const int access = operand == kStandardStream ? kAccessRead | kAccessOnce : kAccessRead;
  if (int code = os_.Open(operand.c_str(), access, &handle_)) return code;
  open_ = true;
  block_.resize(kBlockSize);
  return 0;
}

int FileBytes::Next(const uint8_t** data, size_t* size) {
  *size = 0;
  size_t got = 0;
  if (int code = os_.Read(handle_, block_.data(), block_.size(), &got)) return code;
  *data = block_.data();
  *size = got;
  return 0;
}

int BlockWriter::WriteOut(const uint8_t* bytes, size_t n) {
  while (n > 0) {
    size_t written = 0;
    if (int code = os_.Write(handle_, bytes, n, &written)) return code;
    // Short: the next call meets the reason, or takes nothing at all.
    if (written == 0) return ENOSPC;
    bytes += written;
    n -= written;
  }
  return 0;
}

int BlockWriter::WriteSlow(const void* bytes, size_t n) {
  if (failed_) return failed_;
  count_ += n;
  const auto* from = static_cast<const uint8_t*>(bytes);
  // (Not cleared: only the bytes written into it are read.)
  if (block_ == nullptr) block_.reset(new uint8_t[kBlockSize]);
  // Large pieces go to the system as they are, rather than copied into
  // the block first.
  if (used_ + n > kBlockSize || n >= kDirectWrite) {
    if ((failed_ = Flush()) != 0) return failed_;
    if (n >= kDirectWrite) {
      if ((failed_ = WriteOut(from, n)) == 0) Written();
      return failed_;
    }
  }
  std::memcpy(block_.get() + used_, from, n);
  used_ += n;
  return 0;
}

int BlockWriter::Flush() {
  if (failed_) return failed_;
  failed_ = WriteOut(block_.get(), used_);
  used_ = 0;
  if (failed_ == 0) Written();
  return failed_;
}

void BlockWriter::Written() {
  if (behind_ != nullptr) behind_->Written(start_ + count_);
}

}  // namespace qh
