// Where the codes of a packed line record begin, told from two bit masks
// over its nibble positions (bit p of word p / 64 for position p): the
// nibbles 8..15 and the nibbles 0. The vector decoders decode every
// position as if a code began there, then keep the characters of the
// positions this finds (docs/format.md has the codes).
#ifndef QH_DECOMPILER_CODE_STARTS_H_
#define QH_DECOMPILER_CODE_STARTS_H_

#include <cstddef>
#include <cstdint>

#include "shared/char_tables.h"

namespace qh {

// The most bytes of a record that the vector decoders take (4 words of
// positions); longer records are rare and go to the walker.
inline constexpr size_t kVectorMostBytes = 127;

// The table a vector decoder decodes a record of L >= 1 bytes with (1 ..
// kTableCount), or 0 for a record that goes to the walker: no table of the
// format, or longer than kVectorMostBytes.
inline unsigned VectorTableOf(const uint8_t* record, size_t L) {
  const unsigned table_number = record[0] & 15;
  return table_number == 0 || table_number > kTableCount || L > kVectorMostBytes ? 0
                                                                                : table_number;
}

// The positions of a 64-position word that a code begun before them takes
// in, where each bit of `escapes` that no code takes in takes in the
// position after it (the first position is free). *over is 1 when the
// position after the word is taken in. This is the rule of a backslash
// that escapes the next character, backslashes among them: a stretch of
// escapes alternates, and a carry through the stretches that begin on odd
// positions tells which of their escapes begin a code.
inline uint64_t TakenIn(uint64_t escapes, unsigned* over) {
  constexpr uint64_t kEven = 0x5555555555555555ull;
  const uint64_t follows = escapes << 1;
  const uint64_t odd_starts = escapes & ~kEven & ~follows;
  unsigned long long even_stretches;
  *over = __builtin_uaddll_overflow(odd_starts, escapes, &even_stretches) ? 1 : 0;
  return (kEven ^ (even_stretches << 1)) & follows;
}

// The positions of one word that codes begun before them take in, and
// those where a code with nibble 0 begins (*zeros): a literal's first
// nibble takes in one position, a 0 two. *skip holds the positions at the
// word's start that the word before took in (0..2), and receives those of
// the next word. Each 0 that begins a code costs one more round.
inline uint64_t WordTakenIn(uint64_t high, uint64_t zero, unsigned* skip, uint64_t* zeros) {
  const uint64_t escapes = high | zero;
  uint64_t taken = (uint64_t{1} << *skip) - 1;
  uint64_t z = 0;
  unsigned from = *skip;
  for (;;) {
    const uint64_t ahead = ~uint64_t{0} << from;
    unsigned over;
    const uint64_t in = TakenIn(escapes & ahead, &over);
    const uint64_t begins_zero = zero & ahead & ~in;
    if (begins_zero == 0) {
      taken |= in;
      *skip = over;
      break;
    }
    const unsigned at = static_cast<unsigned>(__builtin_ctzll(begins_zero));
    z |= uint64_t{1} << at;
    const uint64_t upto = (uint64_t{2} << at) - 1;
    taken |= in & upto;
    if (at + 3 >= 64) {
      taken |= ~upto;
      *skip = at + 3 - 64;
      break;
    }
    taken |= uint64_t{6} << at;
    from = at + 3;
  }
  *zeros = z;
  return taken;
}

// TakenIn for a record of one word or two (Bits: uint64_t or unsigned
// __int128), the first position free: the positions that escapes take in.
template <typename Bits>
inline Bits EscapesTakeIn(Bits escapes) {
  constexpr Bits kEven = static_cast<Bits>(~Bits{0}) / 3;  // 0x5555...
  const Bits follows = escapes << 1;
  const Bits odd_starts = escapes & ~kEven & ~follows;
  return (kEven ^ static_cast<Bits>((odd_starts + escapes) << 1)) & follows;
}

// The codes of a record of at most 64 or 128 positions, found without a
// round for each 0 (Bits: uint64_t or unsigned __int128; bit p for
// position p, bit 0 clear in both masks, no bit beyond the record). A 0
// that begins a code takes in two positions: as if it were a position of
// its own and made the one after it an escape, which then takes in the
// third. Which 0s begin codes is guessed (those that begin one when a 0
// takes in one position, which is right up to the first that begins one)
// and the guess refined from the codes it gives, until it gives itself
// back: then every code follows the one before it, so they are the
// record's. *starts receives the positions after the first where codes
// begin (bits beyond the record may be set too), *zero_starts those of
// them that hold a 0. False, with nothing stored, when the guess does not
// settle within a few rounds.
template <typename Bits>
inline bool FindStarts(Bits high, Bits zero, Bits* starts, Bits* zero_starts) {
  Bits guess = zero & ~EscapesTakeIn<Bits>(high | zero);
  for (int round = 0; round < 3; ++round) {
    const Bits forced = guess << 1;
    const Bits begins = ~EscapesTakeIn<Bits>(high | forced) & ~forced & ~Bits{1};
    const Bits next = zero & begins;
    if (next == guess) {
      *starts = begins;
      *zero_starts = guess;
      return true;
    }
    guess = next;
  }
  return false;
}

// FindStarts on the words of a record of one or two words; false for
// longer ones, and where it gives up.
inline bool StartsOfWords(const uint64_t (&high)[1], const uint64_t (&zero)[1], uint64_t (&begins)[1],
                          uint64_t (&zeros)[1]) {
  return FindStarts<uint64_t>(high[0], zero[0], &begins[0], &zeros[0]);
}
inline bool StartsOfWords(const uint64_t (&high)[2], const uint64_t (&zero)[2], uint64_t (&begins)[2],
                          uint64_t (&zeros)[2]) {
  using Bits = unsigned __int128;
  Bits b, z;
  if (!FindStarts<Bits>(Bits{high[1]} << 64 | high[0], Bits{zero[1]} << 64 | zero[0], &b, &z)) return false;
  begins[0] = static_cast<uint64_t>(b);
  begins[1] = static_cast<uint64_t>(b >> 64);
  zeros[0] = static_cast<uint64_t>(z);
  zeros[1] = static_cast<uint64_t>(z >> 64);
  return true;
}
template <size_t kWords>
inline bool StartsOfWords(const uint64_t (&)[kWords], const uint64_t (&)[kWords], uint64_t (&)[kWords],
                          uint64_t (&)[kWords]) {
  return false;
}

// What a record's codes are, position by position, for records of up to
// kWords words of positions.
template <size_t kWords>
struct CodeStarts {
  uint64_t makes[kWords];  // codes whose character goes into the line
  uint64_t runs[kWords];   // run codes
  uint64_t coded[kWords];  // of makes, the literals and high literals
  bool cut = false;        // the record ends inside a code
};

// The codes of a packed record of total nibbles (2 .. 64 kWords; word k
// of high and zero for positions 64k..64k+63), the table number at
// position 0 taken in. Bits beyond the record's end are ignored. A code
// begun at the last nibble makes nothing (a literal's first nibble is cut
// off, a 0 is the fill nibble), nor a 0 begun at the nibble before it (cut
// off). Written for a number of words known when compiled, so that every
// word stays in a register.
template <size_t kWords>
inline void FindCodeStarts(uint64_t (&high)[kWords], uint64_t (&zero)[kWords], size_t total,
                           CodeStarts<kWords>* s) {
  const size_t end = total - 1, before = total - 2;  // the last two positions
  uint64_t valid[kWords];
  for (size_t k = 0; k < kWords; ++k) {
    const size_t from = 64 * k;
    valid[k] = total >= from + 64 ? ~uint64_t{0}
               : total > from     ? (uint64_t{1} << (total - from)) - 1
                                  : 0;
    high[k] &= valid[k];
    zero[k] &= valid[k];
  }
  high[0] &= ~uint64_t{1};
  zero[0] &= ~uint64_t{1};
  uint64_t begun[kWords], zeros_of[kWords];
  if (!StartsOfWords(high, zero, begun, zeros_of)) {
    unsigned skip = 1;
    for (size_t k = 0; k < kWords; ++k) begun[k] = ~WordTakenIn(high[k], zero[k], &skip, &zeros_of[k]);
  }
  bool cut = false;
  for (size_t k = 0; k < kWords; ++k) {
    const uint64_t zeros = zeros_of[k];
    const uint64_t begins = begun[k] & valid[k];
    const uint64_t next_high = k + 1 < kWords ? high[k + 1 < kWords ? k + 1 : k] << 63 : 0;
    uint64_t runs = zeros & ((high[k] >> 1) | next_high);
    uint64_t makes = begins & ~runs;
    const uint64_t end_bit = end / 64 == k ? uint64_t{1} << (end % 64) : 0;
    const uint64_t before_bit = before / 64 == k ? uint64_t{1} << (before % 64) : 0;
    const uint64_t code_at_end = begins & (high[k] | zero[k]) & end_bit;
    const uint64_t zero_before_end = begins & zero[k] & before_bit;
    makes &= ~(code_at_end | zero_before_end);
    runs &= ~zero_before_end;
    cut |= (code_at_end & high[k]) != 0 || zero_before_end != 0;
    s->makes[k] = makes;
    s->runs[k] = runs;
    s->coded[k] = makes & (high[k] | zero[k]);
  }
  s->cut = cut;
}

// The nibble at position k of a record.
inline unsigned NibbleAt(const uint8_t* record, size_t k) {
  return (record[k >> 1] >> ((k & 1) * 4)) & 15;
}

// The copies that the run code at position `at` asks for.
inline size_t RunCopies(const uint8_t* record, size_t at) {
  return ((NibbleAt(record, at + 1) & 7) << 4) | NibbleAt(record, at + 2);
}

}  // namespace qh

#endif  // QH_DECOMPILER_CODE_STARTS_H_
