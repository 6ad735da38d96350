// Whether a line record is the packer's own for the line it gives, told
// from how the unpacker saw it code the line, without packing the line
// again: the record is PackLine's exactly when it is packed with the table
// PackLine chooses, is no longer than the line, codes each character as
// the packer does (a table code for a table character, a literal for any
// other) and has its runs where the packer takes them, ending with its
// last code or one fill nibble.
#ifndef QH_READING_PACKER_RECORD_H_
#define QH_READING_PACKER_RECORD_H_

#include <cstddef>
#include <cstdint>

#include "decompiler/line_unpacker.h"

namespace qh {

// The L bytes of a record, the n characters that UnpackLine gave for it
// and the codes it saw: true only when PackLine(text, n) gives exactly
// these L bytes. False tells nothing (the unpacker saw too little, or the
// record is another): the caller then packs the line to know.
bool IsPackersRecord(const uint8_t* record, size_t L, const uint8_t* text, size_t n,
                     const LineCodes& codes);

}  // namespace qh

#endif  // QH_READING_PACKER_RECORD_H_
