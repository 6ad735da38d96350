// The vector decoder of the line code with AVX2 (docs/format.md). The
// table-driven decoder follows the codes one after another, each step
// waiting for the one before it to say where the next code begins. Here
// nothing waits:
//  1. every nibble position of the record is decoded at once, 32 to a
//     vector, as if a code began there (a table code, a literal, a high
//     literal), and the positions of nibbles 8..15 and of nibbles 0 are
//     gathered into bit masks;
//  2. from the masks alone come the positions where codes truly begin
//     (code_starts.h);
//  3. the characters at those positions are packed together into the line,
//     eight positions at a time, with the runs put in between.
// Records that the table-driven decoder hands to the walker go to it here
// too, at the same points.
#include "decompiler/unpacker_paths.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define QH_AVX2_UNPACKER 1
#include <immintrin.h>
#endif

#include <array>
#include <cstring>

#include "decompiler/code_starts.h"
#include "decompiler/line_walker.h"
#include "shared/vector_tables.h"

namespace qh {

#if defined(QH_AVX2_UNPACKER)
namespace {

#define QH_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt")))

// kGather[m]: the lanes of m's set bits, lowest first: the shuffle that
// packs those lanes of eight together.
constexpr auto kGather = [] {
  std::array<std::array<uint8_t, 8>, 256> t{};
  for (unsigned m = 0; m < 256; ++m) {
    unsigned k = 0;
    for (unsigned lane = 0; lane < 8; ++lane)
      if ((m >> lane) & 1) t[m][k++] = static_cast<uint8_t>(lane);
  }
  return t;
}();

// The record, copied without reading a byte past its end, and 32 zero
// bytes behind it, so that the vectors can be loaded anywhere in it.
QH_AVX2 inline void CopyRecord(const uint8_t* record, size_t L, uint8_t* to) {
  if (L >= 32) {
    for (size_t k = 0; k + 32 <= L; k += 32)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + k),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(record + k)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + L - 32),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(record + L - 32)));
  } else if (L >= 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(record)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + L - 16),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(record + L - 16)));
  } else if (L >= 8) {
    std::memcpy(to, record, 8);
    std::memcpy(to + L - 8, record + L - 8, 8);
  } else if (L >= 4) {
    std::memcpy(to, record, 4);
    std::memcpy(to + L - 4, record + L - 4, 4);
  } else {
    to[0] = record[0];
    to[L / 2] = record[L / 2];
    to[L - 1] = record[L - 1];
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + L), _mm256_setzero_si256());
}

// What 32 nibble positions give (from the 16 bytes at bytes), each as if a
// code began there: the characters, and bit masks of the nibbles 8..15
// (`high`), of the nibbles 0 (`zero`) and, when asked, of the characters
// that are in the table (`in_table`).
struct Lanes {
  uint32_t high = 0;
  uint32_t zero = 0;
  uint32_t in_table = 0;
};

template <bool kCheck>
QH_AVX2 inline Lanes DecodeLanes(const uint8_t* bytes, const VectorTable& table, uint8_t* chars) {
  const __m256i low4 = _mm256_set1_epi16(0x000F), high4 = _mm256_set1_epi16(0x0F00);
  // Word j holds byte j, and byte j + 1: position 2j is the low half of
  // byte j, position 2j + 1 its high half.
  const __m256i w = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
  const __m256i w1 =
      _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 1)));
  // The nibble at each position, at the next one and at the one after.
  const __m256i n0 = _mm256_or_si256(_mm256_and_si256(w, low4),
                                     _mm256_and_si256(_mm256_slli_epi16(w, 4), high4));
  const __m256i n2 = _mm256_or_si256(_mm256_and_si256(w1, low4),
                                     _mm256_and_si256(_mm256_slli_epi16(w1, 4), high4));
  const __m256i n1 = _mm256_or_si256(_mm256_srli_epi16(n0, 8), _mm256_slli_epi16(n2, 8));
  // Nibbles are below 16: shifted by 4 within their 16-bit lane they stay
  // in their byte, whose top bit is then the nibble's bit 3.
  const __m256i n0x16 = _mm256_slli_epi16(n0, 4);
  const __m256i table_code = _mm256_shuffle_epi8(
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(table.codes))),
      n0);
  const __m256i literal = _mm256_or_si256(_mm256_and_si256(n0x16, _mm256_set1_epi8(0x70)), n1);
  const __m256i high_literal = _mm256_or_si256(
      _mm256_or_si256(_mm256_slli_epi16(n1, 4), n2), _mm256_set1_epi8(static_cast<char>(0x80)));
  const __m256i zero = _mm256_cmpeq_epi8(n0, _mm256_setzero_si256());
  const __m256i c = _mm256_blendv_epi8(_mm256_blendv_epi8(table_code, literal, n0x16),
                                       high_literal, zero);
  _mm256_store_si256(reinterpret_cast<__m256i*>(chars), c);
  Lanes lanes;
  lanes.high = static_cast<uint32_t>(_mm256_movemask_epi8(n0x16));
  lanes.zero = static_cast<uint32_t>(_mm256_movemask_epi8(zero));
  if constexpr (kCheck) {
    const __m256i lows = _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(table.low)));
    const __m256i highs = _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(table.high)));
    const __m256i in = _mm256_and_si256(
        _mm256_shuffle_epi8(lows, _mm256_and_si256(c, _mm256_set1_epi8(15))),
        _mm256_shuffle_epi8(highs, _mm256_and_si256(_mm256_srli_epi16(c, 4), _mm256_set1_epi8(15))));
    lanes.in_table = ~static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(in, _mm256_setzero_si256())));
  }
  return lanes;
}

