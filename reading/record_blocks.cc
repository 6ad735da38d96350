#include "reading/record_blocks.h"

#include <algorithm>
#include <cerrno>

namespace qh {
namespace {

// The most bytes a record takes: its length byte and 255 more.
constexpr size_t kWholeRecord = 256;

}  // namespace

int RecordBlockReader::Start(uint64_t position, uint64_t stop) {
  position_ = read_at_ = position;
  stop_ = stop;
  number_ = 0;
  carry_.clear();
  end_ = false;
  if (position > UINT32_MAX) return EOVERFLOW;
  return file_.Seek(static_cast<uint32_t>(position));
}

int RecordBlockReader::Next(size_t max_records, size_t max_bytes, RecordBlock* block) {
  std::vector<uint8_t>& bytes = block->bytes;
  // The vector only grows, so that its bytes are not cleared each time,
  // and at once to what a block mostly needs (the carry is less than a
  // whole record), so that it is not moved, and its room doubled, when a
  // longer carry comes.
  if (bytes.size() < kWholeRecord + piece_) bytes.resize(kWholeRecord + piece_);
  std::copy(carry_.begin(), carry_.end(), bytes.begin());
  size_t used = carry_.size();
  carry_.clear();
  block->position = position_;
  block->number = number_;
  block->count = 0;
  size_t whole = 0;  // bytes of the whole records taken
  for (;;) {
    // Walking the length bytes is all that this thread does per record.
    while (block->count < max_records && whole < used && whole + 1 + bytes[whole] <= used) {
      whole += 1 + bytes[whole];
      ++block->count;
    }
    if (block->count == max_records || end_) break;
    if (block->count > 0 && (used >= max_bytes || read_at_ == stop_)) break;
    size_t want = piece_;
    if (max_bytes > used && max_bytes - used < want) want = max_bytes - used;
    want = std::max(want, kWholeRecord);
    if (read_at_ < stop_ && stop_ - read_at_ < want) want = static_cast<size_t>(stop_ - read_at_);
    if (bytes.size() < used + want) bytes.resize(used + want);
    size_t got = 0;
    if (int code = file_.ReadAt(static_cast<uint32_t>(read_at_), bytes.data() + used, want, &got))
      return code;
    read_at_ += got;
    used += got;
    end_ = got == 0;
  }
  carry_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(whole),
                bytes.begin() + static_cast<std::ptrdiff_t>(used));
  block->size = whole;
  position_ += whole;
  number_ += block->count;
  return 0;
}

bool RecordBlockReader::CutOff(CutRecord* cut) const {
  if (!end_ || carry_.empty()) return false;
  cut->position = position_;
  cut->number = number_;
  cut->length = carry_[0];
  cut->present = carry_.size() - 1;
  return true;
}

}  // namespace qh
