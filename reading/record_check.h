// Checking a line record: is it a record that the line packer writes?
// The unpacker decodes damaged records as far as it can and says nothing;
// this tells what is wrong with one.
#ifndef QH_READING_RECORD_CHECK_H_
#define QH_READING_RECORD_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace qh {

enum class RecordDamage {
  kNone,
  kTableNumber,      // the first nibble is 12..15: no such table
  kCutCode,          // the record ends inside a literal, high literal or run
  kTooManyChars,     // the codes give more characters than a line holds
  kPackedTooLong,    // a packed form longer than its line: the packer stores
                     // such a line raw
  kNotPackerCoding,  // a sound code, but not the packer's record for its line
};

struct RecordCheck {
  RecordDamage damage = RecordDamage::kNone;
  unsigned table = 0;  // the first nibble (0 raw form, 1..11 packed form)
  size_t chars = 0;    // characters the codes give, counted without a cap
};

// Checks the L bytes of a record (L <= 255). The first damage found wins,
// in the order of the enum; kNotPackerCoding is only tested for records
// that decode soundly, by packing their line again and comparing bytes.
RecordCheck CheckRecord(const uint8_t* record, size_t L);

// One line of text for a damage other than kNone, for the record of L
// bytes that gave check.
std::string DescribeDamage(const RecordCheck& check, size_t L);

}  // namespace qh

#endif  // QH_READING_RECORD_CHECK_H_