// Packs the characters of the positions set in lanes (of the 64 from
// chars) to out, eight positions a step; returns the new end.
QH_AVX2 inline uint8_t* GatherWord(const uint8_t* chars, uint64_t lanes, uint8_t* out,
                                   const uint8_t* line) {
  if (lanes == 0) return out;
  const unsigned steps = (64 - static_cast<unsigned>(__builtin_clzll(lanes)) + 7) / 8;
  if (out + 8 * steps <= line + kMaxText) {
    for (unsigned j = 0; j < steps; ++j, lanes >>= 8) {
      const unsigned m = lanes & 0xFF;
      const __m128i from = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(chars + 8 * j));
      const __m128i order = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kGather[m].data()));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(from, order));
      out += __builtin_popcount(m);
    }
    return out;
  }
  // Near the end of the line's 255 bytes: one character at a time.
  for (; lanes != 0; lanes &= lanes - 1) *out++ = chars[__builtin_ctzll(lanes)];
  return out;
}

template <bool kCheck, size_t kWords>
QH_AVX2 size_t UnpackWords(const uint8_t* record, size_t L, const VectorTable& table, uint8_t* line,
                           LineCodes* codes) {
  alignas(32) uint8_t bytes[kVectorMostBytes + 33];
  alignas(32) uint8_t chars[kWords * 64];
  CopyRecord(record, L, bytes);
  const size_t total = 2 * L;  // nibbles
  uint64_t high[kWords], zero[kWords], in_table[kWords];
  for (size_t k = 0; k < kWords; ++k) {
    high[k] = zero[k] = in_table[k] = 0;
    for (size_t half = 0; half < 2; ++half) {
      const size_t g = 2 * k + half;
      if (16 * g >= L) break;
      const Lanes lanes = DecodeLanes<kCheck>(bytes + 16 * g, table, chars + 32 * g);
      high[k] |= uint64_t{lanes.high} << (32 * half);
      zero[k] |= uint64_t{lanes.zero} << (32 * half);
      if constexpr (kCheck) in_table[k] |= uint64_t{lanes.in_table} << (32 * half);
    }
  }
  CodeStarts<kWords> starts;
  FindCodeStarts(high, zero, total, &starts);
  if constexpr (kCheck) {
    // Plain unless a code is cut off, a literal codes a table character,
    // or the walker takes over.
    uint64_t needless = 0;
    for (size_t k = 0; k < kWords; ++k) needless |= starts.coded[k] & in_table[k];
    codes->plain = !starts.cut && needless == 0;
  }

  uint8_t* out = line;
  for (size_t k = 0; k < kWords; ++k) {
    uint64_t lanes = starts.makes[k];
    for (uint64_t runs = starts.runs[k]; runs != 0; runs &= runs - 1) {
      const size_t lane = static_cast<size_t>(__builtin_ctzll(runs)), at = 64 * k + lane;
      const uint64_t before = lanes & ((uint64_t{1} << lane) - 1);
      out = GatherWord(chars + 64 * k, before, out, line);
      lanes &= ~before;
      const size_t copies = RunCopies(bytes, at);
      const size_t n = static_cast<size_t>(out - line);
      if constexpr (kCheck)
        codes->runs[codes->run_count++] = LineRun{static_cast<uint8_t>(n), static_cast<uint8_t>(copies)};
      const size_t count = copies < kMaxText - n ? copies : kMaxText - n;
      const uint8_t previous = n > 0 ? out[-1] : 0;
      if (n + 128 <= kMaxText) {
        const __m256i same = _mm256_set1_epi8(static_cast<char>(previous));
        for (size_t j = 0; j < count; j += 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), same);
      } else {
        std::memset(out, previous, count);
      }
      out += count;
      // Without further runs each nibble left makes a character at most.
      if (n + count + (total - at - 3) > kMaxText - 1) {
        if constexpr (kCheck) codes->plain = false;
        return WalkLineFrom(record, L, CharTables[(record[0] & 15) - 1], at + 3, n + count,
                            n + count > 0 ? line[n + count - 1] : 0, line).stored;
      }
    }
    out = GatherWord(chars + 64 * k, lanes, out, line);
  }
  return static_cast<size_t>(out - line);
}

template <bool kCheck>
QH_AVX2 size_t Unpack(const uint8_t* record, size_t L, uint8_t* line, LineCodes* codes) {
  if constexpr (kCheck) {
    codes->plain = L == 0;
    codes->run_count = 0;
    codes->most_held = 0;
  }
  if (L == 0) return 0;
  const unsigned table_number = VectorTableOf(record, L);
  if (table_number == 0) return WalkLine(record, L, line).stored;
  const VectorTable& table = kVectorTables[table_number - 1];
  if (L <= 32) return UnpackWords<kCheck, 1>(record, L, table, line, codes);
  if (L <= 64) return UnpackWords<kCheck, 2>(record, L, table, line, codes);
  return UnpackWords<kCheck, 4>(record, L, table, line, codes);
}

}  // namespace

size_t Avx2UnpackLine(const uint8_t* record, size_t L, uint8_t* line, LineCodes* codes) {
  return codes != nullptr ? Unpack<true>(record, L, line, codes)
                          : Unpack<false>(record, L, line, nullptr);
}

#else

size_t Avx2UnpackLine(const uint8_t* record, size_t L, uint8_t* line, LineCodes* codes) {
  return TableUnpackLine(record, L, line, codes);
}

#endif

}  // namespace qh
