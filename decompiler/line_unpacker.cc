#include "decompiler/line_unpacker.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "decompiler/line_walker.h"
#include "shared/char_tables.h"

namespace qh {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the unpacker reads the nibble stream as little-endian words");

// What three nibbles of the stream give when a code begins at the first
// (index: first nibble in the low bits), per table: the codes that lie
// wholly in them, up to a run code. Bits 0..23: the characters, first
// lowest, so that the entry can be stored as it is; bits 24..27: the bits
// they take (4 to 12); bits 30..31: the characters they make (1 to 3; 0
// when the first code is a run code, which the slow path decodes). The top
// byte is thus a shift count and, shifted by 6, a character count.
using Steps = std::array<uint32_t, 4096>;

constexpr uint32_t MakeStep(int table, unsigned window, unsigned nibbles = 3) {
  const unsigned nibble[3] = {window & 15, (window >> 4) & 15, window >> 8};
  unsigned k = 0, made = 0, chars = 0;
  while (k < nibbles) {
    const unsigned m = nibble[k];
    unsigned c, width;
    if (m >= 1 && m <= 7) {
      c = CharTables[table][m - 1];
      width = 1;
    } else if (m >= 8) {
      if (k + 2 > nibbles) break;
      c = ((m - 8) << 4) | nibble[k + 1];
      width = 2;
    } else {
      if (k + 3 > nibbles || nibble[k + 1] >= 8) break;  // cut off, or a run code
      c = 128 + (nibble[k + 1] << 4) + nibble[k + 2];
      width = 3;
    }
    chars |= c << (8 * made);
    ++made;
    k += width;
  }
  return chars | ((4 * k) << 24) | (made << 30);
}

constexpr Steps MakeSteps(int table) {
  Steps t{};
  for (unsigned window = 0; window < 4096; ++window) t[window] = MakeStep(table, window);
  return t;
}

// One constant per table: a compiler's limit on the work of one constant
// expression then holds for each table on its own.
template <int table>
inline constexpr Steps kStepsOf = MakeSteps(table);

template <size_t... table>
constexpr std::array<const Steps*, kTableCount> StepPointers(std::index_sequence<table...>) {
  return {&kStepsOf<table>...};
}

constexpr std::array<const Steps*, kTableCount> kSteps =
    StepPointers(std::make_index_sequence<kTableCount>());

// The same for the last one or two nibbles of a record (index: left - 1,
// then a byte whose nibbles beyond the record's end do not matter): a code
// cut off by the end gives nothing.
using TailTable = std::array<std::array<std::array<uint32_t, 256>, 2>, kTableCount>;

constexpr TailTable MakeTailTable() {
  TailTable t{};
  for (int table = 0; table < kTableCount; ++table)
    for (unsigned left = 1; left <= 2; ++left)
      for (unsigned b = 0; b < 256; ++b) t[table][left - 1][b] = MakeStep(table, b, left);
  return t;
}

constexpr TailTable kTails = MakeTailTable();

}  // namespace

size_t UnpackLine(const uint8_t* record, size_t L, uint8_t* line) {
  if (L == 0) return 0;
  const unsigned table = record[0] & 15;
  // Without runs a record makes at most one character per nibble, so one
  // of at most 127 bytes never makes more than 253: the fast loop below
  // keeps n + (nibbles left) <= 254, and with three nibbles left may store
  // four bytes at a time. Longer records are rare and go to the walker,
  // which also takes the raw form and the table numbers 12..15.
  if (table == 0 || table > kTableCount || L > 127) return WalkLine(record, L, line).stored;
  const uint8_t* chars = CharTables[table - 1];

  // A copy with zero bytes behind it, so that a 64-bit word can be read
  // at any byte of the record.
  uint8_t bytes[127 + 8];
  std::memcpy(bytes, record, L);
  std::memset(bytes + L, 0, 8);
  const uint32_t* steps = kSteps[table - 1]->data();
  const size_t total = 8 * L;  // in bits
  size_t at = 4;               // the next bit; the table number is read
  size_t n = 0;
  for (;;) {
    uint64_t word;
    std::memcpy(&word, bytes + (at >> 3), 8);
    word >>= at & 7;  // now at least 56 bits of the record from `at` on
    uint32_t step;
    // A step takes at most 12 bits and needs 12 left; four steps without a
    // test for the end between them need 48.
    if (total - at >= 48) {
      for (int k = 0; k < 4; ++k) {
        step = steps[word & 0xFFF];
        if (step < (1u << 30)) goto run;
        std::memcpy(line + n, &step, 4);  // the fourth byte is overwritten later
        const uint32_t meta = step >> 24;
        n += meta >> 6;
        word >>= meta & 63;
        at += meta & 15;
      }
      continue;
    }
    while (total - at >= 12) {
      step = steps[word & 0xFFF];
      if (step < (1u << 30)) goto run;
      std::memcpy(line + n, &step, 4);
      const uint32_t meta = step >> 24;
      n += meta >> 6;
      word >>= meta & 63;
      at += meta & 15;
    }
    if (total - at > 0) {  // one or two nibbles: at most two characters
      step = kTails[table - 1][(total - at) / 4 - 1][word & 0xFF];
      std::memcpy(line + n, &step, 2);
      n += step >> 30;
    }
    return n;

  run: {
    const size_t count = std::min<size_t>((word & 0x70) | ((word >> 8) & 15), kMaxText - n);
    std::memset(line + n, n > 0 ? line[n - 1] : 0, count);
    n += count;
    at += 12;
    if (n + (total - at) / 4 > kMaxText - 1)
      return WalkLineFrom(record, L, chars, at / 4, n, n > 0 ? line[n - 1] : 0, line).stored;
  }
  }
}

void UnpackLine(const ShortString& packed, ShortString& line) {
  line.length = static_cast<uint8_t>(UnpackLine(packed.chars, packed.length, line.chars));
}

}  // namespace qh
