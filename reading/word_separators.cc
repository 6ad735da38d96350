#include "reading/word_separators.h"


#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qh {
namespace {

// Blank, tab, the other control characters, and the shades, lines and
// blocks of code page 437 (0xB0..0xDF) separate words.
bool SeparatesByRule(int c) {
  return c <= 0x20 || c == 0x7F || (c >= 0xB0 && c <= 0xDF);
}

}  // namespace

uint64_t PlainSeparatorMask(std::string_view line, size_t base) {
  const size_t n = line.size() - base < 64 ? line.size() - base : 64;
  uint64_t mask = n < 64 ? ~uint64_t{0} << n : 0;
  for (size_t j = 0; j < n; ++j)
    mask |= uint64_t{SeparatesByRule(static_cast<uint8_t>(line[base + j]))} << j;
  return mask;
}

#if defined(__SSE2__)
namespace {

// Bit j set where byte j of the 16 at p separates words.
uint64_t Separators16(const char* p) {
  const __m128i blank = _mm_set1_epi8(0x20), del = _mm_set1_epi8(0x7F),
                drawing = _mm_set1_epi8(static_cast<char>(0xB0)),
                drawings = _mm_set1_epi8(0xDF - 0xB0);
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, blank), v);  // <= 0x20, unsigned
  const __m128i box = _mm_sub_epi8(v, drawing);
  const __m128i in_box = _mm_cmpeq_epi8(_mm_min_epu8(box, drawings), box);
  const __m128i any = _mm_or_si128(_mm_or_si128(control, in_box), _mm_cmpeq_epi8(v, del));
  return static_cast<uint16_t>(_mm_movemask_epi8(any));
}

}  // namespace

uint64_t SeparatorMask(std::string_view line, size_t base) {
  // A line shorter than a vector is too short to gain by one.
  if (line.size() < 16) return PlainSeparatorMask(line, base);
  const size_t n = line.size() - base < 64 ? line.size() - base : 64;
  uint64_t mask = n < 64 ? ~uint64_t{0} << n : 0;
  size_t j = 0;
  for (; j + 16 <= n; j += 16) mask |= Separators16(line.data() + base + j) << j;
  // The last bytes are read as the end of the 16 that end the line, which
  // the line holds whole.
  if (j < n) mask |= Separators16(line.data() + base + n - 16) >> (16 - (n - j)) << j;
  return mask;
}
#else
uint64_t SeparatorMask(std::string_view line, size_t base) {
  return PlainSeparatorMask(line, base);
}
#endif

}  // namespace qh
