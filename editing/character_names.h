// How messages name a character: by its code point, the character itself
// and its Unicode name where the program knows it.
#ifndef QH_EDITING_CHARACTER_NAMES_H_
#define QH_EDITING_CHARACTER_NAMES_H_

#include <string>
#include <string_view>

namespace qh {

// The Unicode name of c ("EM DASH"), or "" when the program does not know
// it. It knows the characters of code page 437 and of --translit's table.
std::string_view CharacterName(char32_t c);

// "U+2014 "—" EM DASH": the code point, the character in quotes (made safe
// for a terminal, see TerminalSafe) and its name when known ("U+1F600
// "😀"" without).
std::string CharacterLabel(char32_t c);

}  // namespace qh

#endif  // QH_EDITING_CHARACTER_NAMES_H_
