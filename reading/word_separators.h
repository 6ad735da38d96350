// The characters that separate words, by the link rule: blank, tab, the
// other control characters, and the shades, lines and blocks of code page
// 437 (0xB0..0xDF).
#ifndef QH_READING_WORD_SEPARATORS_H_
#define QH_READING_WORD_SEPARATORS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qh {

// Bit j set where byte base + j of the line (base < line.size()) separates
// words, for the 64 bytes from base, and every bit past the line's end.
// Looks at 16 bytes at a time where the machine can (every byte of every
// line is looked at); reads nothing outside the line.
uint64_t SeparatorMask(std::string_view line, size_t base);

// The same, a byte at a time: what SeparatorMask must give.
uint64_t PlainSeparatorMask(std::string_view line, size_t base);

}  // namespace qh

#endif  // QH_READING_WORD_SEPARATORS_H_
