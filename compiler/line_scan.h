// The search of the line reader (compiler/source_lines.h) through the bytes
// of a line: where its CR is and how many LFs come before it, in one pass,
// with AVX-512 where the processor has it (shared/vector_units.h) and with
// memchr elsewhere.
#ifndef QH_COMPILER_LINE_SCAN_H_
#define QH_COMPILER_LINE_SCAN_H_

#include <cstddef>
#include <cstdint>

namespace qh {

// The number of the n bytes at p before the first CR among them (n when
// there is none); *feeds receives the number of LFs among those bytes.
// Reads no byte outside the n.
size_t ScanToCr(const uint8_t* p, size_t n, uint64_t* feeds);

// The same by way of memchr on every machine, for the tests that hold the
// ways to one another.
size_t PlainScanToCr(const uint8_t* p, size_t n, uint64_t* feeds);

}  // namespace qh

#endif  // QH_COMPILER_LINE_SCAN_H_
