/*
 * Flushes the destination first so that its buffered bytes stay ahead of the copied ones, then
 * alternates between refilling an empty source area and writing that area to the destination's
 * handle, until the limit is spent or a step fails.
 */
#include "compiler/append_buf_file.h"

namespace qh {

Status AppendBufFile(BufFile& source, BufFile& destination, int32_t limit) {
  Status status = BufFlush(destination);
  int32_t remaining = limit;
  while (remaining > 0 && status == kStatusOk) {
    while (source.BufLeft == 0 && status == kStatusOk) {
      if (source.EofFlag) return kStatusEof;
      status = BufFill(source);
      if (status != kStatusOk) {
        WriteString(*source.os, "\a\a\a***** Wow ****");
        WriteNumber(*source.os, static_cast<uint16_t>(status));
        WriteLineEnd(*source.os);
      }
    }
    if (status != kStatusOk) return status;
    int32_t n = source.BufLeft;
    // With limit 1000 and areas of 980 bytes, the second pass takes remaining from 20 to -960, so
    // n drops to 20 and 960 bytes stay unread.
    remaining -= n;
    if (remaining < 0) {
      n += remaining;
      remaining = 0;
    }
    size_t written = 0;
    int code = destination.os->Write(destination.Handle,
                                     source.Data + (source.BufIndex - kBufHeaderSize),
                                     static_cast<size_t>(n), &written);
    if (code != 0) return static_cast<Status>(code);
    if (written < static_cast<size_t>(n)) return kStatusShortWrite;
    source.BufLeft -= static_cast<uint16_t>(n);
    source.BufIndex += static_cast<uint16_t>(n);
  }
  return status;
}

}  // namespace qh
