#include "compiler/line_packer.h"

#include <array>
#include <bit>
#include <cstring>

#include "compiler/packer_paths.h"
#include "shared/char_tables.h"
#include "shared/vector_units.h"

// QH_PACK_PORTABLE builds the plain path on any machine, so it can be tested.
#if defined(__SSE2__) && defined(__x86_64__) && !defined(QH_PACK_PORTABLE)
#define QH_PACK_SSE2 1
#include <emmintrin.h>
#endif

namespace qh {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the packer reads and stores words as little-endian bytes");

// Which tables hold a character: one 4-bit lane per table (table 1 in the
// low nibble). Adding the lanes of up to 15 characters counts them per
// table without a carry from lane to lane.
constexpr auto kTablesOf = [] {
  std::array<uint64_t, 256> lanes{};
  for (int table = 0; table < kTableCount; ++table)
    for (int p = 0; p < kTableWidth; ++p)
      lanes[CharTables[table][p]] |= uint64_t{1} << (4 * table);
  return lanes;
}();

// Everything the coding loop looks up under one table, side by side so
// that one base register reaches all of it.
struct TableCode {
  uint64_t count[256];  // the number of nibbles of each character's code
  uint64_t at[16];      // 16 to the power k: a code times it lands at nibble k
  uint16_t code[256];   // the code's nibbles, first nibble in the low bits
};

constexpr uint16_t Nibbles(unsigned a, unsigned b, unsigned c) {
  return static_cast<uint16_t>(a | (b << 4) | (c << 8));
}

constexpr auto kCodes = [] {
  std::array<TableCode, kTableCount> codes{};
  for (int table = 0; table < kTableCount; ++table) {
    TableCode& t = codes[table];
    for (int k = 0; k < 16; ++k) t.at[k] = uint64_t{1} << (4 * k);
    // Characters not in the table: a literal (2 nibbles) or high literal (3).
    for (int c = 0; c < 256; ++c) {
      t.code[c] = c < 128 ? Nibbles(8 + (c >> 4), c & 15, 0) : Nibbles(0, (c - 128) >> 4, c & 15);
      t.count[c] = c < 128 ? 2 : 3;
    }
    for (int p = 0; p < kTableWidth; ++p) {
      t.code[CharTables[table][p]] = Nibbles(p + 1, 0, 0);
      t.count[CharTables[table][p]] = 1;
    }
  }
  return codes;
}();

constexpr size_t kRunLimit = 127;  // a run count has 7 bits

// The most characters for which even the longest packed form (3 nibbles a
// character), with the 8 bytes a word store may reach beyond it, fits in a
// record's 255 bytes: such lines are packed straight into the caller's
// record.
constexpr size_t kDirectLimit = 164;
static_assert((3 * kDirectLimit + 2) / 2 + 8 <= kMaxRecord);

}  // namespace

int PlainChooseTable(const uint8_t* line, size_t n) {
  // Lanes of 4 bits take 15 characters; then they are spread into 8-bit
  // lanes: even tables in `even`, odd ones in `odd`.
  constexpr uint64_t kLow = 0x0F0F0F0F0F0F0F0Full;
  uint64_t even = 0, odd = 0;
  auto spread = [&](uint64_t lanes) {
    even += lanes & kLow;
    odd += (lanes >> 4) & kLow;
  };
  size_t i = 0;
  for (; i + 15 <= n; i += 15) {
    uint64_t a = 0, b = 0;  // two chains of additions
    for (size_t k = 0; k < 14; k += 2) {
      a += kTablesOf[line[i + k]];
      b += kTablesOf[line[i + k + 1]];
    }
    spread(a + b + kTablesOf[line[i + 14]]);
  }
  uint64_t a = 0, b = 0;
  for (; i + 2 <= n; i += 2) {
    a += kTablesOf[line[i]];
    b += kTablesOf[line[i + 1]];
  }
  if (i < n) a += kTablesOf[line[i]];
  spread(a + b);
#if defined(QH_PACK_SSE2)
  // Byte t - 1 holds the count of table t (bytes 11..15 hold 0): the
  // highest count, then the first byte that holds it.
  const __m128i counts = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(even)),
                                           _mm_cvtsi64_si128(static_cast<long long>(odd)));
  __m128i most = _mm_max_epu8(counts, _mm_srli_si128(counts, 8));
  most = _mm_max_epu8(most, _mm_srli_si128(most, 4));
  most = _mm_max_epu8(most, _mm_srli_si128(most, 2));
  most = _mm_max_epu8(most, _mm_srli_si128(most, 1));
  most = _mm_unpacklo_epi8(most, most);
  most = _mm_shuffle_epi32(_mm_unpacklo_epi16(most, most), 0);
  const unsigned best = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(counts, most)));
  return std::countr_zero(best) + 1;
