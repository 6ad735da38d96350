/*
 * Packs a line into half-byte codes and unpacks it again, in a plain form that favours clarity
 * over speed. The first nibble names a character table, or is 0 for a raw copy. After it, 1 to 7
 * is a place in that table, 8 to 15 starts a two-nibble character below 128, and 0 starts a
 * three-nibble code for a higher character or a repeat.
 */
#include "reference/reference_line_code.h"

#include "shared/char_tables.h"

namespace qh {
namespace {

int Position(int table, uint8_t ch) {  // 1..7, or 0 when not in the table
  for (int p = 0; p < kTableWidth; ++p)
    if (CharTables[table - 1][p] == ch) return p + 1;
  return 0;
}

// The first nibble goes into the low half: 1, 2, 3 become 21 03 in hex. An odd count leaves the
// last high half 0.
std::vector<uint8_t> ToBytes(const std::vector<uint8_t>& nibbles) {
  std::vector<uint8_t> bytes((nibbles.size() + 1) / 2, 0);
  for (size_t k = 0; k < nibbles.size(); ++k)
    bytes[k / 2] |= static_cast<uint8_t>(nibbles[k] << (k % 2 ? 4 : 0));
  return bytes;
}

}  // namespace

std::vector<uint8_t> ReferencePack(const uint8_t* line, size_t n) {
  if (n == 0) return {};
  int counts[kTableCount + 1] = {};
  for (size_t i = 0; i < n; ++i)
    for (int t = 1; t <= kTableCount; ++t)
      if (Position(t, line[i]) != 0) ++counts[t];
  int table = 1;
  // Strictly greater, so the lowest table number wins a tie.
  for (int t = 2; t <= kTableCount; ++t)
    if (counts[t] > counts[table]) table = t;

  std::vector<uint8_t> nibbles{static_cast<uint8_t>(table)};
  uint8_t previous = 0;
  for (size_t i = 0; i < n;) {
    const uint8_t ch = line[i];
    // A repeat needs two or more further copies of the previous character. For aaaa the first a is
    // coded by itself and the rest as 0, 8, 3. As previous starts at 0, a line that opens with two
    // NULs begins with a repeat.
    if (ch == previous && i + 1 < n && line[i + 1] == ch) {
      size_t count = 0;
      while (count < 127 && i + count < n && line[i + count] == ch) ++count;
      nibbles.push_back(0);
      // A count of at most 127 keeps this nibble within 8 to 15, which tells a repeat from a high
      // character.
      nibbles.push_back(static_cast<uint8_t>(8 + count / 16));
      nibbles.push_back(static_cast<uint8_t>(count % 16));
      i += count;
      continue;
    }
    if (int p = Position(table, ch); p != 0) {
      nibbles.push_back(static_cast<uint8_t>(p));
    } else if (ch < 128) {
      nibbles.push_back(static_cast<uint8_t>(8 + ch / 16));
      nibbles.push_back(ch % 16);
    } else {
      nibbles.push_back(0);
      // C4 hex gives 0, 4, 4.
      nibbles.push_back(static_cast<uint8_t>((ch - 128) / 16));
      nibbles.push_back(ch % 16);
    }
    previous = ch;
    ++i;
  }
  if (nibbles.size() % 2) nibbles.push_back(0);
  // The raw form takes n + 1 bytes, so the packed one is kept only if it is shorter than that.
  if (nibbles.size() / 2 <= n) return ToBytes(nibbles);

  std::vector<uint8_t> raw{0};
  for (size_t i = 0; i < n; ++i) {
    raw.push_back(line[i] & 15);
    raw.push_back(line[i] >> 4);
  }
  raw.push_back(0);
  return ToBytes(raw);
}

std::vector<uint8_t> ReferenceUnpack(const uint8_t* record, size_t L) {
  std::vector<uint8_t> line;
  if (L == 0) return line;
  const size_t total = 2 * L;
  auto nibble = [&](size_t k) { return (record[k / 2] >> (k % 2 ? 4 : 0)) & 15; };
  auto append = [&](uint8_t c) {
    // Characters past 255 are dropped, so a damaged record cannot grow the line further.
    if (line.size() < 255) line.push_back(c);
  };
  const int table = nibble(0);
  if (table == 0) {
    // Stops before the last nibble, which is fill: 3 bytes hold 6 nibbles, with pairs at 1 and 3.
    for (size_t k = 1; k + 1 < total; k += 2)
      append(static_cast<uint8_t>(nibble(k) | nibble(k + 1) << 4));
    return line;
  }
  if (table > kTableCount) return line;
  uint8_t previous = 0;
  size_t k = 1;
  while (k < total) {
    const int m = nibble(k++);
    if (m >= 1 && m <= 7) {
      previous = CharTables[table - 1][m - 1];
      append(previous);
    } else if (m >= 8) {
      if (k >= total) break;
      previous = static_cast<uint8_t>((m - 8) * 16 + nibble(k++));
      append(previous);
    } else {
      if (k + 1 >= total) break;  // the fill nibble, or a code cut off
      const int h = nibble(k++);
      const int l = nibble(k++);
      if (h < 8) {
        previous = static_cast<uint8_t>(128 + h * 16 + l);
        append(previous);
      } else {
        // A count of 0 adds nothing, and previous stays as it was for a following repeat.
        for (int c = (h - 8) * 16 + l; c > 0; --c) append(previous);
      }
    }
  }
  return line;
}

}  // namespace qh
