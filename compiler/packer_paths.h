// The ways the packer works, for the packer itself and for the tests that
// hold them to one another. ChooseTable counts a line's characters in each
// table with a plain count that runs on every machine, or with a vector
// count for x86-64 processors with AVX-512, which ChooseTable takes for
// lines of 16 characters or more wherever the processor has it
// (shared/vector_units.h). PackLine makes the packed form with a plain
// coder, or with a vector coder wherever the processor has AVX-512 with
// GFNI and BITALG. Each way gives the same result for every line.
#ifndef QH_COMPILER_PACKER_PATHS_H_
#define QH_COMPILER_PACKER_PATHS_H_

#include <cstddef>
#include <cstdint>

namespace qh {

// ChooseTable by each way; the vector one only where the processor has
// AVX-512. n >= 1.
int PlainChooseTable(const uint8_t* line, size_t n);
int Avx512ChooseTable(const uint8_t* line, size_t n);

// The length of the packed form of the n characters of line (1 <= n <=
// 254), with the table ChooseTable chooses; when it is at most n, the form
// is in out (at least 255 bytes). Bytes of out beyond the form, and all of
// out when the form is longer, are undefined. The vector way only where
// Avx512PackerRuns().
size_t PlainPackedForm(const uint8_t* line, size_t n, uint8_t* out);
size_t Avx512PackedForm(const uint8_t* line, size_t n, uint8_t* out);

// True where the processor runs Avx512PackedForm: AVX-512 as
// HasAvx512() has it, with GFNI and BITALG.
bool Avx512PackerRuns();

}  // namespace qh

#endif  // QH_COMPILER_PACKER_PATHS_H_
