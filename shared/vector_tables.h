// The character tables as the vector coders look them up: 16 bytes for a
// byte shuffle each.
#ifndef QH_SHARED_VECTOR_TABLES_H_
#define QH_SHARED_VECTOR_TABLES_H_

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

// The same four times over, a copy for each lane of 16 bytes that a
// shuffle of 64 bytes looks up.
struct WideTable {
  alignas(64) uint8_t codes[64];
  alignas(64) uint8_t low[64];
  alignas(64) uint8_t high[64];
};

inline constexpr auto kWideTables = [] {
  std::array<WideTable, kTableCount> t{};
  for (int table = 0; table < kTableCount; ++table) {
    for (int k = 0; k < 64; ++k) {
      t[table].codes[k] = kVectorTables[table].codes[k % 16];
      t[table].low[k] = kVectorTables[table].low[k % 16];
      t[table].high[k] = kVectorTables[table].high[k % 16];
    }
  }
  return t;
}();

// Which tables hold each byte: bit t - 1 of kTablesHolding[c] for table
// t (1..8), of kMoreTablesHolding[c] for table t (9..11), as 256 bytes
// each that a byte permute looks up.
struct alignas(64) TableSets {
  uint8_t bits[256];
};

inline constexpr auto kTablesHolding = [] {
  TableSets t{};
  for (int table = 0; table < 8; ++table)
    for (int p = 0; p < kTableWidth; ++p) t.bits[CharTables[table][p]] |= static_cast<uint8_t>(1 << table);
  return t;
}();

inline constexpr auto kMoreTablesHolding = [] {
  TableSets t{};
  for (int table = 8; table < kTableCount; ++table)
    for (int p = 0; p < kTableWidth; ++p)
      t.bits[CharTables[table][p]] |= static_cast<uint8_t>(1 << (table - 8));
  return t;
}();

}  // namespace qh

#endif  // QH_SHARED_VECTOR_TABLES_H_
