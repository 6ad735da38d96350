// The bytes of an open file read twice through the one open file: once to
// look at them, then again to use them. A file that can move is read again
// from where the first reading began (standard input may stand anywhere in
// its file); one that cannot (a pipe, a FIFO, a terminal) is kept in memory
// as it is read the first time.
#ifndef QH_PLATFORM_REREAD_BYTES_H_
#define QH_PLATFORM_REREAD_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/block_io.h"
#include "platform/platform.h"
#include "support/source_bytes.h"

namespace qh {

class RereadBytes : public SourceBytes {
 public:
  // The file must be open and not read yet.
  RereadBytes(Platform& os, FileBytes& file) : os_(os), file_(file) {}

  // See SourceBytes.
  int Next(const uint8_t** data, size_t* size) override;
  // Starts again from the first byte given. 0, or the error code of the
  // move.
  int Restart();

 private:
  Platform& os_;
  FileBytes& file_;
  bool asked_ = false;   // whether the file can move
  uint32_t start_ = 0;   // where it stood then
  bool keep_ = false;    // it cannot: its bytes are kept
  bool replay_ = false;  // the kept bytes are being given again
  std::string kept_;
  size_t given_ = 0;  // of the kept bytes, in the replay
};

}  // namespace qh

#endif  // QH_PLATFORM_REREAD_BYTES_H_
