#ifndef QH_DECOMPILER_CHECK_IO_H_
#define QH_DECOMPILER_CHECK_IO_H_

#include <string_view>

#include "platform/record_file.h"

namespace qh {

// The failing half of CheckIO: ErrorExit with the message.
int ReportIOError(Platform& os, std::string_view message);

// Queries (and so clears) the input's pending I/O error. 0 when there was
// none; otherwise the message is written as ErrorExit does and the exit
// code 1 is returned, for the driver to return at once. Inline, as the
// driver asks twice per line record.
inline int CheckIO(Platform& os, RecordFile& input, std::string_view message) {
  if (input.IOResult() == 0) return 0;
  return ReportIOError(os, message);
}

}  // namespace qh

#endif  // QH_DECOMPILER_CHECK_IO_H_
