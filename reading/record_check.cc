#include "reading/record_check.h"

#include <cstring>

#include "compiler/line_packer.h"
#include "decompiler/line_unpacker.h"
#include "shared/char_tables.h"

namespace qh {
namespace {

// Walks the codes as the unpacker does, counting characters without a cap.
RecordDamage WalkPacked(const uint8_t* record, size_t L, size_t* chars) {
  const size_t total = 2 * L;
  auto nibble = [record](size_t k) -> unsigned {
    return (record[k >> 1] >> ((k & 1) * 4)) & 15;
  };
  size_t next = 1;
  size_t n = 0;
  while (next < total) {
    const unsigned m = nibble(next++);
    if (m >= 1 && m <= 7) {
      ++n;
    } else if (m >= 8) {
      if (next >= total) return RecordDamage::kCutCode;
      ++next;
      ++n;
    } else {
      if (next >= total) break;  // the fill nibble
      if (next + 1 >= total) return RecordDamage::kCutCode;
      const unsigned h = nibble(next++);
      const unsigned l = nibble(next++);
      n += h < 8 ? 1 : ((h - 8) << 4) + l;
    }
  }
  *chars = n;
  return RecordDamage::kNone;
}

}  // namespace

RecordCheck CheckRecord(const uint8_t* record, size_t L) {
  RecordCheck check;
  if (L == 0) return check;
  check.table = record[0] & 15;
  if (check.table > static_cast<unsigned>(kTableCount)) {
    check.damage = RecordDamage::kTableNumber;
    return check;
  }
  if (check.table == 0) {
    check.chars = L - 1;
  } else {
    check.damage = WalkPacked(record, L, &check.chars);
    if (check.damage != RecordDamage::kNone) return check;
    if (check.chars > kMaxLine) {
      check.damage = RecordDamage::kTooManyChars;
      return check;
    }
    if (L > check.chars) {
      check.damage = RecordDamage::kPackedTooLong;
      return check;
    }
  }
  // A raw record of at most 255 bytes holds at most 254 characters.
  uint8_t line[kMaxText];
  const size_t n = UnpackLine(record, L, line);
  uint8_t again[kMaxRecord];
  const size_t again_length = PackLine(line, n, again);
  if (again_length != L || std::memcmp(again, record, L) != 0)
    check.damage = RecordDamage::kNotPackerCoding;
  return check;
}

std::string DescribeDamage(const RecordCheck& check, size_t L) {
  const std::string bytes = std::to_string(L) + (L == 1 ? " byte" : " bytes");
  switch (check.damage) {
    case RecordDamage::kNone:
      return "sound";
    case RecordDamage::kTableNumber:
      return "table number " + std::to_string(check.table) +
             " (the packer writes 0 to 11)";
    case RecordDamage::kCutCode:
      return "a code cut off by the end of the record (" + bytes + ")";
    case RecordDamage::kTooManyChars:
      return "the codes give " + std::to_string(check.chars) +
             " characters, more than a line holds (254)";
    case RecordDamage::kPackedTooLong:
      return "packed form of " + bytes + " for " + std::to_string(check.chars) +
             (check.chars == 1 ? " character" : " characters") +
             ", longer than the line: the packer stores such a "
             "line raw";
    case RecordDamage::kNotPackerCoding:
      return "not the record the packer writes for its line";
  }
  return "";
}

}  // namespace qh
