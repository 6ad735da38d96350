#include "compiler/line_packer.h"

#include <array>
#include <cstring>

#include "shared/char_tables.h"

namespace qh {
namespace {

// Lookup tables derived from CharTables at compile time.
struct PackTables {
  // One 8-bit lane per table: lanes 0..7 in lo, 8..10 in hi. Adding the
  // lanes of every character of a line counts, per table, how many of the
  // line's characters it holds; a line has at most 254 characters, so no
  // lane overflows.
  uint64_t count_lo[256];
  uint64_t count_hi[256];
  // The code of each character under each table: its nibbles, first nibble
  // in the low bits, and their number in bits 12..15.
  uint16_t code[kTableCount][256];
};

constexpr uint16_t Code(uint16_t nibbles, uint16_t count) {
  return static_cast<uint16_t>(nibbles | (count << 12));
}

constexpr PackTables MakePackTables() {
  PackTables t{};
  for (int c = 0; c < 256; ++c) {
    // Characters no table holds: a literal (2 nibbles) or high literal (3).
    uint16_t literal =
        c < 128 ? Code(static_cast<uint16_t>((8 + (c >> 4)) | ((c & 15) << 4)), 2)
                : Code(static_cast<uint16_t>((((c - 128) >> 4) << 4) | ((c & 15) << 8)), 3);
    for (int table = 0; table < kTableCount; ++table) t.code[table][c] = literal;
  }
  for (int table = 0; table < kTableCount; ++table) {
    for (int p = 0; p < kTableWidth; ++p) {
      uint8_t c = CharTables[table][p];
      t.code[table][c] = Code(static_cast<uint16_t>(p + 1), 1);
      if (table < 8)
        t.count_lo[c] |= uint64_t{1} << (8 * table);
      else
        t.count_hi[c] |= uint64_t{1} << (8 * (table - 8));
    }
  }
  return t;
}

constexpr PackTables kPack = MakePackTables();

constexpr int kRunLimit = 127;  // a run count has 7 bits

// The table with the highest count, the lowest number among equals.
int ChooseTable(const uint8_t* line, size_t n) {
  uint64_t lo = 0, hi = 0;
  for (size_t i = 0; i < n; ++i) {
    lo += kPack.count_lo[line[i]];
    hi += kPack.count_hi[line[i]];
  }
  int best = 0;
  unsigned best_count = static_cast<unsigned>(lo & 0xFF);
  for (int table = 1; table < kTableCount; ++table) {
    unsigned count = table < 8 ? (lo >> (8 * table)) & 0xFF
                               : (hi >> (8 * (table - 8))) & 0xFF;
    if (count > best_count) {
      best = table;
      best_count = count;
    }
  }
  return best + 1;
}

size_t RawForm(const uint8_t* line, size_t n, uint8_t* out) {
  if (n == 0) return 0;
  out[0] = static_cast<uint8_t>((line[0] & 15) << 4);
  for (size_t k = 1; k < n; ++k)
    out[k] = static_cast<uint8_t>((line[k - 1] >> 4) | ((line[k] & 15) << 4));
  out[n] = static_cast<uint8_t>(line[n - 1] >> 4);
  return n + 1;
}

}  // namespace

size_t PackLine(const uint8_t* line, size_t n, uint8_t* out) {
  if (n > kMaxLine) n = kMaxLine;
  const int table = ChooseTable(line, n);
  const uint16_t* code = kPack.code[table - 1];

  // Nibbles gather in a machine word, first nibble lowest, and leave it four
  // bytes at a time. The packed form is abandoned as soon as it is longer
  // than the line (more than 2n nibbles): at most 2n + 3 nibbles are built,
  // so the scratch area never overflows.
  uint8_t packed[kMaxRecord + 8];
  uint8_t* to = packed;
  uint64_t acc = static_cast<uint64_t>(table);
  unsigned bits = 4;
  size_t nibbles = 1;
  const size_t most = 2 * n;
  uint8_t previous = 0;

  for (size_t i = 0; i < n && nibbles <= most;) {
    const uint8_t ch = line[i];
    uint16_t c;
    if (ch == previous && i + 1 < n && line[i + 1] == ch) {
      size_t run = 2;
      while (run < kRunLimit && i + run < n && line[i + run] == ch) ++run;
      i += run;
      c = Code(static_cast<uint16_t>(((8 + (run >> 4)) << 4) | ((run & 15) << 8)), 3);
    } else {
      c = code[ch];
      previous = ch;
      ++i;
    }
    const unsigned count = c >> 12;
    acc |= static_cast<uint64_t>(c & 0xFFF) << bits;
    bits += 4 * count;
    nibbles += count;
    if (bits >= 32) {
      for (int b = 0; b < 4; ++b) *to++ = static_cast<uint8_t>(acc >> (8 * b));
      acc >>= 32;
      bits -= 32;
    }
  }
  if (nibbles > most) return RawForm(line, n, out);

  while (bits > 0) {  // the last, possibly half-filled, bytes
    *to++ = static_cast<uint8_t>(acc);
    acc >>= 8;
    bits = bits > 8 ? bits - 8 : 0;
  }
  const size_t length = (nibbles + 1) / 2;
  std::memcpy(out, packed, length);
  return length;
}

void PackLine(const ShortString& line, ShortString& packed) {
  packed.length = static_cast<uint8_t>(PackLine(line.chars, line.length, packed.chars));
}

}  // namespace qh
