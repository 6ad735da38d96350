// The line unpacker: a line record back to the line it was packed from
// (the nibble code of docs/format.md).
#ifndef QH_DECOMPILER_LINE_UNPACKER_H_
#define QH_DECOMPILER_LINE_UNPACKER_H_

#include <cstddef>
#include <cstdint>

#include "bufio/short_string.h"
#include "shared/line_run.h"

namespace qh {

inline constexpr size_t kMaxText = 255;

// Unpacks the L bytes of a record into line, which holds at least 255
// bytes, and returns the line's length. Every record the packer writes
// gives back its line. A damaged record never makes the unpacker read past
// its L bytes or write more than 255 characters: a table number of 12..15
// gives the empty line, a code cut off by the end of the record gives
// nothing, and characters beyond the 255th are dropped.
size_t UnpackLine(const uint8_t* record, size_t L, uint8_t* line);

// How a record's line is coded, beyond the characters: enough for a
// reader to tell whether the record is the one the packer writes for the
// line, without packing the line again.
struct LineCodes {
  // True when the record is the empty one, or a packed form of at most 127
  // bytes that the table-driven path decoded whole (the walker took no
  // part: no raw form, no table number 12..15, no line reaching 255
  // characters), coding no table character as a literal and ending with
  // its last code or one fill nibble 0 after it. False tells nothing.
  bool plain = false;
  // The run codes in order (while plain), with the copies each asked for.
  size_t run_count = 0;
  LineRun runs[kMaxLineRuns];
  // While plain, where the decoder counted them on the way: the table
  // (1..11) that holds the most of the line's characters, the lowest
  // number among equals (ChooseTable's choice for the line). 0 when it
  // did not count them.
  int most_held = 0;
};

// UnpackLine, which also fills *codes.
size_t UnpackLine(const uint8_t* record, size_t L, uint8_t* line, LineCodes* codes);

// The decoder that UnpackLine runs on this processor, for a caller that
// unpacks record after record: with codes null it gives UnpackLine's line,
// else as UnpackLine with codes.
using LineDecoder = size_t (*)(const uint8_t* record, size_t L, uint8_t* line, LineCodes* codes);
LineDecoder FastestLineDecoder();

// The same on short strings: packed is the record (its length byte is L).
void UnpackLine(const ShortString& packed, ShortString& line);

}  // namespace qh

#endif  // QH_DECOMPILER_LINE_UNPACKER_H_
