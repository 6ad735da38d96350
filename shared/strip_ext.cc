#include "shared/strip_ext.h"

namespace qh {
namespace {

// Whether text is well-formed UTF-8: no stray or missing continuation
// bytes, no overlong forms, surrogates or values past U+10FFFF.
bool IsUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t extra;
    unsigned min, value;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1, min = 0x80, value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2, min = 0x800, value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3, min = 0x10000, value = lead & 0x07;
    } else {
      return false;
    }
    if (text.size() - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      value = value << 6 | (next & 0x3F);
    }
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    i += 1 + extra;
  }
  return true;
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string StripExt(std::string_view path) {
  size_t cut = path.find_last_of("\\:/");
  size_t name_start = cut == std::string_view::npos ? 0 : cut + 1;
  std::string_view directory = path.substr(0, name_start);
  std::string_view name = path.substr(name_start);
  name = name.substr(0, name.find('.'));
  if (name.size() > kNameBytes) {
    // Eight bytes of a UTF-8 name may end inside a character: the cut then
    // moves back to its start, so that the name stays UTF-8. Any other name
    // is cut at eight bytes, as DOS cuts it.
    size_t keep = kNameBytes;
    if (IsUtf8(name))
      while (keep > 0 && IsContinuation(name[keep])) --keep;
    name = name.substr(0, keep);
  }
  return std::string(directory) + std::string(name);
}

}  // namespace qh
