// Google Benchmark figures of the line code over the benchmark's help
// source: PackLine per source byte, UnpackLine per text byte, the plain
// walker that UnpackLine's fast path stands beside, and the plain reference
// coder for scale.
#include <benchmark/benchmark.h>

#include "bench/line_code_data.h"
#include "compiler/line_packer.h"
#include "decompiler/line_unpacker.h"
#include "decompiler/line_walker.h"
#include "decompiler/unpacker_paths.h"
#include "shared/vector_units.h"
#include "reference/reference_line_code.h"

namespace qh::bench {
namespace {

// Built on the first call and kept for the whole run. The library may call a benchmark function
// several times to settle its iteration count, and the lines are not made again for that.
const LineCodeData& Data() {
  static const LineCodeData data = MakeLineCodeData();
  return data;
}

// Kept apart from Data, so the manual pages are made only when a benchmark asks for them.
const LineCodeData& ManualData() {
  static const LineCodeData data = MakeLineCodeData(SourceKind::kManual);
  return data;
}

// UnpackLine's decoder `unpack` over the records of d.
template <size_t (*unpack)(const uint8_t*, size_t, uint8_t*, LineCodes*)>
void Unpacking(benchmark::State& state, const LineCodeData& d) {
  uint8_t out[kMaxText + 8];
  // The starts hold one entry more than there are records, so that the last record has an end too:
  // starts 0, 5 and 12 mean two records, of 5 and 7 bytes.
  const size_t lines = d.record_start.size() - 1;
  for (auto _ : state) {
    for (size_t i = 0; i < lines; ++i) {
      size_t n = unpack(d.record_bytes.data() + d.record_start[i],
                        d.record_start[i + 1] - d.record_start[i], out, nullptr);
      // Keeps the compiler from dropping a decode whose result nobody reads.
      benchmark::DoNotOptimize(n);
      benchmark::DoNotOptimize(out);
    }
  }
  // Comes after the loop, when the iteration count is complete. It counts text, not record bytes,
  // so packing and unpacking rates share one scale: 1000 bytes of text over 50 iterations count as
  // 50000.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.text_bytes));
}

void BM_PackLine(benchmark::State& state) {
  const LineCodeData& d = Data();
  uint8_t out[kMaxRecord + 8];
  const size_t lines = d.line_start.size() - 1;
  for (auto _ : state) {
    for (size_t i = 0; i < lines; ++i) {
      // Each line is packed over the one before it in out, so the figure covers no gathering of
      // records.
      size_t L = PackLine(d.line_chars.data() + d.line_start[i],
                          d.line_start[i + 1] - d.line_start[i], out);
      benchmark::DoNotOptimize(L);
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.text_bytes));
}
BENCHMARK(BM_PackLine);

// Measures the call by its public name, where the benchmarks below name one decoder each.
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

// Each of UnpackLine's two decoders (unpacker_paths.h) on both kinds of text.
void BM_TableUnpackLine(benchmark::State& state) { Unpacking<TableUnpackLine>(state, Data()); }
BENCHMARK(BM_TableUnpackLine);
// Manual lines are shorter and often empty, so the fixed cost of a call weighs more in this figure
// than in the one for help screens.
void BM_TableUnpackLine_Manual(benchmark::State& state) {
  Unpacking<TableUnpackLine>(state, ManualData());
}
BENCHMARK(BM_TableUnpackLine_Manual);
void BM_Avx2UnpackLine(benchmark::State& state) {
  // The test must come first, since a processor without these instructions would stop the program
  // at the first of them. Returning here also leaves the data unbuilt.
  if (!HasAvx2()) return state.SkipWithError("no AVX2 here");
  Unpacking<Avx2UnpackLine>(state, Data());
}
BENCHMARK(BM_Avx2UnpackLine);
void BM_Avx2UnpackLine_Manual(benchmark::State& state) {
  if (!HasAvx2()) return state.SkipWithError("no AVX2 here");
  Unpacking<Avx2UnpackLine>(state, ManualData());
}
BENCHMARK(BM_Avx2UnpackLine_Manual);
void BM_Avx512UnpackLine(benchmark::State& state) {
  if (!HasAvx512()) return state.SkipWithError("no AVX-512 here");
  Unpacking<Avx512UnpackLine>(state, Data());
}
BENCHMARK(BM_Avx512UnpackLine);
void BM_Avx512UnpackLine_Manual(benchmark::State& state) {
  // AVX-512 needs its own test, as a processor can have AVX2 without it.
  if (!HasAvx512()) return state.SkipWithError("no AVX-512 here");
  Unpacking<Avx512UnpackLine>(state, ManualData());
}
BENCHMARK(BM_Avx512UnpackLine_Manual);

// The product's plain walker on every record: what UnpackLine would cost
// without its fast path.
void BM_WalkLine(benchmark::State& state) {
  const LineCodeData& d = Data();
  uint8_t out[kMaxText];
  const size_t lines = d.record_start.size() - 1;
  for (auto _ : state) {
    for (size_t i = 0; i < lines; ++i) {
      // The whole LineWalk is kept alive below, so no part of the walker's result can be optimised
      // away.
      const LineWalk walk = WalkLine(d.record_bytes.data() + d.record_start[i],
                                     d.record_start[i + 1] - d.record_start[i], out);
      benchmark::DoNotOptimize(walk);
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.text_bytes));
}
BENCHMARK(BM_WalkLine);

// ReferencePack takes no output buffer, so its figure includes making the result it returns.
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

// Reads the same records as the decoders above, so the rates can be compared directly.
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

// Supplies main, so it must stand outside the namespaces. The BENCHMARK lines have registered
// their functions before main starts; --benchmark_filter picks among them by name, and
// BM_TableUnpackLine also matches its _Manual twin.
BENCHMARK_MAIN();
