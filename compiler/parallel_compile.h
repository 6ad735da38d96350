// The compiler's line loop with the packing shared out to worker threads:
// the source is cut into pieces at places where a line begins, each piece
// is split into lines and packed on a worker, and the calling thread hands
// the packed lines to the compiler in source order. The compiler sees
// exactly the lines, records and stops of CompileSource, so the products
// are byte for byte the same.
#ifndef QH_COMPILER_PARALLEL_COMPILE_H_
#define QH_COMPILER_PARALLEL_COMPILE_H_

#include <cstddef>
#include <cstdint>

#include "compiler/help_compiler.h"
#include "compiler/source_lines.h"

namespace qh {

// Bytes of source text per piece: a piece's buffers stay near this size,
// so that memory is bounded by the pieces in flight.
inline constexpr size_t kCompilePiece = 64 * 1024;

// Where a piece of source may end: the number of its first `size` bytes
// that form whole lines as SourceLineReader splits them with `max`
// characters (after a CR, with the LF that follows it; or after a full
// piece of a line), taken as large as the bytes allow. The bytes start at
// a line's start; a CR as the last byte ends no piece, as an LF may follow
// it. 0 when no line ends in them.
size_t WholeLinesIn(const uint8_t* bytes, size_t size, size_t max);

// CompileSource(SourceLineReader(bytes, kMaxLine), compiler) with the lines
// split and packed on up to `workers` threads (0: all on this one). The
// source is read ahead of the lines compiled, by at most a few pieces per
// worker; a read error still stops the run after exactly the lines that
// CompileSource would have compiled.
CompileStatus CompileSourceInParallel(SourceBytes& bytes, HelpCompiler& compiler,
                                      size_t workers);

}  // namespace qh

#endif  // QH_COMPILER_PARALLEL_COMPILE_H_
