/*
 * Packs each generated line once and appends its characters and record to two flat arrays, noting
 * the end offsets after each append.
 */
#include "bench/line_code_data.h"

#include "bench/help_source.h"
#include "compiler/line_packer.h"

namespace qh::bench {

LineCodeData MakeLineCodeData(SourceKind kind) {
  LineCodeData d;
  // The leading 0 lets line i end at entry i + 1: lines of 3 and 5 characters give 0, 3, 8.
  d.line_start.push_back(0);
  d.record_start.push_back(0);
  for (const auto& line : HelpLines(1, 1 << 20, kind)) {
    d.line_chars.insert(d.line_chars.end(), line.begin(), line.end());
    d.line_start.push_back(static_cast<uint32_t>(d.line_chars.size()));
    uint8_t record[kMaxRecord + 8];
    size_t L = PackLine(reinterpret_cast<const uint8_t*>(line.data()), line.size(), record);
    d.record_bytes.insert(d.record_bytes.end(), record, record + L);
    d.record_start.push_back(static_cast<uint32_t>(d.record_bytes.size()));
  }
  d.text_bytes = d.line_chars.size();
  d.record_total = d.record_bytes.size();
  return d;
}

}  // namespace qh::bench
