// The line packer: every source line becomes one line record in the nibble
// code of docs/format.md.
#ifndef QH_COMPILER_LINE_PACKER_H_
#define QH_COMPILER_LINE_PACKER_H_

#include <cstddef>
#include <cstdint>

#include "bufio/short_string.h"
#include "shared/line_run.h"

namespace qh {

inline constexpr size_t kMaxLine = 254;
inline constexpr size_t kMaxRecord = 255;

// A line of a help source as qbuild reads it: at most 254 characters, the
// most a record of 255 bytes holds in raw form.
using SourceLine = BasicShortString<kMaxLine>;

// Packs the n characters of line into out, which holds at least 255 bytes,
// and returns the record's length L (0..255). The record is the packed
// form with the table that most of the line's characters are in (ties to
// the lower table number), unless that form is longer than the line, in
// which case it is the raw form (n + 1 bytes; none for n = 0). Bytes of out
// beyond L are undefined. n must be at most 254: characters beyond the
// 254th are not packed (no record could hold such a line), so callers pass
// a SourceLine or a count they have bounded.
size_t PackLine(const uint8_t* line, size_t n, uint8_t* out);

// The table (1..11) that PackLine packs the n characters of line with
// (n >= 1): the one holding the most of them, the lowest number among
// equals.
int ChooseTable(const uint8_t* line, size_t n);

// The runs that PackLine's packed form of the n characters of line (n <=
// 254) takes, in order, into runs, which holds max. Their number, or max +
// 1 when there are more.
size_t PackedRuns(const uint8_t* line, size_t n, LineRun* runs, size_t max);

// The same on short strings: packed receives the record (length byte L and
// its L bytes). A ShortString of 255 characters is no SourceLine: the type
// takes no line longer than a record holds.
void PackLine(const SourceLine& line, ShortString& packed);

}  // namespace qh

#endif  // QH_COMPILER_LINE_PACKER_H_
