// The line unpacker: a line record back to the line it was packed from
// (the nibble code of docs/format.md).
#ifndef QH_DECOMPILER_LINE_UNPACKER_H_
#define QH_DECOMPILER_LINE_UNPACKER_H_

#include <cstddef>
#include <cstdint>

#include "bufio/short_string.h"

namespace qh {

inline constexpr size_t kMaxText = 255;

// Unpacks the L bytes of a record into line, which holds at least 255
// bytes, and returns the line's length. Every record the packer writes
// gives back its line. A damaged record never makes the unpacker read past
// its L bytes or write more than 255 characters: a table number of 12..15
// gives the empty line, a code cut off by the end of the record gives
// nothing, and characters beyond the 255th are dropped.
size_t UnpackLine(const uint8_t* record, size_t L, uint8_t* line);

// The same on short strings: packed is the record (its length byte is L).
void UnpackLine(const ShortString& packed, ShortString& line);

}  // namespace qh

#endif  // QH_DECOMPILER_LINE_UNPACKER_H_
