/*
 * Gives a file's bytes twice, block by block. When the first position query succeeds, Restart
 * moves the file back there; when it fails, the bytes are kept as they pass and replayed from
 * memory.
 */
#include "platform/reread_bytes.h"

#include <algorithm>

namespace qh {

int RereadBytes::Next(const uint8_t** data, size_t* size) {
  if (replay_) {
    const size_t n = std::min(kept_.size() - given_, kBlockSize);
    *data = reinterpret_cast<const uint8_t*>(kept_.data()) + given_;
    *size = n;
    given_ += n;
    return 0;
  }
  if (!asked_) {
    asked_ = true;
    // Asked before file_.Next, since reading moves the position.
    keep_ = os_.Seek(file_.handle(), 0, kSeekCurrent, &start_) != 0;
  }
  if (int code = file_.Next(data, size)) return code;
  if (keep_) kept_.append(reinterpret_cast<const char*>(*data), *size);
  return 0;
}

int RereadBytes::Restart() {
  if (keep_) {
    replay_ = true;
    given_ = 0;
    return 0;
  }
  uint32_t position = 0;
  return os_.Seek(file_.handle(), static_cast<int32_t>(start_), kSeekStart, &position);
}

}  // namespace qh
