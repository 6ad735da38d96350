// Google Benchmark figures of the line code over the benchmark's help
// source: PackLine per source byte, UnpackLine per text byte, the plain
// walker that UnpackLine's fast path stands beside, and the plain reference
// coder for scale.
#include <benchmark/benchmark.h>

#include "bench/line_code_data.h"
#include "compiler/line_packer.h"
#include "decompiler/line_unpacker.h"
#include "decompiler/line_walker.h"
#include "reference/reference_line_code.h"

namespace qh::bench {
namespace {

const LineCodeData& Data() {
  static const LineCodeData data = MakeLineCodeData();
  return data;
}

void BM_PackLine(benchmark::State& state) {
  const LineCodeData& d = Data();
  uint8_t out[kMaxRecord + 8];
  const size_t lines = d.line_start.size() - 1;
  for (auto _ : state) {
    for (size_t i = 0; i < lines; ++i) {
      size_t L = PackLine(d.line_chars.data() + d.line_start[i],
                          d.line_start[i + 1] - d.line_start[i], out);
      benchmark::DoNotOptimize(L);
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.text_bytes));
}
BENCHMARK(BM_PackLine);

void BM_UnpackLine(benchmark::State& state) {
  const LineCodeData& d = Data();
  uint8_t out[kMaxText + 8];
  const size_t lines = d.record_start.size() - 1;
  for (auto _ : state) {
    for (size_t i = 0; i < lines; ++i) {
      size_t n = UnpackLine(d.record_bytes.data() + d.record_start[i],
                            d.record_start[i + 1] - d.record_start[i], out);
      benchmark::DoNotOptimize(n);
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.text_bytes));
}
BENCHMARK(BM_UnpackLine);

// The product's plain walker on every record: what UnpackLine would cost
// without its fast path.
void BM_WalkLine(benchmark::State& state) {
  const LineCodeData& d = Data();
  uint8_t out[kMaxText];
  const size_t lines = d.record_start.size() - 1;
  for (auto _ : state) {
    for (size_t i = 0; i < lines; ++i) {
      const LineWalk walk = WalkLine(d.record_bytes.data() + d.record_start[i],
                                     d.record_start[i + 1] - d.record_start[i], out);
      benchmark::DoNotOptimize(walk);
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.text_bytes));
}
BENCHMARK(BM_WalkLine);

void BM_ReferencePack(benchmark::State& state) {
  const LineCodeData& d = Data();
  const size_t lines = d.line_start.size() - 1;
  for (auto _ : state) {
    for (size_t i = 0; i < lines; ++i)
      benchmark::DoNotOptimize(ReferencePack(d.line_chars.data() + d.line_start[i],
                                             d.line_start[i + 1] - d.line_start[i]));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.text_bytes));
}
BENCHMARK(BM_ReferencePack);

void BM_ReferenceUnpack(benchmark::State& state) {
  const LineCodeData& d = Data();
  const size_t lines = d.record_start.size() - 1;
  for (auto _ : state) {
    for (size_t i = 0; i < lines; ++i)
      benchmark::DoNotOptimize(ReferenceUnpack(d.record_bytes.data() + d.record_start[i],
                                               d.record_start[i + 1] - d.record_start[i]));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.text_bytes));
}
BENCHMARK(BM_ReferenceUnpack);

}  // namespace
}  // namespace qh::bench

BENCHMARK_MAIN();
