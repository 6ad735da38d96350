// Copying the rest of one buffered file behind another without passing the
// bytes through the destination's data area.
#ifndef QH_COMPILER_APPEND_BUF_FILE_H_
#define QH_COMPILER_APPEND_BUF_FILE_H_

#include <cstdint>

#include "bufio/buffile.h"

namespace qh {

// Flushes destination, then copies the unread rest of source (open for
// reading), at most limit bytes, straight from source's data area to
// destination's handle, one data area per write. Results: -1 when source
// ran out before limit bytes were copied (the normal end of a whole copy);
// 0 when limit bytes were copied; else the status of the failing flush,
// fill or write (241 for a short write). A failing fill also writes the
// alarm line (three BELs, "***** Wow ****" and the status) to the console.
Status AppendBufFile(BufFile& source, BufFile& destination, int32_t limit);

}  // namespace qh

#endif  // QH_COMPILER_APPEND_BUF_FILE_H_
