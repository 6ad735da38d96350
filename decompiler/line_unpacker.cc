#include "decompiler/line_unpacker.h"

#include <array>
#include <bit>
#include <cstring>

#include "shared/char_tables.h"

namespace qh {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the unpacker reads the nibble stream as little-endian words");

// What one byte of the nibble stream gives when a code begins at its low
// nibble, per table: one or two characters (bits 0..15, first character
// lowest), the bits taken (bits 16..23: 4 or 8) and the characters made
// (bits 24..31). Two table codes in a row give two characters at once. 0
// marks an escape nibble, which the slow path decodes.
using StepTable = std::array<std::array<uint32_t, 256>, kTableCount>;

constexpr uint32_t Step(unsigned chars, unsigned bits, unsigned made) {
  return chars | (bits << 16) | (made << 24);
}

constexpr StepTable MakeStepTable() {
  StepTable t{};
  for (int table = 0; table < kTableCount; ++table) {
    for (unsigned b = 0; b < 256; ++b) {
      const unsigned first = b & 15, second = b >> 4;
      uint32_t step = 0;
      if (first >= 8) {
        step = Step(((first - 8) << 4) | second, 8, 1);
      } else if (first >= 1) {
        const unsigned c = CharTables[table][first - 1];
        step = second >= 1 && second <= 7
                   ? Step(c | (unsigned{CharTables[table][second - 1]} << 8), 8, 2)
                   : Step(c, 4, 1);
      }
      t[table][b] = step;
    }
  }
  return t;
}

constexpr StepTable kSteps = MakeStepTable();

// A record long enough to make more than 255 characters without runs, or
// the rest of a record after a run brought the line near its end: nibble
// by nibble, dropping characters beyond the 255th. next is the nibble to
// read, n the characters made so far.
size_t UnpackCarefully(const uint8_t* record, size_t L, const uint8_t* chars,
                       size_t next, size_t n, uint8_t previous, uint8_t* line) {
  const size_t total = 2 * L;
  auto nibble = [record](size_t k) -> unsigned {
    return (record[k >> 1] >> ((k & 1) * 4)) & 15;
  };
  while (next < total) {
    const unsigned m = nibble(next++);
    if (m >= 1 && m <= 7) {
      previous = chars[m - 1];
      if (n < kMaxText) line[n++] = previous;
    } else if (m >= 8) {
      if (next >= total) break;
      previous = static_cast<uint8_t>(((m - 8) << 4) | nibble(next++));
      if (n < kMaxText) line[n++] = previous;
    } else {
      if (next + 1 >= total) break;  // the fill nibble, or a code cut off
      const unsigned h = nibble(next++);
      const unsigned l = nibble(next++);
      if (h < 8) {
        previous = static_cast<uint8_t>(128 + (h << 4) + l);
        if (n < kMaxText) line[n++] = previous;
      } else {
        size_t count = ((h - 8) << 4) + l;
        if (count > kMaxText - n) count = kMaxText - n;
        std::memset(line + n, previous, count);
        n += count;
      }
    }
  }
  return n;
}

size_t UnpackRaw(const uint8_t* record, size_t L, uint8_t* line) {
  // Character k is the high half of byte k and the low half of byte k + 1
  // (k from 0); the last high half is the fill nibble.
  size_t n = L - 1;
  if (n > kMaxText) n = kMaxText;
  for (size_t k = 0; k < n; ++k)
    line[k] = static_cast<uint8_t>((record[k] >> 4) | ((record[k + 1] & 15) << 4));
  return n;
}

}  // namespace

size_t UnpackLine(const uint8_t* record, size_t L, uint8_t* line) {
  if (L == 0) return 0;
  const unsigned table = record[0] & 15;
  if (table == 0) return UnpackRaw(record, L, line);
  if (table > kTableCount) return 0;
  const uint8_t* chars = CharTables[table - 1];
  // Without runs a record makes at most one character per nibble, so one
  // of at most 128 bytes never reaches 255 characters: the fast loop
  // below keeps n + (nibbles left) <= 255 and so may store two characters
  // at a time. Longer records are rare and go nibble by nibble.
  if (L > 128) return UnpackCarefully(record, L, chars, 1, 0, 0, line);

  // A copy with zero bytes behind it, so that a 64-bit word can be read
  // at any byte of the record.
  uint8_t bytes[128 + 8];
  std::memcpy(bytes, record, L);
  std::memset(bytes + L, 0, 8);
  const uint32_t* steps = kSteps[table - 1].data();
  const size_t total = 8 * L;  // in bits
  size_t at = 4;               // the next bit; the table number is read
  size_t n = 0;
  for (;;) {
    uint64_t word;
    std::memcpy(&word, bytes + (at >> 3), 8);
    word >>= at & 7;  // now at least 56 bits of the record from `at` on
    uint32_t step;
    if (total - at >= 32) {
      // Four steps take at most 32 bits: no test for the end between them.
      for (int k = 0; k < 4; ++k) {
        step = steps[word & 0xFF];
        if (step == 0) goto escape;
        std::memcpy(line + n, &step, 2);
        n += step >> 24;
        word >>= (step >> 16) & 0xFF;
        at += (step >> 16) & 0xFF;
      }
      continue;
    }
    while (total - at >= 8) {
      step = steps[word & 0xFF];
      if (step == 0) goto escape;
      std::memcpy(line + n, &step, 2);
      n += step >> 24;
      word >>= (step >> 16) & 0xFF;
      at += (step >> 16) & 0xFF;
    }
    // At most one nibble is left: a table code, or the fill nibble or a
    // literal cut off, which give nothing.
    if (total - at == 4 && (word & 15) >= 1 && (word & 15) <= 7) line[n++] = chars[(word & 15) - 1];
    return n;

  escape:
    if (total - at < 12) return n;  // the fill nibble, or a code cut off
    const unsigned h = (word >> 4) & 15, l = (word >> 8) & 15;
    at += 12;
    if (h < 8) {
      line[n++] = static_cast<uint8_t>(128 + (h << 4) + l);
    } else {
      const uint8_t previous = n > 0 ? line[n - 1] : 0;
      size_t count = ((h - 8) << 4) + l;
      if (count > kMaxText - n) count = kMaxText - n;
      std::memset(line + n, previous, count);
      n += count;
      if (n + (total - at) / 4 > kMaxText)
        return UnpackCarefully(record, L, chars, at / 4, n, previous, line);
    }
  }
}

void UnpackLine(const ShortString& packed, ShortString& line) {
  line.length = static_cast<uint8_t>(UnpackLine(packed.chars, packed.length, line.chars));
}

}  // namespace qh
