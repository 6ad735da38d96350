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

// The nibbles of the 32 bytes at from (those of `bytes` the record's, the
// rest read as 0), one to a byte in the order of their positions.
QH_AVX512 inline __m512i Nibbles(const uint8_t* from, uint32_t bytes) {
  const __m512i w = _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(bytes, from));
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
QH_AVX512 inline uint8_t* Put(__m512i chars, uint64_t lanes, uint8_t* out, const uint8_t* line) {
  const __m512i packed = _mm512_maskz_compress_epi8(lanes, chars);
  const unsigned count = static_cast<unsigned>(__builtin_popcountll(lanes));
  if (out + 64 <= line + kMaxText)
    _mm512_storeu_si512(out, packed);
  else
    _mm512_mask_storeu_epi8(out, _bzhi_u64(~uint64_t{0}, count), packed);
  return out + count;
}

// The 64 positions of a word of a record decoded each as if a code began
// there: the character it makes, and which positions hold a nibble 8..15
// and which a 0. The bytes at from are those of `here`, the bytes at
// from + 1 those of `ahead` (the rest read as 0).
struct WordCodes {
  __m512i chars;
  uint64_t high, zero;
};

QH_AVX512 inline WordCodes DecodeWord(const uint8_t* from, uint32_t here, uint32_t ahead,
                                      const WideTable& table) {
  // The nibble, the next one and the one after.
  const __m512i n0 = Nibbles(from, here);
  const __m512i n2 = Nibbles(from + 1, ahead);
  const __m512i n1 = _mm512_or_si512(_mm512_srli_epi16(n0, 8), _mm512_slli_epi16(n2, 8));
  const __m512i table_code = _mm512_shuffle_epi8(Load(table.codes), n0);
  // (n0 << 4 & 0x70) | n1, and (n1 << 4) | n2 | 0x80; nibbles shifted
  // by 4 in their 16-bit lanes stay in their bytes.
  const __m512i literal = _mm512_ternarylogic_epi32(_mm512_slli_epi16(n0, 4), _mm512_set1_epi8(0x70), n1, 0xEA);
  const __m512i high_literal = _mm512_ternarylogic_epi32(
      _mm512_slli_epi16(n1, 4), n2, _mm512_set1_epi8(static_cast<char>(0x80)), 0xFE);
  const __mmask64 h = _mm512_test_epi8_mask(n0, _mm512_set1_epi8(8));
  const __mmask64 z = _mm512_testn_epi8_mask(n0, n0);
  return {_mm512_mask_blend_epi8(z, _mm512_mask_blend_epi8(h, table_code, literal), high_literal),
          _cvtmask64_u64(h), _cvtmask64_u64(z)};
}

// Puts the characters of one word (the lanes set in makes) and the fills
// of its run codes (the lanes set in runs; `base` is the position of lane
// 0) into the line after *out. A run repeats the line's last character,
// which a plain store put there moments before and hands on to the load.
// Returns false when the walker has to take the rest of the record, with
// the line's length in *walked.
QH_AVX512 inline bool PutWord(__m512i chars, uint64_t makes, uint64_t runs, size_t base,
                              const uint8_t* record, size_t L, uint8_t** out, uint8_t* line,
                              size_t* walked) {
  if (runs == 0) {
    *out = Put(chars, makes, *out, line);
    return true;
  }
  if ((runs & (runs - 1)) == 0) {
    // One run, the common case, without a loop: the characters before it,
    // its fill and those after it. Its lane holds the copies as a high
    // literal, 0x80 | copies.
    const unsigned lane = static_cast<unsigned>(__builtin_ctzll(runs));
    const uint64_t before = _bzhi_u64(makes, lane);
    *out = Put(chars, before, *out, line);
    const uint8_t previous = *out != line ? (*out)[-1] : 0;
    const size_t copies =
        static_cast<size_t>(_mm512_cvtsi512_si32(_mm512_maskz_compress_epi8(runs, chars)) & 0x7F);
    const size_t n = static_cast<size_t>(*out - line);
    const size_t count = copies < kMaxText - n ? copies : kMaxText - n;
    Fill(*out, previous, count, line);
    *out += count;
    const size_t at = base + lane;
    // Without further runs each nibble left makes a character at most.
    if (n + count + (2 * L - at - 3) > kMaxText - 1) {
      *walked = WalkLineFrom(record, L, CharTables[(record[0] & 15) - 1], at + 3, n + count, previous,
                             line).stored;
      return false;
    }
    *out = Put(chars, makes ^ before, *out, line);
    return true;
  }
  for (; runs != 0; runs &= runs - 1) {
    const unsigned lane = static_cast<unsigned>(__builtin_ctzll(runs));
    const size_t at = base + lane;
    const uint64_t before = _bzhi_u64(makes, lane);
    *out = Put(chars, before, *out, line);
    makes ^= before;
    const uint8_t previous = *out != line ? (*out)[-1] : 0;
    const size_t copies = RunCopies(record, at);
    const size_t n = static_cast<size_t>(*out - line);
    const size_t count = copies < kMaxText - n ? copies : kMaxText - n;
    Fill(*out, previous, count, line);
    *out += count;
    // Without further runs each nibble left makes a character at most.
    if (n + count + (2 * L - at - 3) > kMaxText - 1) {
      *walked = WalkLineFrom(record, L, CharTables[(record[0] & 15) - 1], at + 3, n + count, previous,
                             line).stored;
      return false;
    }
  }
  *out = Put(chars, makes, *out, line);
  return true;
}

