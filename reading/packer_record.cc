/*
 * Tells whether the packer would store a text in just this form, by repeating its choice of table
 * and runs and comparing both with the record.
 */
#include "reading/packer_record.h"

#include <algorithm>

#include "compiler/line_packer.h"

namespace qh {

bool IsPackersRecord(const uint8_t* record, size_t L, const uint8_t* text, size_t n,
                     const LineCodes& codes) {
  if (!codes.plain) return false;
  // Settled first, as record[0] is read below.
  if (L == 0) return n == 0;
  if (n > kMaxLine || L > n) return false;  // a longer packed form is stored raw
  const int table = codes.most_held != 0 ? codes.most_held : ChooseTable(text, n);
  if (table != (record[0] & 15)) return false;
  LineRun runs[kMaxLineRuns];
  const size_t count = PackedRuns(text, n, runs, kMaxLineRuns);
  return count == codes.run_count && std::equal(runs, runs + count, codes.runs);
}

}  // namespace qh
