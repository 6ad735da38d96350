// The ways UnpackLine decodes a record, for the unpacker itself and for the
// tests that hold each to the walker and the reference coder: a
// table-driven decoder that runs on every machine, and the vector decoder
// for x86-64 processors with AVX2 or with AVX-512, which UnpackLine takes
// wherever the processor has the unit. All give the same line and the same
// LineCodes for every record.
#ifndef QH_DECOMPILER_UNPACKER_PATHS_H_
#define QH_DECOMPILER_UNPACKER_PATHS_H_

#include <cstddef>
#include <cstdint>

#include "decompiler/line_unpacker.h"

namespace qh {

// UnpackLine by the table-driven decoder; codes, when not null, as
// UnpackLine's with codes fills them.
size_t TableUnpackLine(const uint8_t* record, size_t L, uint8_t* line, LineCodes* codes);

// UnpackLine by the vector decoder, only where the processor has the unit
// (shared/vector_units.h): the characters packed together eight positions
// at a time with AVX2, or a word of 64 at a time with AVX-512's compress.
size_t Avx2UnpackLine(const uint8_t* record, size_t L, uint8_t* line, LineCodes* codes);
size_t Avx512UnpackLine(const uint8_t* record, size_t L, uint8_t* line, LineCodes* codes);

}  // namespace qh

#endif  // QH_DECOMPILER_UNPACKER_PATHS_H_
