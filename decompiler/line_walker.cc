#include "decompiler/line_walker.h"

#include <cstring>

#include "shared/char_tables.h"

namespace qh {
namespace {

constexpr size_t kMaxStored = 255;

unsigned Nibble(const uint8_t* record, size_t k) { return (record[k >> 1] >> ((k & 1) * 4)) & 15; }

}  // namespace

LineWalk WalkLineFrom(const uint8_t* record, size_t L, const uint8_t* chars, size_t next,
                      size_t stored, uint8_t previous, uint8_t* line) {
  LineWalk walk;
  walk.table = record[0] & 15;
  walk.made = walk.stored = stored;
  auto put = [&](uint8_t c) {
    previous = c;
    ++walk.made;
    if (walk.stored < kMaxStored) line[walk.stored++] = c;
  };
  const size_t total = 2 * L;
  while (next < total) {
    const unsigned m = Nibble(record, next++);
    if (m >= 1 && m <= 7) {
      put(chars[m - 1]);
    } else if (m >= 8) {
      if (next >= total) {
        walk.cut = true;
        break;
      }
      put(static_cast<uint8_t>(((m - 8) << 4) | Nibble(record, next++)));
    } else {
      if (next >= total) break;  // the fill nibble
      if (next + 1 >= total) {
        walk.cut = true;
        break;
      }
      const unsigned h = Nibble(record, next++);
      const unsigned l = Nibble(record, next++);
      if (h < 8) {
        put(static_cast<uint8_t>(128 + (h << 4) + l));
      } else {
        const size_t count = ((h - 8) << 4) + l;
        const size_t room = kMaxStored - walk.stored;
        std::memset(line + walk.stored, previous, count < room ? count : room);
        walk.stored += count < room ? count : room;
        walk.made += count;
      }
    }
  }
  return walk;
}

LineWalk WalkLine(const uint8_t* record, size_t L, uint8_t* line) {
  LineWalk walk;
  if (L == 0) return walk;
  walk.table = record[0] & 15;
  if (walk.table > static_cast<unsigned>(kTableCount)) return walk;
  if (walk.table != 0) return WalkLineFrom(record, L, CharTables[walk.table - 1], 1, 0, 0, line);
  // Raw form: character k is the high half of byte k and the low half of
  // byte k + 1 (k from 0); the last high half is the fill nibble. A record
  // of at most 255 bytes holds at most 254 characters.
  walk.made = L - 1;
  walk.stored = walk.made < kMaxStored ? walk.made : kMaxStored;
  for (size_t k = 0; k < walk.stored; ++k)
    line[k] = static_cast<uint8_t>((record[k] >> 4) | ((record[k + 1] & 15) << 4));
  return walk;
}

}  // namespace qh
