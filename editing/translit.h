// Characters without a code page 437 form that a modern text often holds,
// with their names (for messages) and the code page 437 text that
// `--translit` writes for them: quotes, dashes, spaces, the ellipsis,
// bullets, a few signs, the Latin letters with accents that code page 437
// lacks (written without the accent), and lines, bracket pieces and blocks
// (written as code page 437's nearest line or block: U+23AA CURLY BRACKET
// EXTENSION as the light vertical line). What this table lacks, --translit
// asks the C library for (editing/library_translit.h).
#ifndef QH_EDITING_TRANSLIT_H_
#define QH_EDITING_TRANSLIT_H_

#include <string_view>

namespace qh {

struct Transliteration {
  std::string_view name;         // the Unicode name; "" for a letter of U+0100..U+017F
  std::string_view replacement;  // code page 437 bytes; "" drops the character
};

// The entry for c, or nullptr when there is none.
const Transliteration* FindTransliteration(char32_t c);

}  // namespace qh

#endif  // QH_EDITING_TRANSLIT_H_
