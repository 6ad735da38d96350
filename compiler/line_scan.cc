/*
 * Measures the bytes ahead of the first CR and counts the LFs among them, through a function
 * pointer set at start-up. The vector way gets both from one pair of masks per block; the plain
 * way finds the CR first, then searches only the bytes before it.
 */
#include "compiler/line_scan.h"

#include <bit>
#include <cstring>

#include "shared/vector_units.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define QH_VECTOR_SCAN 1
#include <immintrin.h>
#endif

namespace qh {
namespace {

constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;

#if defined(QH_VECTOR_SCAN)
// 64 bytes at a time: a line of up to 64 characters is one load and two
// compares.
__attribute__((target("avx2,bmi,bmi2,popcnt,avx512f,avx512bw"))) size_t VectorScan(const uint8_t* p, size_t n,
                                                                                  uint64_t* feeds) {
  const __m512i cr = _mm512_set1_epi8(kCR), lf = _mm512_set1_epi8(kLF);
  uint64_t count = 0;
  for (size_t i = 0; i < n; i += 64) {
    const size_t left = n - i;
    // For 70 bytes the second round has left = 6 and mask 0x3F; masked-out bytes are not read.
    const __mmask64 in = left >= 64 ? ~uint64_t{0} : _bzhi_u64(~uint64_t{0}, static_cast<unsigned>(left));
    const __m512i v = _mm512_maskz_loadu_epi8(in, p + i);
    const uint64_t crs = _cvtmask64_u64(_mm512_mask_cmpeq_epi8_mask(in, v, cr));
    const uint64_t lfs = _cvtmask64_u64(_mm512_mask_cmpeq_epi8_mask(in, v, lf));
    // Subtracting 1 sets the bits below the lowest CR: 0b101000 gives 0b100111. The higher CR bit
    // left set counts nothing, as no byte is both CR and LF.
    if (crs != 0) {
      *feeds = count + static_cast<uint64_t>(std::popcount(lfs & (crs - 1)));
      return i + static_cast<size_t>(std::countr_zero(crs));
    }
    count += static_cast<uint64_t>(std::popcount(lfs));
  }
  *feeds = count;
  return n;
}
#endif

using Scan = size_t (*)(const uint8_t*, size_t, uint64_t*);
Scan FastestScan() {
#if defined(QH_VECTOR_SCAN)
  if (HasAvx512()) return VectorScan;
#endif
  return PlainScanToCr;
}
const Scan kScan = FastestScan();

}  // namespace

size_t PlainScanToCr(const uint8_t* p, size_t n, uint64_t* feeds) {
  *feeds = 0;
  if (n == 0) return 0;  // p may be null then, which memchr does not take
  const auto* cr = static_cast<const uint8_t*>(std::memchr(p, kCR, n));
  const size_t length = cr != nullptr ? static_cast<size_t>(cr - p) : n;
  uint64_t count = 0;
  const uint8_t* const end = p + length;
  // The step moves past the LF just found; a null result breaks out before it, so count stays
  // exact.
  for (const uint8_t* at = p; at < end; ++count, ++at) {
    at = static_cast<const uint8_t*>(std::memchr(at, kLF, static_cast<size_t>(end - at)));
    if (at == nullptr) break;
  }
  *feeds = count;
  return length;
}

size_t ScanToCr(const uint8_t* p, size_t n, uint64_t* feeds) { return kScan(p, n, feeds); }

}  // namespace qh
