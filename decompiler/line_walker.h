// The plain walker of the line code (docs/format.md): a record's codes one
// nibble at a time, with a report of what it met. It is the one reading of
// the code's rules that the product has: UnpackLine hands it the records
// that its table-driven fast path does not take (raw forms, long records,
// the rest of a record whose runs brought the line near 255 characters),
// and the checker of compiled help files asks it what a record holds.
// bench/line_code_diff_test holds the fast path to it.
#ifndef QH_DECOMPILER_LINE_WALKER_H_
#define QH_DECOMPILER_LINE_WALKER_H_

#include <cstddef>
#include <cstdint>

namespace qh {

struct LineWalk {
  unsigned table = 0;  // the first nibble: 0 raw form, 1..11 packed, 12..15 no table
  size_t made = 0;     // characters the codes give, counted without a cap
  size_t stored = 0;   // of them stored into the line: the first 255
  bool cut = false;    // the record ends inside a code, which then gives nothing
};

// Walks the L bytes of a record and stores its characters into line, which
// holds at least 255 bytes. A table number of 12..15 gives no character;
// the empty record (L = 0) gives the empty line with table 0. An escape
// nibble as the record's last nibble is its fill nibble, not a cut code.
LineWalk WalkLine(const uint8_t* record, size_t L, uint8_t* line);

// Goes on with a packed record (table number 1..11, whose seven characters
// are chars) from nibble `next` (the first nibble is number 0), after
// `stored` characters already in line, the last of them `previous` (NUL
// before the first): where a faster decoder hands over. made then counts
// from stored on.
LineWalk WalkLineFrom(const uint8_t* record, size_t L, const uint8_t* chars, size_t next,
                      size_t stored, uint8_t previous, uint8_t* line);

}  // namespace qh

#endif  // QH_DECOMPILER_LINE_WALKER_H_