#else
  int best = 0;
  unsigned best_count = static_cast<unsigned>(even & 0xFF);
  for (int table = 1; table < kTableCount; ++table) {
    const uint64_t lanes = table % 2 ? odd : even;
    const unsigned count = static_cast<unsigned>(lanes >> (8 * (table / 2))) & 0xFF;
    if (count > best_count) {
      best = table;
      best_count = count;
    }
  }
  return best + 1;
#endif
}

namespace {

// The fastest way to choose that this processor runs, chosen once; below
// 16 characters the plain count is the fastest everywhere.
using Choice = int (*)(const uint8_t*, size_t);
Choice FastestChoice() {
#if !defined(QH_PACK_PORTABLE)
  if (HasAvx512()) return Avx512ChooseTable;
#endif
  return PlainChooseTable;
}
const Choice kChoice = FastestChoice();

}  // namespace

int ChooseTable(const uint8_t* line, size_t n) {
  return n >= 16 ? kChoice(line, n) : PlainChooseTable(line, n);
}

namespace {

uint64_t Load64(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// 0x80 in each byte of x that is zero, 0 in every other byte.
uint64_t ZeroBytes(uint64_t x) {
  constexpr uint64_t k7F = 0x7F7F7F7F7F7F7F7Full;
  return ~(((x & k7F) + k7F) | x | k7F);
}

// The first position j >= from (a code boundary) where a run begins:
// line[j] equals the character before it (NUL before the first) and the
// character after it. n when there is none.
size_t NextRun(const uint8_t* line, size_t from, size_t n) {
  if (from == 0) {
    if (n >= 2 && line[0] == 0 && line[1] == 0) return 0;
    from = 1;
  }
  size_t s = from - 1;  // words from line[s] hold the triples centred at s+1 on
#if defined(QH_PACK_SSE2)
  // Sixteen positions at a time.
  for (; s + 18 <= n; s += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + s));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + s + 1));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + s + 2));
    const unsigned triples = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, b), _mm_cmpeq_epi8(b, c))));
    if (triples != 0) return s + 1 + static_cast<size_t>(std::countr_zero(triples));
  }
  // The last positions: once more over the last 18 characters, without
  // the positions already looked at.
  if (s + 2 < n && n >= 18) {
    const size_t last = n - 18;
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + last));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + last + 1));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + last + 2));
    const unsigned triples = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, b), _mm_cmpeq_epi8(b, c))));
    const unsigned fresh = triples >> (s - last) << (s - last);
    return fresh != 0 ? last + 1 + static_cast<size_t>(std::countr_zero(fresh)) : n;
  }
#endif
  // Six positions per word.
  for (; s + 8 <= n; s += 6) {
    const uint64_t w = Load64(line + s);
    const uint64_t pairs = ZeroBytes(w ^ (w >> 8));  // byte b: line[s+b] == line[s+b+1]
    const uint64_t triples = pairs & (pairs >> 8) & 0x0000808080808080ull;
    if (triples != 0) return s + 1 + static_cast<size_t>(std::countr_zero(triples)) / 8;
  }
  for (size_t j = s + 1; j + 1 < n; ++j)
    if (line[j - 1] == line[j] && line[j + 1] == line[j]) return j;
  return n;
}

// The length of the stretch of characters equal to *p, from p on, up to
// limit characters (p + limit <= end).
size_t RunLength(const uint8_t* p, size_t limit) {
  const uint8_t ch = *p;
  size_t k = 1;
#if defined(QH_PACK_SSE2)
  const __m128i same = _mm_set1_epi8(static_cast<char>(ch));
  for (; k + 16 <= limit; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    const unsigned differ = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, same))) & 0xFFFF;
    if (differ != 0) return k + static_cast<size_t>(std::countr_zero(differ));
  }
