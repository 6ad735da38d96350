// Upper and lower case in code page 437: the ASCII letters and the accented
// letters that have both forms.
#ifndef QH_READING_LETTER_CASE_H_
#define QH_READING_LETTER_CASE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace qh {

// The lower-case form of a code page 437 byte (the byte itself when it has
// none).
uint8_t FoldCase(uint8_t byte);
// True for an upper-case letter.
bool IsUpper(uint8_t byte);
// The text with every byte folded.
std::string Folded(std::string_view text);

}  // namespace qh

#endif  // QH_READING_LETTER_CASE_H_
