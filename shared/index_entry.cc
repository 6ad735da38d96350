/*
 * Converts index entries to and from their 27 bytes field by field, so struct padding and the
 * host's byte order never matter.
 */
#include "shared/index_entry.h"

#include <cstring>

namespace qh {

void IndexEntry::SetTitle(std::string_view text) {
  // Cutting first keeps the copy within Title and the length within its single byte.
  if (text.size() > kTitleCapacity) text = text.substr(0, kTitleCapacity);
  std::memset(Title, 0, sizeof Title);
  std::memcpy(Title, text.data(), text.size());
  TitleLength = static_cast<uint8_t>(text.size());
}

void EncodeEntry(const IndexEntry& entry, uint8_t out[kEntrySize]) {
  out[0] = entry.TitleLength;
  std::memcpy(out + 1, entry.Title, kTitleCapacity);
  // The unsigned copy keeps the bit pattern: -1 becomes four 0xFF bytes.
  uint32_t offset = static_cast<uint32_t>(entry.Offset);
  for (int i = 0; i < 4; ++i) out[21 + i] = static_cast<uint8_t>(offset >> (8 * i));
  out[25] = static_cast<uint8_t>(entry.LineCount);
  out[26] = static_cast<uint8_t>(entry.LineCount >> 8);
}

IndexEntry DecodeEntry(const uint8_t in[kEntrySize]) {
  IndexEntry entry;
  entry.TitleLength = in[0];
  std::memcpy(entry.Title, in + 1, kTitleCapacity);
  uint32_t offset = 0;
  // Widened before the shift, since a high byte as int would reach the sign bit.
  for (int i = 0; i < 4; ++i) offset |= static_cast<uint32_t>(in[21 + i]) << (8 * i);
  entry.Offset = static_cast<int32_t>(offset);
  entry.LineCount = static_cast<uint16_t>(in[25] | (in[26] << 8));
  return entry;
}

}  // namespace qh