#endif
  while (k < limit && p[k] == ch) ++k;
  return k;
}

size_t RawForm(const uint8_t* line, size_t n, uint8_t* out) {
  out[0] = static_cast<uint8_t>((line[0] & 15) << 4);
  for (size_t k = 1; k < n; ++k)
    out[k] = static_cast<uint8_t>((line[k - 1] >> 4) | ((line[k] & 15) << 4));
  out[n] = static_cast<uint8_t>(line[n - 1] >> 4);
  return n + 1;
}

// The bytes the nibbles are gathered into: a machine word of nibbles, first
// nibble lowest, each code multiplied into place (no variable shift). After
// at most four codes (48 bits) the word is stored whole, the pointer moves
// by the bytes that are complete, and a half-filled byte is read back as
// the start of the next word.
struct NibbleWriter {
  const uint16_t* code;
  const uint64_t* count;
  const uint64_t* at;
  uint8_t* to;
  uint64_t word;
  uint64_t nibbles;  // in word

  void Put(uint8_t ch) {
    word |= code[ch] * at[nibbles];
    nibbles += count[ch];
  }
  void PutRun(size_t run) {
    word |= Nibbles(0, 8 + (run >> 4), run & 15) * at[nibbles];
    nibbles += 3;
  }
  void Flush() {
    std::memcpy(to, &word, 8);
    to += nibbles >> 1;
    word = *to;  // the half-filled byte, or 0
    nibbles &= 1;
  }
};

}  // namespace

size_t PlainPackedForm(const uint8_t* line, size_t n, uint8_t* out) {
  const int table = ChooseTable(line, n);

  // The packed form is built in full (at most 3n + 1 nibbles) and then
  // compared with the line's length.
  uint8_t scratch[(3 * kMaxLine + 2) / 2 + 8];
  uint8_t* const start = n <= kDirectLimit ? out : scratch;
  const TableCode& codes = kCodes[table - 1];
  NibbleWriter w{codes.code, codes.count, codes.at, start, static_cast<uint64_t>(table), 1};
  const uint8_t* p = line;
  const uint8_t* const end = line + n;
  while (p < end) {
    const uint8_t* const run = line + NextRun(line, static_cast<size_t>(p - line), n);
    for (; run - p >= 4; p += 4) {
      w.Put(p[0]);
      w.Put(p[1]);
      w.Put(p[2]);
      w.Put(p[3]);
      w.Flush();
    }
    for (; p < run; ++p) w.Put(*p);  // at most three codes: 40 bits in all
    w.Flush();
    if (p == end) break;
    const size_t left = static_cast<size_t>(end - p);
    const size_t count = RunLength(p, left < kRunLimit ? left : kRunLimit);
    w.PutRun(count);
    w.Flush();
    p += count;
  }
  const size_t length = static_cast<size_t>(w.to - start) + w.nibbles;
  if (start != out && length <= n) std::memcpy(out, start, length);
  return length;
}

namespace {

using Packer = size_t (*)(const uint8_t*, size_t, uint8_t*);
Packer FastestPacker() {
  if (Avx512PackerRuns()) return Avx512PackedForm;
  return PlainPackedForm;
}
const Packer kPacker = FastestPacker();

}  // namespace

size_t PackLine(const uint8_t* line, size_t n, uint8_t* out) {
  if (n > kMaxLine) n = kMaxLine;
  if (n == 0) return 0;  // the raw form of the empty line
  const size_t length = kPacker(line, n, out);
  return length > n ? RawForm(line, n, out) : length;
}

size_t PackedRuns(const uint8_t* line, size_t n, LineRun* runs, size_t max) {
  size_t found = 0;
  size_t p = 0;
  while (p < n) {
    p = NextRun(line, p, n);
    if (p == n) break;
    if (found == max) return max + 1;
    const size_t left = n - p;
    const size_t count = RunLength(line + p, left < kRunLimit ? left : kRunLimit);
    runs[found++] = LineRun{static_cast<uint8_t>(p), static_cast<uint8_t>(count)};
    p += count;
  }
  return found;
}

void PackLine(const SourceLine& line, ShortString& packed) {
  packed.length = static_cast<uint8_t>(PackLine(line.chars, line.length, packed.chars));
}

}  // namespace qh
