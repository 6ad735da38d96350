// The line packer: every source line becomes one line record in the nibble
// code of docs/format.md.
#ifndef QH_COMPILER_LINE_PACKER_H_
#define QH_COMPILER_LINE_PACKER_H_

#include <cstddef>
#include <cstdint>

#include "bufio/short_string.h"

namespace qh {

inline constexpr size_t kMaxLine = 254;
inline constexpr size_t kMaxRecord = 255;

// Packs the n characters of line (n <= 254) into out, which holds at least
// 255 bytes, and returns the record's length L (0..255). The record is the
// packed form with the table that most of the line's characters are in
// (ties to the lower table number), unless that form is longer than the
// line, in which case it is the raw form (n + 1 bytes; none for n = 0).
// Bytes of out beyond L are undefined.
size_t PackLine(const uint8_t* line, size_t n, uint8_t* out);

// The same on short strings: packed receives the record (length byte L and
// its L bytes). line holds at most 254 characters.
void PackLine(const ShortString& line, ShortString& packed);

}  // namespace qh

#endif  // QH_COMPILER_LINE_PACKER_H_
