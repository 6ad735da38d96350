// UTF-8, read strictly (the shortest form only, no surrogates, nothing
// past U+10FFFF) and written: the one decoder and encoder of the project.
#ifndef QH_SUPPORT_UTF8_H_
#define QH_SUPPORT_UTF8_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qh {

// Decodes the character that starts at p (p < end): its length (1..4),
// with the character in *c; or 0 when the bytes there are no character,
// with *skip the length of the broken piece (1..3: the lead byte and the
// continuation bytes that still fitted it), where reading goes on.
size_t DecodeUtf8(const uint8_t* p, const uint8_t* end, char32_t* c, size_t* skip);

// The same for the character that starts at text[at] (at < text.size()):
// its length, or 0 when none starts there.
inline size_t DecodeUtf8(std::string_view text, size_t at, char32_t* c) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  size_t skip;
  return DecodeUtf8(p + at, p + text.size(), c, &skip);
}

// Whether the whole text is UTF-8.
bool IsUtf8(std::string_view text);

// Writes the UTF-8 form of c (at most U+10FFFF, no surrogate) to out, which
// has room for 4 bytes, and returns its length.
inline size_t EncodeUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// Appends the UTF-8 form of c.
inline void AppendUtf8(std::string& out, char32_t c) {
  char bytes[4];
  out.append(bytes, EncodeUtf8(c, bytes));
}

}  // namespace qh

#endif  // QH_SUPPORT_UTF8_H_
