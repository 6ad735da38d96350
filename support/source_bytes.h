// A source of bytes that come in stretches of any size: a file read block
// by block, a text converted as it is read, bytes held in memory.
#ifndef QH_SUPPORT_SOURCE_BYTES_H_
#define QH_SUPPORT_SOURCE_BYTES_H_

#include <cstddef>
#include <cstdint>

namespace qh {

class SourceBytes {
 public:
  virtual ~SourceBytes() = default;
  // The next stretch of the source. Asked for only when the stretch before
  // is used up, and only when a byte is needed, so that a source reads
  // exactly as far as the lines taken so far need. Returns 0 with *size
  // bytes at *data (valid until the next call; *size 0 at the end of the
  // source), or a positive error code.
  virtual int Next(const uint8_t** data, size_t* size) = 0;
};

}  // namespace qh

#endif  // QH_SUPPORT_SOURCE_BYTES_H_
