// The character tables as the vector decoders look them up: 16 bytes for
// a byte shuffle each.
#ifndef QH_DECOMPILER_VECTOR_TABLES_H_
#define QH_DECOMPILER_VECTOR_TABLES_H_

#include <array>
#include <cstdint>

#include "shared/char_tables.h"

namespace qh {

// For one character table: its characters at the lanes of their table
// codes 1..7, and the two halves of a test of whether a byte is one of
// them: bit p of low[c & 15] and of high[c >> 4] are both set only for
// the table's character p.
struct VectorTable {
  alignas(16) uint8_t codes[16];
  alignas(16) uint8_t low[16];
  alignas(16) uint8_t high[16];
};

inline constexpr auto kVectorTables = [] {
  std::array<VectorTable, kTableCount> t{};
  for (int table = 0; table < kTableCount; ++table) {
    for (int p = 0; p < kTableWidth; ++p) {
      const uint8_t c = CharTables[table][p];
      t[table].codes[p + 1] = c;
      t[table].low[c & 15] |= static_cast<uint8_t>(1 << p);
      t[table].high[c >> 4] |= static_cast<uint8_t>(1 << p);
    }
  }
  return t;
}();

}  // namespace qh

#endif  // QH_DECOMPILER_VECTOR_TABLES_H_
