// The ways ChooseTable counts a line's characters in each table, for the
// packer itself and for the tests that hold them to one another: a plain
// count that runs on every machine, and a vector count for x86-64
// processors with AVX-512, which ChooseTable takes for lines of 16
// characters or more wherever the processor has it (shared/vector_units.h).
// Both choose the same table for every line.
#ifndef QH_COMPILER_PACKER_PATHS_H_
#define QH_COMPILER_PACKER_PATHS_H_

#include <cstddef>
#include <cstdint>

namespace qh {

// ChooseTable by each way; the vector one only where the processor has
// AVX-512. n >= 1.
int PlainChooseTable(const uint8_t* line, size_t n);
int Avx512ChooseTable(const uint8_t* line, size_t n);

}  // namespace qh

#endif  // QH_COMPILER_PACKER_PATHS_H_
