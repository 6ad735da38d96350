// The packer's table choice with AVX-512: for each table, which of a
// vector's characters it holds is two byte shuffles (shared/vector_tables.h)
// and a test, whose bits are then counted. Eleven tables over 64 characters
// at a time take fewer steps than a look-up per character; over 32 (AVX2)
// they take about as many, so AVX2 machines count as every other machine.
#include "compiler/packer_paths.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define QH_VECTOR_TABLE_CHOICE 1
#include <immintrin.h>
#endif

#include "shared/char_tables.h"
#include "shared/vector_tables.h"

namespace qh {

#if defined(QH_VECTOR_TABLE_CHOICE)
namespace {

#define QH_AVX512                                                                      \
  __attribute__((target("avx2,bmi,bmi2,popcnt,avx512f,avx512bw,avx512vl,avx512vbmi," \
                        "avx512vbmi2")))

// The table with the highest count, the lowest number among equals: the
// highest of count and the table's number turned around, without a branch
// (which would go either way).
int Highest(const unsigned* counts) {
  unsigned best = 0;
  for (unsigned table = 0; table < kTableCount; ++table) {
    const unsigned key = counts[table] << 4 | (15 - table);
    best = key > best ? key : best;
  }
  return static_cast<int>(15 - (best & 15)) + 1;
}

QH_AVX512 int ChooseAvx512(const uint8_t* line, size_t n) {
  unsigned counts[kTableCount] = {};
  const __m512i low4 = _mm512_set1_epi8(15);
  for (size_t i = 0; i < n; i += 64) {
    // Bytes past the line read as 0, which no table holds.
    const __m512i v = _mm512_maskz_loadu_epi8(_bzhi_u64(~uint64_t{0}, static_cast<unsigned>(n - i)), line + i);
    const __m512i low = _mm512_and_si512(v, low4);
    const __m512i high = _mm512_and_si512(_mm512_srli_epi16(v, 4), low4);
    for (int table = 0; table < kTableCount; ++table) {
      const WideTable& t = kWideTables[table];
      const __mmask64 in = _mm512_test_epi8_mask(_mm512_shuffle_epi8(_mm512_load_si512(t.low), low),
                                                 _mm512_shuffle_epi8(_mm512_load_si512(t.high), high));
      counts[table] += static_cast<unsigned>(__builtin_popcountll(_cvtmask64_u64(in)));
    }
  }
  return Highest(counts);
}

}  // namespace

int Avx512ChooseTable(const uint8_t* line, size_t n) { return ChooseAvx512(line, n); }

#else

int Avx512ChooseTable(const uint8_t* line, size_t n) { return PlainChooseTable(line, n); }

#endif

}  // namespace qh
