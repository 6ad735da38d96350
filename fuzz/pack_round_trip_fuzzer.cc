// The packer on arbitrary lines of up to 254 bytes: the record has at most
// 255 bytes, it is the raw form exactly when the packed form would be longer
// than the line, and unpacking it gives the line back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "compiler/line_packer.h"
#include "decompiler/line_unpacker.h"
#include "fuzz/fuzz_check.h"
#include "shared/char_tables.h"

namespace {

// The length in nibbles of the packed form, counted from the rules alone:
// the table with the most of the line's characters (the lowest among
// equals), a run for three equal characters (two NULs at the start), at
// most 127 to a run, then table codes, literals and high literals.
size_t PackedNibbles(const uint8_t* line, size_t n, int* chosen) {
  int best = 1, best_count = -1;
  for (int t = 1; t <= qh::kTableCount; ++t) {
    int count = 0;
    for (size_t i = 0; i < n; ++i)
      for (uint8_t c : qh::CharTables[t - 1]) count += c == line[i];
    if (count > best_count) best = t, best_count = count;
  }
  *chosen = best;
  size_t nibbles = 1;
  uint8_t previous = 0;
  for (size_t i = 0; i < n;) {
    if (line[i] == previous && i + 1 < n && line[i + 1] == previous) {
      size_t run = 0;
      while (run < 127 && i < n && line[i] == previous) ++run, ++i;
      nibbles += 3;
      continue;
    }
    bool in_table = false;
    for (uint8_t c : qh::CharTables[best - 1]) in_table |= c == line[i];
    nibbles += in_table ? 1 : line[i] < 128 ? 2 : 3;
    previous = line[i++];
  }
  return nibbles;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t n = size > qh::kMaxLine ? qh::kMaxLine : size;
  auto line = std::make_unique<uint8_t[]>(n);
  std::copy(data, data + n, line.get());
  auto record = std::make_unique<uint8_t[]>(qh::kMaxRecord);
  const size_t L = qh::PackLine(line.get(), n, record.get());
  FUZZ_CHECK(L <= qh::kMaxRecord);

  int table = 0;
  const size_t packed_bytes = (PackedNibbles(line.get(), n, &table) + 1) / 2;
  if (n == 0) {
    FUZZ_CHECK(L == 0);
  } else if (packed_bytes > n) {
    // The raw form: table number 0, then each character low nibble first.
    FUZZ_CHECK(L == n + 1);
    FUZZ_CHECK((record[0] & 15) == 0);
    for (size_t k = 0; k < n; ++k) {
      const unsigned lo = record[k] >> 4, hi = record[k + 1] & 15;
      FUZZ_CHECK((lo | hi << 4) == line[k]);
    }
    FUZZ_CHECK((record[n] >> 4) == 0);
  } else {
    FUZZ_CHECK(L == packed_bytes);
    FUZZ_CHECK(static_cast<int>(record[0] & 15) == table);
  }

  auto back = std::make_unique<uint8_t[]>(qh::kMaxText);
  const size_t m = qh::UnpackLine(record.get(), L, back.get());
  FUZZ_CHECK(m == n);
  FUZZ_CHECK(std::equal(back.get(), back.get() + m, line.get()));
  return 0;
}
