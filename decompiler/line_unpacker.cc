#include "decompiler/line_unpacker.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "decompiler/line_walker.h"
#include "decompiler/unpacker_paths.h"
#include "shared/char_tables.h"
#include "shared/vector_units.h"
#include "shared/line_run.h"

namespace qh {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the unpacker reads the nibble stream as little-endian words");

// What three nibbles of the stream give when a code begins at the first
// (index: first nibble in the low bits): the codes that lie wholly in
// them, up to a run code.
struct Decoded {
  uint8_t chars[3] = {};  // the characters, the unused ones 0
  uint8_t bits = 0;       // the bits they take: 4 to 12; 0 at a run code first
  uint8_t made = 0;       // the characters they make: 1 to 3; 0 at a run code first
  // 1 when a literal among them codes a character of the table, which the
  // packer gives its table code.
  uint8_t needless = 0;
};

constexpr bool InTable(int table, unsigned c) {
  for (int p = 0; p < kTableWidth; ++p)
    if (CharTables[table][p] == c) return true;
  return false;
}

constexpr Decoded Decode(int table, unsigned window, unsigned nibbles = 3) {
  const unsigned nibble[3] = {window & 15, (window >> 4) & 15, window >> 8};
  Decoded d;
  unsigned k = 0;
  while (k < nibbles) {
    const unsigned m = nibble[k];
    unsigned c, width;
    if (m >= 1 && m <= 7) {
      c = CharTables[table][m - 1];
      width = 1;
    } else if (m >= 8) {
      if (k + 2 > nibbles) break;
      c = ((m - 8) << 4) | nibble[k + 1];
      width = 2;
    } else {
      if (k + 3 > nibbles || nibble[k + 1] >= 8) break;  // cut off, or a run code
      c = 128 + (nibble[k + 1] << 4) + nibble[k + 2];
      width = 3;
    }
    d.chars[d.made++] = static_cast<uint8_t>(c);
    if (width > 1 && InTable(table, c)) d.needless = 1;
    k += width;
  }
  d.bits = static_cast<uint8_t>(4 * k);
  return d;
}

// The steps of one character table, for every window: four bytes a step
// (the characters, then the bits), stored as they are, and apart from
// them the characters each makes, so that a step takes one load for each
// and the table's 20 KiB stay in the first-level cache. A run code first
// gives the step that takes no bits and makes nothing: the steps after it
// in a group repeat it, and the group ends on it.
struct StepTable {
  uint32_t step[4096];
  uint8_t made[4096];
  uint8_t needless[4096];  // read only when the codes are checked
};

constexpr StepTable MakeSteps(int table) {
  StepTable t{};
  for (unsigned window = 0; window < 4096; ++window) {
    const Decoded d = Decode(table, window);
    t.step[window] = d.chars[0] | d.chars[1] << 8 | d.chars[2] << 16 | uint32_t{d.bits} << 24;
    t.made[window] = d.made;
    t.needless[window] = d.needless;
  }
  return t;
}

// One constant per table: a compiler's limit on the work of one constant
// expression then holds for each table on its own.
template <int table>
inline constexpr StepTable kStepsOf = MakeSteps(table);

template <size_t... table>
constexpr std::array<const StepTable*, kTableCount> StepPointers(std::index_sequence<table...>) {
  return {&kStepsOf<table>...};
}

constexpr std::array<const StepTable*, kTableCount> kSteps =
    StepPointers(std::make_index_sequence<kTableCount>());

// The same for the last one or two nibbles of a record (index: left - 1,
// then a byte whose nibbles beyond the record's end do not matter): a code
// cut off by the end gives nothing.
using TailTable = std::array<std::array<std::array<Decoded, 256>, 2>, kTableCount>;

constexpr TailTable MakeTailTable() {
  TailTable t{};
  for (int table = 0; table < kTableCount; ++table)
    for (unsigned left = 1; left <= 2; ++left)
      for (unsigned b = 0; b < 256; ++b) t[table][left - 1][b] = Decode(table, b, left);
  return t;
}

constexpr TailTable kTails = MakeTailTable();

uint64_t Load64(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// The decoder, with (kCheck) or without a look at how the line is coded.
template <bool kCheck>
size_t Unpack(const uint8_t* record, size_t L, uint8_t* line, LineCodes* codes) {
  if constexpr (kCheck) {
    codes->plain = L == 0;
    codes->run_count = 0;
    codes->most_held = 0;
  }
  if (L == 0) return 0;
  const unsigned table = record[0] & 15;
  // Without runs a record makes at most one character per nibble, so one
  // of at most 127 bytes never makes more than 253: the loops below keep
  // n + (nibbles left) <= 254, and may store four bytes at a time. Longer
  // records are rare and go to the walker, which also takes the raw form
  // and the table numbers 12..15.
  if (table == 0 || table > kTableCount || L > 127) return WalkLine(record, L, line).stored;

  // A copy with zero bytes behind it, so that a 64-bit word can be read
  // at any byte of the record.
  uint8_t bytes[127 + 8];
  std::memcpy(bytes, record, L);
  std::memset(bytes + L, 0, 8);
  const StepTable& steps = *kSteps[table - 1];
  const size_t total = 8 * L;  // in bits
  size_t at = 4;               // the next bit; the table number is read
  uint8_t* out = line;
  unsigned needless = 0;
  for (;;) {
    // Groups of four steps while 48 bits are left (a step takes at most 12
    // bits and needs 12): no test between the steps of a group. A run code
    // stops the steps where it stands, and the group ends on it.
    size_t window;
    uint64_t word;
    while (total - at >= 48) {
      // At least 56 bits of the record from `at` on, and a marker bit above
      // them that tells after the group how far its steps went.
      constexpr uint64_t kMarker = uint64_t{1} << 56;
      word = ((Load64(bytes + (at >> 3)) >> (at & 7)) & (kMarker - 1)) | kMarker;
      for (int k = 0; k < 4; ++k) {
        window = word & 0xFFF;
        // The byte beyond its characters is overwritten later.
        std::memcpy(out, &steps.step[window], 4);
        out += steps.made[window];
        word >>= steps.step[window] >> 24;
        if constexpr (kCheck) needless |= steps.needless[window];
      }
      at += static_cast<size_t>(std::countl_zero(word)) - 7;
      if (steps.made[window] == 0) goto run;
    }
    word = Load64(bytes + (at >> 3)) >> (at & 7);
    while (total - at >= 12) {
      window = word & 0xFFF;
      if (steps.made[window] == 0) goto run;
      std::memcpy(out, &steps.step[window], 4);
      out += steps.made[window];
      word >>= steps.step[window] >> 24;
      at += steps.step[window] >> 24;
      if constexpr (kCheck) needless |= steps.needless[window];
    }
    {
      size_t rest = total - at;  // one or two nibbles: at most two characters
      if (rest > 0) {
        const Decoded& last = kTails[table - 1][rest / 4 - 1][word & 0xFF];
        std::memcpy(out, last.chars, 2);
        out += last.made;
        rest -= last.bits;
        if constexpr (kCheck) needless |= last.needless;
      }
      // The packer's record ends with its last code, or with one fill
      // nibble 0 after it.
      if constexpr (kCheck)
        codes->plain = needless == 0 && (rest == 0 || (rest == 4 && record[L - 1] >> 4 == 0));
    }
    return static_cast<size_t>(out - line);

  run: {
    size_t n = static_cast<size_t>(out - line);
    const size_t copies = (word & 0x70) | ((word >> 8) & 15);
    const size_t count = std::min<size_t>(copies, kMaxText - n);
    if constexpr (kCheck) codes->runs[codes->run_count++] = LineRun{static_cast<uint8_t>(n),
                                                                    static_cast<uint8_t>(copies)};
    std::memset(out, n > 0 ? out[-1] : 0, count);
    n += count;
    out += count;
    at += 12;
    if (n + (total - at) / 4 > kMaxText - 1)
      return WalkLineFrom(record, L, CharTables[table - 1], at / 4, n, n > 0 ? line[n - 1] : 0,
                          line).stored;
  }
  }
}

// The fastest decoder this processor runs, chosen once.
using Decoder = size_t (*)(const uint8_t*, size_t, uint8_t*, LineCodes*);
Decoder Fastest() {
  if (HasAvx512()) return Avx512UnpackLine;
  if (HasAvx2()) return Avx2UnpackLine;
  return nullptr;
}
const Decoder kVector = Fastest();

}  // namespace

size_t TableUnpackLine(const uint8_t* record, size_t L, uint8_t* line, LineCodes* codes) {
  return codes != nullptr ? Unpack<true>(record, L, line, codes)
                          : Unpack<false>(record, L, line, nullptr);
}

size_t UnpackLine(const uint8_t* record, size_t L, uint8_t* line) {
  if (kVector != nullptr) return kVector(record, L, line, nullptr);
  return Unpack<false>(record, L, line, nullptr);
}

size_t UnpackLine(const uint8_t* record, size_t L, uint8_t* line, LineCodes* codes) {
  if (kVector != nullptr) return kVector(record, L, line, codes);
  return Unpack<true>(record, L, line, codes);
}

LineDecoder FastestLineDecoder() { return kVector != nullptr ? kVector : TableUnpackLine; }

void UnpackLine(const ShortString& packed, ShortString& line) {
  line.length = static_cast<uint8_t>(UnpackLine(packed.chars, packed.length, line.chars));
}

}  // namespace qh
