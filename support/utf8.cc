#include "support/utf8.h"

namespace qh {

size_t DecodeUtf8(const uint8_t* p, const uint8_t* end, char32_t* c, size_t* skip) {
  *skip = 1;
  const uint8_t lead = p[0];
  if (lead < 0x80) {
    *c = lead;
    return 1;
  }
  size_t n;
  char32_t value, lowest;
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2, value = lead & 0x1F, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3, value = lead & 0x0F, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4, value = lead & 0x07, lowest = 0x10000;
  } else {
    return 0;  // a continuation byte, or a lead byte no character has
  }
  for (size_t k = 1; k < n; ++k) {
    if (p + k >= end || (p[k] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (p[k] & 0x3F);
    // The second byte alone tells an overlong form, a surrogate or a
    // character past U+10FFFF: the piece ends before it.
    if (k == 1) {
      const char32_t top = value << (6 * (n - 2));
      if (top < lowest || (top >= 0xD800 && top <= 0xDFFF) || top > 0x10FFFF) return 0;
    }
    *skip = k + 1;
  }
  *c = value;
  return n;
}

bool IsUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* end = p + text.size();
  while (p < end) {
    char32_t c;
    size_t skip;
    const size_t n = DecodeUtf8(p, end, &c, &skip);
    if (n == 0) return false;
    p += n;
  }
  return true;
}

}  // namespace qh
