// The records of a compiled help file (see docs/format.md):
//
//   position 0             the header entry (27 bytes)
//   27                     one chapter entry per chapter line, 27 bytes each
//   27 x (chapters + 1)    the line records, one per source line
//
// An IndexEntry is 27 bytes, little-endian:
//   0   1 byte   Title length, 0..20
//   1   20 bytes Title characters; the bytes behind them carry no meaning
//   21  4 bytes  Offset, signed
//   25  2 bytes  LineCount, unsigned
//
// The header entry's Title is the format tag, its Offset the size of the
// index (where the first line record stands), its LineCount the last
// chapter's. A chapter entry's Offset counts from the first line record.
// A line record is a length byte L and the L bytes of a packed line.
#ifndef QH_SHARED_INDEX_ENTRY_H_
#define QH_SHARED_INDEX_ENTRY_H_

#include <cstdint>
#include <string_view>

namespace qh {

inline constexpr int kEntrySize = 27;
inline constexpr int kTitleCapacity = 20;
inline constexpr std::string_view kFormatTag = "!QUELM FORMAT 2.0!";

struct IndexEntry {
  uint8_t TitleLength = 0;
  uint8_t Title[kTitleCapacity] = {};
  int32_t Offset = 0;
  uint16_t LineCount = 0;

  std::string_view title() const {
    return std::string_view(reinterpret_cast<const char*>(Title),
                            TitleLength < kTitleCapacity ? TitleLength
                                                         : kTitleCapacity);
  }
  // Stores text as the title, cut to 20 characters; the bytes behind them
  // become zeros, so equal entries always have equal bytes.
  void SetTitle(std::string_view text);
};

// The 27 bytes of an entry.
void EncodeEntry(const IndexEntry& entry, uint8_t out[kEntrySize]);
// Reads an entry from 27 bytes. A title length above 20 is kept as it is
// (a damaged file); title() then gives at most 20 characters.
IndexEntry DecodeEntry(const uint8_t in[kEntrySize]);

}  // namespace qh

#endif  // QH_SHARED_INDEX_ENTRY_H_
