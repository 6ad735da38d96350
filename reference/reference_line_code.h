// A plain coder for the line code, one nibble at a time, written for
// clarity rather than speed: the yardstick that the fast PackLine and
// UnpackLine are checked against (by the tests, the fuzzers and the
// hostile-file suite) and the benchmarks' baseline.
#ifndef QH_REFERENCE_REFERENCE_LINE_CODE_H_
#define QH_REFERENCE_REFERENCE_LINE_CODE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qh {

// The record (its L bytes) for a line of at most 254 characters.
std::vector<uint8_t> ReferencePack(const uint8_t* line, size_t n);

// The line of a record of L bytes; at most 255 characters are kept, and a
// table number of 12..15 gives the empty line, as UnpackLine does.
std::vector<uint8_t> ReferenceUnpack(const uint8_t* record, size_t L);

}  // namespace qh

#endif  // QH_REFERENCE_REFERENCE_LINE_CODE_H_
