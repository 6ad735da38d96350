/*
 * Walks a record's codes once to decode its line, then packs that line again and compares the
 * bytes, which settles what the earlier tests let through. The table number and character count
 * are stored before the first test, so the damage text can quote them whichever test ends the
 * check.
 */
#include "reading/record_check.h"

#include <cstring>

#include "compiler/line_packer.h"
#include "decompiler/line_unpacker.h"
#include "decompiler/line_walker.h"
#include "shared/char_tables.h"

namespace qh {

RecordCheck CheckRecord(const uint8_t* record, size_t L) {
  RecordCheck check;
  // No bytes means no first nibble to test: this is the sound record of an empty line.
  if (L == 0) return check;
  uint8_t line[kMaxText];
  const LineWalk walk = WalkLine(record, L, line);
  check.table = walk.table;
  check.chars = walk.made;
  if (check.table > static_cast<unsigned>(kTableCount)) {
    check.damage = RecordDamage::kTableNumber;
    return check;
  }
  // Raw records skip these tests: 80 07 is sound, yet takes 2 bytes for 1 character.
  if (check.table != 0) {
    if (walk.cut) {
      check.damage = RecordDamage::kCutCode;
      return check;
    }
    if (walk.made > kMaxLine) {
      check.damage = RecordDamage::kTooManyChars;
      return check;
    }
    // Equal length passes: 21 is one byte for one character.
    if (L > walk.made) {
      check.damage = RecordDamage::kPackedTooLong;
      return check;
    }
  }
  // The line is whole here: a raw record of at most 255 bytes holds at most
  // 254 characters, and a packed one was just bounded.
  uint8_t again[kMaxRecord];
  const size_t again_length = PackLine(line, walk.stored, again);
  // Lengths are compared first, so memcmp reads only bytes PackLine wrote. Record 23 gives e,
  // which packs to 21, so it fails here.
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
  // Reached only by a value outside the enum.
  return "";
}

}  // namespace qh
