// The packer with AVX-512. A line of at most 254 characters is at most four
// vectors, so every step looks at the whole line at once and no step
// branches on a character:
//  - which tables hold each character is a byte look-up, and the counts per
//    table are the bits turned into bytes (GFNI) and counted (BITALG);
//  - each character's code is its first nibble and its number of nibbles
//    (a look-up under the chosen table) and the nibbles of its literal
//    (bits moved in place by GFNI);
//  - runs are the stretches of three or more equal characters, found as
//    masks of the whole line; each changes the codes of its stretch;
//  - then 16 characters at a time spread into 4 nibble slots each, the
//    slots the code uses are compressed together, and pairs of nibbles
//    become the record's bytes.
#include "compiler/packer_paths.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(QH_PACK_PORTABLE)
#define QH_VECTOR_PACKER 1
#include <immintrin.h>
// GCC 12 takes the undefined vector that some intrinsics start from (an
// extract, a shuffle of lanes, a narrowing) for an uninitialised variable.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <array>
#include <bit>
#include <cstring>

#include "shared/char_tables.h"
#include "shared/vector_tables.h"
#include "shared/vector_units.h"

namespace qh {

#if defined(QH_VECTOR_PACKER)
namespace {

#define QH_AVX512_PACK                                                                   \
  __attribute__((target("avx2,bmi,bmi2,popcnt,avx512f,avx512bw,avx512vl,avx512vbmi,"   \
                        "avx512vbmi2,gfni,avx512bitalg")))

constexpr size_t kRunLimit = 127;  // a run count has 7 bits
constexpr uint8_t kRunHead = 3 << 4;  // a run's code: first nibble 0, 3 nibbles

// Under each table, each character's code as far as a look-up gives it:
// the first nibble in the low half, the number of nibbles in the high half.
struct alignas(64) CodeHeads {
  uint8_t bytes[256];
};

constexpr auto kCodeHeads = [] {
  std::array<CodeHeads, kTableCount> heads{};
  for (int table = 0; table < kTableCount; ++table) {
    for (int c = 0; c < 256; ++c)
      heads[table].bytes[c] = static_cast<uint8_t>(c < 128 ? (8 + (c >> 4)) | 2 << 4 : 3 << 4);
    for (int p = 0; p < kTableWidth; ++p)
      heads[table].bytes[CharTables[table][p]] = static_cast<uint8_t>((p + 1) | 1 << 4);
  }
  return heads;
}();

// Bit matrices for GF2P8AFFINEQB, which sets bit i of a byte to the parity
// of the byte AND byte 7 - i of the matrix.
// A high literal's second and third nibbles, (c >> 4) - 8 and c & 15, in
// the low and the high half of a byte.
constexpr uint64_t kHighLiteralNibbles = 0x1020400001020408ull;
// Byte i of each 8: bit i alone. As the byte operand it makes byte i of the
// result hold bit i of each of the 8 bytes of the matrix operand.
constexpr uint64_t kEachBit = 0x8040201008040201ull;

// The byte at each position of c in a table of 256 (64-byte aligned);
// high marks the bytes of 128 and more.
QH_AVX512_PACK inline __m512i LookUp(const uint8_t* table, __m512i c, __mmask64 high) {
  const __m512i low = _mm512_permutex2var_epi8(_mm512_load_si512(table), c, _mm512_load_si512(table + 64));
  const __m512i up =
      _mm512_permutex2var_epi8(_mm512_load_si512(table + 128), c, _mm512_load_si512(table + 192));
  return _mm512_mask_blend_epi8(high, low, up);
}

// Byte i of the low 8 and of the high 8 bytes: the number of bytes of v
// whose bit i is set.
QH_AVX512_PACK inline __m128i BitCounts(__m512i v) {
  const __m512i per_lane = _mm512_popcnt_epi8(_mm512_gf2p8affine_epi64_epi8(_mm512_set1_epi64(static_cast<long long>(kEachBit)), v, 0));
  const __m512i halves = _mm512_add_epi8(per_lane, _mm512_shuffle_i64x2(per_lane, per_lane, 0x4E));
  return _mm512_castsi512_si128(_mm512_add_epi8(halves, _mm512_shuffle_i64x2(halves, halves, 0xB1)));
}

// The first position from `from` on whose bit in the words of bits is
// clear; 64 * words when there is none.
size_t NextClearBit(const uint64_t* bits, size_t words, size_t from) {
  for (size_t k = from / 64; k < words; ++k) {
    uint64_t clear = ~bits[k];
    if (k == from / 64) clear &= ~uint64_t{0} << (from % 64);
    if (clear != 0) return 64 * k + static_cast<size_t>(std::countr_zero(clear));
  }
  return 64 * words;
}

// The permutation that takes chunk r (characters 16r..16r + 15) of the
// heads (first operand) and the literal nibbles (second) into 4 slots a
// character: head, literal, literal, head.
constexpr auto kSlotIndex = [] {
  std::array<std::array<uint8_t, 64>, 4> index{};
  for (int r = 0; r < 4; ++r) {
    for (int i = 0; i < 16; ++i) {
      const auto at = static_cast<uint8_t>(16 * r + i);
      index[r][4 * i] = at;
      index[r][4 * i + 1] = static_cast<uint8_t>(64 + at);
      index[r][4 * i + 2] = static_cast<uint8_t>(64 + at);
      index[r][4 * i + 3] = at;
    }
  }
  return index;
}();

// The nibbles, one a byte (0 after them), of the codes of characters
// 16 chunk..16 chunk + 15 of a vector of heads and literal nibbles; *got
// receives their number.
QH_AVX512_PACK inline __m512i ChunkCodes(__m512i heads, __m512i literals, size_t chunk, size_t* got) {
  const __m512i spread =
      _mm512_permutex2var_epi8(heads, _mm512_loadu_si512(kSlotIndex[chunk].data()), literals);
  // The second word of each slot group down by 4: head, literal's low
  // nibble, literal's high nibble, the head's count.
  const __m512i slots =
      _mm512_and_si512(_mm512_srlv_epi16(spread, _mm512_set1_epi32(4 << 16)), _mm512_set1_epi8(15));
  // Each slot looks at its character's count, in the character's last slot.
  const __m512i count =
      _mm512_shuffle_epi8(slots, _mm512_set4_epi32(0x0F0F0F0F, 0x0B0B0B0B, 0x07070707, 0x03030303));
  const __mmask64 used = _mm512_cmplt_epu8_mask(_mm512_set1_epi32(0x03020100), count);
  *got = static_cast<size_t>(std::popcount(_cvtmask64_u64(used)));
  return _mm512_maskz_compress_epi8(used, slots);
}

QH_AVX512_PACK size_t PackAvx512(const uint8_t* line, size_t n, uint8_t* out) {
  const size_t vectors = (n + 63) / 64;
  __m512i chars[4];
  __mmask64 valid[4], high[4];
  for (size_t k = 0; k < vectors; ++k) {
    valid[k] = _bzhi_u64(~uint64_t{0}, static_cast<unsigned>(n - 64 * k));
    chars[k] = _mm512_maskz_loadu_epi8(valid[k], line + 64 * k);  // 0 past the line
    high[k] = _mm512_movepi8_mask(chars[k]);
  }

  // The table: bytes 0..10 of `counts` count the characters of tables
  // 1..11 (NUL, past the line, is in none).
  __m128i held = _mm_setzero_si128(), more_held = _mm_setzero_si128();
  for (size_t k = 0; k < vectors; ++k) {
    held = _mm_add_epi8(held, BitCounts(LookUp(kTablesHolding.bits, chars[k], high[k])));
    more_held = _mm_add_epi8(more_held, BitCounts(LookUp(kMoreTablesHolding.bits, chars[k], high[k])));
  }
  const __m128i counts =
      _mm_add_epi8(_mm_unpacklo_epi64(held, more_held), _mm_unpackhi_epi64(held, more_held));
  __m128i most = _mm_max_epu8(counts, _mm_srli_si128(counts, 8));
  most = _mm_max_epu8(most, _mm_srli_si128(most, 4));
  most = _mm_max_epu8(most, _mm_srli_si128(most, 2));
  most = _mm_max_epu8(most, _mm_srli_si128(most, 1));
  most = _mm_shuffle_epi8(most, _mm_setzero_si128());
  const unsigned winners = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(counts, most)));
  const int table = std::countr_zero(winners) + 1;

