// The lines and records the line code benchmarks run over: 1 MiB of a
// benchmark source of either kind, and its records packed once.
#ifndef QH_BENCH_LINE_CODE_DATA_H_
#define QH_BENCH_LINE_CODE_DATA_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bench/help_source.h"

namespace qh::bench {

struct LineCodeData {
  // Every line's characters, then every record's bytes, back to back; line
  // i is line_chars[line_start[i] .. line_start[i + 1]), likewise records.
  std::vector<uint8_t> line_chars, record_bytes;
  std::vector<uint32_t> line_start, record_start;
  size_t text_bytes = 0;    // characters of all lines
  size_t record_total = 0;  // bytes of all records (length bytes not counted)
};

LineCodeData MakeLineCodeData(SourceKind kind = SourceKind::kHelp);

}  // namespace qh::bench

#endif  // QH_BENCH_LINE_CODE_DATA_H_
