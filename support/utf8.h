// Reading UTF-8 strictly: the shortest form only, no surrogates, nothing
// past U+10FFFF.
#ifndef QH_SUPPORT_UTF8_H_
#define QH_SUPPORT_UTF8_H_

#include <cstddef>
#include <cstdint>

namespace qh {

// Decodes the character that starts at p (p < end): its length (1..4),
// with the character in *c; or 0 when the bytes there are no character,
// with *skip the length of the broken piece (1..3: the lead byte and the
// continuation bytes that still fitted it), where reading goes on.
size_t DecodeUtf8(const uint8_t* p, const uint8_t* end, char32_t* c, size_t* skip);

}  // namespace qh

#endif  // QH_SUPPORT_UTF8_H_