  // Each character's code. Runs: `same` marks a character equal to the
  // one before it (NUL before the first). A stretch of equal characters
  // longer than two is one stretch of `same` longer than one, and its
  // first marked character begins a run that takes the rest of the
  // stretch. (A run of more than 127 would need a second run after it:
  // such lines go to the plain coder.) The codes change as whole vectors,
  // so that reading them back never waits for bytes stored one by one.
  __m512i heads[4], literals[4];
  uint64_t same[5] = {};
  const __m512i before = _mm512_add_epi8(_mm512_set1_epi8(63), _mm512_set_epi64(
      0x3F3E3D3C3B3A3938, 0x3736353433323130, 0x2F2E2D2C2B2A2928, 0x2726252423222120,
      0x1F1E1D1C1B1A1918, 0x1716151413121110, 0x0F0E0D0C0B0A0908, 0x0706050403020100));
  __m512i previous = _mm512_setzero_si512();
  const __m512i literal_nibbles = _mm512_set1_epi64(static_cast<long long>(kHighLiteralNibbles));
  for (size_t k = 0; k < vectors; ++k) {
    heads[k] = _mm512_maskz_mov_epi8(valid[k], LookUp(kCodeHeads[table - 1].bytes, chars[k], high[k]));
    literals[k] = _mm512_mask_mov_epi8(chars[k], high[k], _mm512_gf2p8affine_epi64_epi8(chars[k], literal_nibbles, 0));
    same[k] = _cvtmask64_u64(_mm512_mask_cmpeq_epi8_mask(valid[k], chars[k], _mm512_permutex2var_epi8(previous, before, chars[k])));
    previous = chars[k];
  }
  uint64_t carry_same = 0, carry_run = 0;  // the bit before each word
  for (size_t k = 0; k < vectors; ++k) {
    const uint64_t run = same[k] & (same[k] >> 1 | same[k + 1] << 63 | same[k] << 1 | carry_same);
    const uint64_t starts = run & ~(run << 1 | carry_run);
    carry_same = same[k] >> 63;
    carry_run = run >> 63;
    if (run == 0) continue;
    heads[k] = _mm512_mask_mov_epi8(_mm512_maskz_mov_epi8(_cvtu64_mask64(~run), heads[k]), _cvtu64_mask64(starts),
                                    _mm512_set1_epi8(kRunHead));
    for (uint64_t left = starts; left != 0; left &= left - 1) {
      const size_t at = 64 * k + static_cast<size_t>(std::countr_zero(left));
      const size_t count = NextClearBit(same, vectors, at + 1) - at;
      if (count > kRunLimit) return PlainPackedForm(line, n, out);
      literals[k] = _mm512_mask_set1_epi8(literals[k], _cvtu64_mask64(left & -left),
                                         static_cast<char>((8 + (count >> 4)) | (count & 15) << 4));
    }
  }

