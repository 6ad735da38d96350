// The vector decoder of the line code with AVX-512: the AVX2 decoder's
// steps (avx2_unpacker.cc), 64 positions to a vector. Loads and stores
// are masked to the record's bytes and to the line's characters, so that
// nothing is copied on the way in, and a whole word of positions is packed
// into the line with one compress.
#include "decompiler/unpacker_paths.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define QH_AVX512_UNPACKER 1
#include <immintrin.h>
#endif

#include "decompiler/code_starts.h"
#include "decompiler/line_walker.h"
#include "shared/vector_tables.h"

namespace qh {

#if defined(QH_AVX512_UNPACKER)
namespace {

#define QH_AVX512                                                                      \
  __attribute__((target("avx2,bmi,bmi2,popcnt,avx512f,avx512bw,avx512vl,avx512vbmi," \
                        "avx512vbmi2")))

QH_AVX512 inline __m512i Load(const uint8_t* sixty_four) { return _mm512_load_si512(sixty_four); }

// Each byte's set of tables from a table of 256 (shared/vector_tables.h).
QH_AVX512 inline __m512i SetsOf(__m512i c, const TableSets& sets) {
  const __m512i below = _mm512_permutex2var_epi8(Load(sets.bits), c, Load(sets.bits + 64));
  const __m512i above = _mm512_permutex2var_epi8(Load(sets.bits + 128), c, Load(sets.bits + 192));
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(c), below, above);
}

// The characters of the lanes set in `lanes` that each table holds, added
// to counts.
QH_AVX512 inline void CountHeld(__m512i c, uint64_t lanes, unsigned* counts) {
  const __m512i low = SetsOf(c, kTablesHolding), high = SetsOf(c, kMoreTablesHolding);
  for (int table = 0; table < kTableCount; ++table) {
    const __m512i bit = _mm512_set1_epi8(static_cast<char>(1 << (table % 8)));
    const __mmask64 held = _mm512_mask_test_epi8_mask(lanes, table < 8 ? low : high, bit);
    counts[table] += static_cast<unsigned>(__builtin_popcountll(_cvtmask64_u64(held)));
  }
}

// The table with the highest count, the lowest number among equals.
inline int MostHeld(const unsigned* counts) {
  unsigned best = 0;
  for (unsigned table = 0; table < kTableCount; ++table) {
    const unsigned key = counts[table] << 4 | (15 - table);
    best = key > best ? key : best;
  }
  return static_cast<int>(15 - (best & 15)) + 1;
}

// The nibbles of the 32 bytes at from (of which `left` are the record's,
// the rest read as 0), one to a byte in the order of their positions.
QH_AVX512 inline __m512i Nibbles(const uint8_t* from, size_t left) {
  const __m512i w = _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(_bzhi_u32(~0u, static_cast<unsigned>(left)), from));
  // (w | w << 4) & 0x0F0F: the low half of byte j to byte 2j, its high
  // half to byte 2j + 1.
  return _mm512_ternarylogic_epi32(w, _mm512_slli_epi16(w, 4), _mm512_set1_epi16(0x0F0F), 0xA8);
}

// A masked store costs much more than a plain one: the stores below are
// masked only near the end of the line's 255 bytes, where a plain one
// would reach past them.

// Fills count bytes (at most 127) at out, in a line, with c.
QH_AVX512 inline void Fill(uint8_t* out, uint8_t c, size_t count, const uint8_t* line) {
  const __m512i same = _mm512_set1_epi8(static_cast<char>(c));
  if (out + 128 <= line + kMaxText) {
    _mm512_storeu_si512(out, same);
    _mm512_storeu_si512(out + 64, same);
    return;
  }
  _mm512_mask_storeu_epi8(out, _bzhi_u64(~uint64_t{0}, static_cast<unsigned>(count)), same);
  if (count > 64)
    _mm512_mask_storeu_epi8(out + 64, _bzhi_u64(~uint64_t{0}, static_cast<unsigned>(count - 64)), same);
}

// Packs the characters of the positions set in lanes (of the 64 at
// chars) to out, in a line; returns the new end.
QH_AVX512 inline uint8_t* Put(const uint8_t* chars, uint64_t lanes, uint8_t* out, const uint8_t* line) {
  const __m512i packed = _mm512_maskz_compress_epi8(lanes, _mm512_load_si512(chars));
  const unsigned count = static_cast<unsigned>(__builtin_popcountll(lanes));
  if (out + 64 <= line + kMaxText)
    _mm512_storeu_si512(out, packed);
  else
    _mm512_mask_storeu_epi8(out, _bzhi_u64(~uint64_t{0}, count), packed);
  return out + count;
}

