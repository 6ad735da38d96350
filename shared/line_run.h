// A run of a packed line record: the codes "0, 8+h, l" that repeat the
// character before them (NUL at the start of a line) 16h + l times. The
// packer takes a run at every place its rule gives one; the unpacker tells
// the runs a record holds, so that a reader can see whether a record is
// the packer's without packing its line again.
#ifndef QH_SHARED_LINE_RUN_H_
#define QH_SHARED_LINE_RUN_H_

#include <cstddef>
#include <cstdint>

namespace qh {

struct LineRun {
  uint8_t at;     // the line's length where the run begins
  uint8_t count;  // the copies it makes (0..127)
  bool operator==(const LineRun&) const = default;
};

// The runs of one record, as many as a record of at most 127 bytes holds.
inline constexpr size_t kMaxLineRuns = 84;  // 3 nibbles each in 254

}  // namespace qh

#endif  // QH_SHARED_LINE_RUN_H_
