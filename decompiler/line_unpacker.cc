#include "decompiler/line_unpacker.h"

#include <cstring>

#include "shared/char_tables.h"

namespace qh {

size_t UnpackLine(const uint8_t* record, size_t L, uint8_t* line) {
  if (L == 0) return 0;
  const unsigned table = record[0] & 15;
  if (table == 0) {
    // Raw form: character k is the high half of byte k and the low half of
    // byte k + 1 (k from 0); the last high half is the fill nibble.
    size_t n = L - 1;
    if (n > kMaxText) n = kMaxText;
    for (size_t k = 0; k < n; ++k)
      line[k] = static_cast<uint8_t>((record[k] >> 4) | ((record[k + 1] & 15) << 4));
    return n;
  }
  if (table > kTableCount) return 0;
  const uint8_t* chars = CharTables[table - 1];

  const size_t total = 2 * L;
  size_t next = 1;  // the next nibble
  auto nibble = [record](size_t k) -> unsigned {
    return (record[k >> 1] >> ((k & 1) * 4)) & 15;
  };
  size_t n = 0;
  uint8_t previous = 0;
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
      if (next >= total) break;  // the fill nibble
      if (next + 1 >= total) break;  // a code cut off by the record's end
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

void UnpackLine(const ShortString& packed, ShortString& line) {
  line.length = static_cast<uint8_t>(UnpackLine(packed.chars, packed.length, line.chars));
}

}  // namespace qh