template <bool kCheck, size_t kWords>
QH_AVX512 size_t UnpackWords(const uint8_t* record, size_t L, const WideTable& table, uint8_t* line,
                             LineCodes* codes) {
  const size_t total = 2 * L;  // nibbles
  alignas(64) uint8_t chars[kWords * 64];
  uint64_t high[kWords], zero[kWords], in_table[kWords];
  for (size_t k = 0; k < kWords; ++k) {
    high[k] = zero[k] = in_table[k] = 0;
    const size_t at = 32 * k;
    if (at >= L) continue;
    // Each position as if a code began there: the nibble, the next one and
    // the one after.
    const __m512i n0 = Nibbles(record + at, L - at);
    const __m512i n2 = Nibbles(record + at + 1, L - at - 1);
    const __m512i n1 = _mm512_or_si512(_mm512_srli_epi16(n0, 8), _mm512_slli_epi16(n2, 8));
    const __m512i table_code = _mm512_shuffle_epi8(Load(table.codes), n0);
    // (n0 << 4 & 0x70) | n1, and (n1 << 4) | n2 | 0x80; nibbles shifted
    // by 4 in their 16-bit lanes stay in their bytes.
    const __m512i literal = _mm512_ternarylogic_epi32(_mm512_slli_epi16(n0, 4), _mm512_set1_epi8(0x70), n1, 0xEA);
    const __m512i high_literal = _mm512_ternarylogic_epi32(
        _mm512_slli_epi16(n1, 4), n2, _mm512_set1_epi8(static_cast<char>(0x80)), 0xFE);
    const __mmask64 h = _mm512_test_epi8_mask(n0, _mm512_set1_epi8(8));
    const __mmask64 z = _mm512_testn_epi8_mask(n0, n0);
    const __m512i c = _mm512_mask_blend_epi8(z, _mm512_mask_blend_epi8(h, table_code, literal), high_literal);
    _mm512_store_si512(chars + 64 * k, c);
    high[k] = _cvtmask64_u64(h);
    zero[k] = _cvtmask64_u64(z);
    if constexpr (kCheck) {
      const __m512i low4 = _mm512_set1_epi8(15);
      in_table[k] = _cvtmask64_u64(_mm512_test_epi8_mask(
          _mm512_shuffle_epi8(Load(table.low), _mm512_and_si512(c, low4)),
          _mm512_shuffle_epi8(Load(table.high), _mm512_and_si512(_mm512_srli_epi16(c, 4), low4))));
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
  // The character a run repeats, taken from where it was decoded: a load
  // from the line would wait for the masked store that put it there.
  uint8_t previous = 0;
  // For a record that may be the packer's: the line's characters that each
  // table holds, for the packer's choice of table.
  unsigned held[kTableCount] = {};
  for (size_t k = 0; k < kWords; ++k) {
    uint64_t lanes = starts.makes[k];
    if constexpr (kCheck) {
      if (codes->plain) CountHeld(_mm512_load_si512(chars + 64 * k), lanes, held);
    }
    for (uint64_t runs = starts.runs[k]; runs != 0; runs &= runs - 1) {
      const size_t lane = static_cast<size_t>(__builtin_ctzll(runs)), at = 64 * k + lane;
      const uint64_t before = lanes & ((uint64_t{1} << lane) - 1);
      out = Put(chars + 64 * k, before, out, line);
      if (before != 0) previous = chars[64 * k + 63 - static_cast<size_t>(__builtin_clzll(before))];
      lanes &= ~before;
      const size_t copies = RunCopies(record, at);
      const size_t n = static_cast<size_t>(out - line);
      if constexpr (kCheck)
        codes->runs[codes->run_count++] = LineRun{static_cast<uint8_t>(n), static_cast<uint8_t>(copies)};
      const size_t count = copies < kMaxText - n ? copies : kMaxText - n;
      Fill(out, previous, count, line);
      out += count;
      if constexpr (kCheck) {
        for (int table = 0; table < kTableCount; ++table) {
          const uint8_t sets = table < 8 ? kTablesHolding.bits[previous] : kMoreTablesHolding.bits[previous];
          held[table] += (sets >> (table % 8) & 1) * static_cast<unsigned>(count);
        }
      }
      // Without further runs each nibble left makes a character at most.
      if (n + count + (total - at - 3) > kMaxText - 1) {
        if constexpr (kCheck) codes->plain = false;
        return WalkLineFrom(record, L, CharTables[(record[0] & 15) - 1], at + 3, n + count,
                            previous, line).stored;
      }
    }
    out = Put(chars + 64 * k, lanes, out, line);
    if (lanes != 0) previous = chars[64 * k + 63 - static_cast<size_t>(__builtin_clzll(lanes))];
  }
  if constexpr (kCheck) {
    if (codes->plain) codes->most_held = MostHeld(held);
  }
  return static_cast<size_t>(out - line);
}

template <bool kCheck>
QH_AVX512 size_t Unpack(const uint8_t* record, size_t L, uint8_t* line, LineCodes* codes) {
  if constexpr (kCheck) {
    codes->plain = L == 0;
    codes->run_count = 0;
    codes->most_held = 0;
  }
  if (L == 0) return 0;
  const unsigned table_number = record[0] & 15;
  if (table_number == 0 || table_number > kTableCount || L > kVectorMostBytes)
    return WalkLine(record, L, line).stored;
  const WideTable& table = kWideTables[table_number - 1];
  if (L <= 32) return UnpackWords<kCheck, 1>(record, L, table, line, codes);
  if (L <= 64) return UnpackWords<kCheck, 2>(record, L, table, line, codes);
  return UnpackWords<kCheck, 4>(record, L, table, line, codes);
}

}  // namespace

size_t Avx512UnpackLine(const uint8_t* record, size_t L, uint8_t* line, LineCodes* codes) {
  return codes != nullptr ? Unpack<true>(record, L, line, codes)
                          : Unpack<false>(record, L, line, nullptr);
}

#else

size_t Avx512UnpackLine(const uint8_t* record, size_t L, uint8_t* line, LineCodes* codes) {
  return TableUnpackLine(record, L, line, codes);
}

#endif

}  // namespace qh