// A record of at most 32 bytes (kTwo: 33..64), not looked at for the
// packer's: the words of positions stay in registers.
template <bool kTwo>
QH_AVX512 size_t UnpackShort(const uint8_t* record, size_t L, const WideTable& table, uint8_t* line) {
  const uint64_t bytes = _bzhi_u64(~uint64_t{0}, static_cast<unsigned>(L));
  const WordCodes w0 = DecodeWord(record, static_cast<uint32_t>(bytes), static_cast<uint32_t>(bytes >> 1), table);
  WordCodes w1{_mm512_setzero_si512(), 0, 0};
  if constexpr (kTwo)
    w1 = DecodeWord(record + 32, static_cast<uint32_t>(bytes >> 32), static_cast<uint32_t>(bytes >> 33), table);
  constexpr size_t kWords = kTwo ? 2 : 1;
  uint64_t high[kWords], zero[kWords];
  high[0] = w0.high;
  zero[0] = w0.zero;
  if constexpr (kTwo) {
    high[1] = w1.high;
    zero[1] = w1.zero;
  }
  CodeStarts<kWords> starts;
  FindCodeStarts(high, zero, 2 * L, &starts);

  uint8_t* out = line;
  size_t walked;
  if (!PutWord(w0.chars, starts.makes[0], starts.runs[0], 0, record, L, &out, line, &walked)) return walked;
  if constexpr (kTwo) {
    if (!PutWord(w1.chars, starts.makes[kWords - 1], starts.runs[kWords - 1], 64, record, L, &out, line,
                 &walked))
      return walked;
  }
  return static_cast<size_t>(out - line);
}

template <bool kCheck, size_t kWords>
__attribute__((noinline)) QH_AVX512 size_t UnpackWords(const uint8_t* record, size_t L, const WideTable& table, uint8_t* line,
                             LineCodes* codes) {
  const size_t total = 2 * L;  // nibbles
  alignas(64) uint8_t chars[kWords * 64];
  uint64_t high[kWords], zero[kWords], in_table[kWords];
  for (size_t k = 0; k < kWords; ++k) {
    high[k] = zero[k] = in_table[k] = 0;
    const size_t at = 32 * k;
    if (at >= L) {
      _mm512_store_si512(chars + 64 * k, _mm512_setzero_si512());
      continue;
    }
    const WordCodes w = DecodeWord(record + at, _bzhi_u32(~0u, static_cast<unsigned>(L - at)),
                                   _bzhi_u32(~0u, static_cast<unsigned>(L - at - 1)), table);
    _mm512_store_si512(chars + 64 * k, w.chars);
    high[k] = w.high;
    zero[k] = w.zero;
    if constexpr (kCheck) {
      const __m512i low4 = _mm512_set1_epi8(15);
      const __m512i c = w.chars;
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
      out = Put(_mm512_load_si512(chars + 64 * k), before, out, line);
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
    out = Put(_mm512_load_si512(chars + 64 * k), lanes, out, line);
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
  const unsigned table_number = VectorTableOf(record, L);
  if (table_number == 0) return WalkLine(record, L, line).stored;
  const WideTable& table = kWideTables[table_number - 1];
  if constexpr (!kCheck) {
    if (L <= 32) return UnpackShort<false>(record, L, table, line);
    if (L <= 64) return UnpackShort<true>(record, L, table, line);
  }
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