  // The codes 16 characters at a time: 4 slots a character, of which the
  // slots its code takes are compressed together.
  const __m512i weights = _mm512_set1_epi16(0x1001);  // two nibbles a byte, the first low
  if (vectors == 1) {
    // Up to 64 characters: the record is at most 64 bytes when it is not
    // raw, so the nibbles fit two vectors, and each chunk's go in place
    // there (a shift of the vector) rather than through memory, where
    // reading them back would wait for the stores of every chunk.
    __m512i codes[4];
    size_t got[4];
    size_t nibbles = 1;  // the table number's
    const size_t chunks = (n + 15) / 16;
    for (size_t chunk = 0; chunk < chunks; ++chunk) {
      codes[chunk] = ChunkCodes(heads[0], literals[0], chunk, &got[chunk]);
      nibbles += got[chunk];
    }
    const size_t length = (nibbles + 1) / 2;  // an odd count ends in a 0
    if (length > n) return length;
    const __m512i iota = _mm512_sub_epi8(before, _mm512_set1_epi8(63));
    __m512i first = _mm512_maskz_mov_epi8(1, _mm512_set1_epi8(static_cast<char>(table)));
    __m512i second = _mm512_setzero_si512();  // nibbles 64..127
    size_t at = 1;
    for (size_t chunk = 0; chunk < chunks; ++chunk) {
      const __m512i shift = _mm512_sub_epi8(iota, _mm512_set1_epi8(static_cast<char>(at)));
      if (at < 64) {
        first = _mm512_or_si512(first, _mm512_maskz_permutexvar_epi8(_cvtu64_mask64(~uint64_t{0} << at), shift, codes[chunk]));
        second = _mm512_or_si512(second, _mm512_maskz_permutexvar_epi8(_cvtu64_mask64(_bzhi_u64(~uint64_t{0}, static_cast<unsigned>(at))), shift, codes[chunk]));
      } else if (got[chunk] != 0) {
        second = _mm512_or_si512(second, _mm512_maskz_permutexvar_epi8(_cvtu64_mask64(~uint64_t{0} << (at - 64)), shift, codes[chunk]));
      }
      at += got[chunk];
    }
    const __m512i record = _mm512_inserti64x4(
        _mm512_castsi256_si512(_mm512_cvtepi16_epi8(_mm512_maddubs_epi16(first, weights))),
        _mm512_cvtepi16_epi8(_mm512_maddubs_epi16(second, weights)), 1);
    _mm512_storeu_si512(out, record);  // out holds 255 bytes
    return length;
  }

  // Longer lines: the nibbles one a byte in memory, the table number first.
  alignas(64) uint8_t nibbles[832];
  nibbles[0] = static_cast<uint8_t>(table);
  size_t filled = 1;
  for (size_t chunk = 0; 16 * chunk < n; ++chunk) {
    size_t got;
    _mm512_storeu_si512(nibbles + filled, ChunkCodes(heads[chunk / 4], literals[chunk / 4], chunk % 4, &got));
    filled += got;
  }
  const size_t length = (filled + 1) / 2;
  if (length > n) return length;
  for (size_t b = 0; b < length; b += 32) {
    const __m256i bytes =
        _mm512_cvtepi16_epi8(_mm512_maddubs_epi16(_mm512_load_si512(nibbles + 2 * b), weights));
    _mm256_mask_storeu_epi8(out + b, _bzhi_u32(~0u, static_cast<unsigned>(length - b)), bytes);
  }
  return length;
}

}  // namespace

bool Avx512PackerRuns() {
  static const bool runs =
      HasAvx512() && __builtin_cpu_supports("gfni") && __builtin_cpu_supports("avx512bitalg");
  return runs;
}

size_t Avx512PackedForm(const uint8_t* line, size_t n, uint8_t* out) { return PackAvx512(line, n, out); }

#else

bool Avx512PackerRuns() { return false; }

size_t Avx512PackedForm(const uint8_t* line, size_t n, uint8_t* out) { return PlainPackedForm(line, n, out); }

#endif

}  // namespace qh
