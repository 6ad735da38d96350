#include "editing/translit.h"

#include <algorithm>
#include <iterator>

namespace qh {
namespace {

struct Entry {
  char32_t c;
  Transliteration t;
};

// Sorted by character. Each replacement has only characters with a code
// page 437 form; \x07 is the bullet, \xFE the black square.
constexpr Entry kEntries[] = {
    {0x00A4, {"CURRENCY SIGN", "$"}},
    {0x00A6, {"BROKEN BAR", "|"}},
    {0x00A8, {"DIAERESIS", "\""}},
    {0x00A9, {"COPYRIGHT SIGN", "(C)"}},
    {0x00AD, {"SOFT HYPHEN", ""}},
    {0x00AE, {"REGISTERED SIGN", "(R)"}},
    {0x00AF, {"MACRON", "-"}},
    {0x00B3, {"SUPERSCRIPT THREE", "3"}},
    {0x00B4, {"ACUTE ACCENT", "'"}},
    {0x00B8, {"CEDILLA", ","}},
    {0x00B9, {"SUPERSCRIPT ONE", "1"}},
    {0x00BE, {"VULGAR FRACTION THREE QUARTERS", "3/4"}},
    {0x00C0, {"LATIN CAPITAL LETTER A WITH GRAVE", "A"}},
    {0x00C1, {"LATIN CAPITAL LETTER A WITH ACUTE", "A"}},
    {0x00C2, {"LATIN CAPITAL LETTER A WITH CIRCUMFLEX", "A"}},
    {0x00C3, {"LATIN CAPITAL LETTER A WITH TILDE", "A"}},
    {0x00C8, {"LATIN CAPITAL LETTER E WITH GRAVE", "E"}},
    {0x00CA, {"LATIN CAPITAL LETTER E WITH CIRCUMFLEX", "E"}},
    {0x00CB, {"LATIN CAPITAL LETTER E WITH DIAERESIS", "E"}},
    {0x00CC, {"LATIN CAPITAL LETTER I WITH GRAVE", "I"}},
    {0x00CD, {"LATIN CAPITAL LETTER I WITH ACUTE", "I"}},
    {0x00CE, {"LATIN CAPITAL LETTER I WITH CIRCUMFLEX", "I"}},
    {0x00CF, {"LATIN CAPITAL LETTER I WITH DIAERESIS", "I"}},
    {0x00D0, {"LATIN CAPITAL LETTER ETH", "D"}},
    {0x00D2, {"LATIN CAPITAL LETTER O WITH GRAVE", "O"}},
    {0x00D3, {"LATIN CAPITAL LETTER O WITH ACUTE", "O"}},
    {0x00D4, {"LATIN CAPITAL LETTER O WITH CIRCUMFLEX", "O"}},
    {0x00D5, {"LATIN CAPITAL LETTER O WITH TILDE", "O"}},
    {0x00D7, {"MULTIPLICATION SIGN", "x"}},
    {0x00D8, {"LATIN CAPITAL LETTER O WITH STROKE", "O"}},
    {0x00D9, {"LATIN CAPITAL LETTER U WITH GRAVE", "U"}},
    {0x00DA, {"LATIN CAPITAL LETTER U WITH ACUTE", "U"}},
    {0x00DB, {"LATIN CAPITAL LETTER U WITH CIRCUMFLEX", "U"}},
    {0x00DD, {"LATIN CAPITAL LETTER Y WITH ACUTE", "Y"}},
    {0x00DE, {"LATIN CAPITAL LETTER THORN", "Th"}},
    {0x00E3, {"LATIN SMALL LETTER A WITH TILDE", "a"}},
    {0x00F0, {"LATIN SMALL LETTER ETH", "d"}},
    {0x00F5, {"LATIN SMALL LETTER O WITH TILDE", "o"}},
    {0x00F8, {"LATIN SMALL LETTER O WITH STROKE", "o"}},
    {0x00FD, {"LATIN SMALL LETTER Y WITH ACUTE", "y"}},
    {0x00FE, {"LATIN SMALL LETTER THORN", "th"}},
    {0x2002, {"EN SPACE", " "}},
    {0x2003, {"EM SPACE", " "}},
    {0x2004, {"THREE-PER-EM SPACE", " "}},
    {0x2005, {"FOUR-PER-EM SPACE", " "}},
    {0x2006, {"SIX-PER-EM SPACE", " "}},
    {0x2007, {"FIGURE SPACE", " "}},
    {0x2008, {"PUNCTUATION SPACE", " "}},
    {0x2009, {"THIN SPACE", " "}},
    {0x200A, {"HAIR SPACE", " "}},
    {0x200B, {"ZERO WIDTH SPACE", ""}},
    {0x200C, {"ZERO WIDTH NON-JOINER", ""}},
    {0x200D, {"ZERO WIDTH JOINER", ""}},
    {0x2010, {"HYPHEN", "-"}},
    {0x2011, {"NON-BREAKING HYPHEN", "-"}},
    {0x2012, {"FIGURE DASH", "-"}},
    {0x2013, {"EN DASH", "-"}},
    {0x2014, {"EM DASH", "-"}},
    {0x2015, {"HORIZONTAL BAR", "-"}},
    {0x2018, {"LEFT SINGLE QUOTATION MARK", "'"}},
    {0x2019, {"RIGHT SINGLE QUOTATION MARK", "'"}},
    {0x201A, {"SINGLE LOW-9 QUOTATION MARK", "'"}},
    {0x201B, {"SINGLE HIGH-REVERSED-9 QUOTATION MARK", "'"}},
    {0x201C, {"LEFT DOUBLE QUOTATION MARK", "\""}},
    {0x201D, {"RIGHT DOUBLE QUOTATION MARK", "\""}},
    {0x201E, {"DOUBLE LOW-9 QUOTATION MARK", "\""}},
    {0x201F, {"DOUBLE HIGH-REVERSED-9 QUOTATION MARK", "\""}},
    {0x2020, {"DAGGER", "+"}},
    {0x2021, {"DOUBLE DAGGER", "+"}},
    {0x2023, {"TRIANGULAR BULLET", "\x07"}},
    {0x2024, {"ONE DOT LEADER", "."}},
    {0x2025, {"TWO DOT LEADER", ".."}},
    {0x2026, {"HORIZONTAL ELLIPSIS", "..."}},
    {0x202F, {"NARROW NO-BREAK SPACE", " "}},
    {0x2032, {"PRIME", "'"}},
    {0x2033, {"DOUBLE PRIME", "\""}},
    {0x2039, {"SINGLE LEFT-POINTING ANGLE QUOTATION MARK", "<"}},
    {0x203A, {"SINGLE RIGHT-POINTING ANGLE QUOTATION MARK", ">"}},
    {0x2043, {"HYPHEN BULLET", "-"}},
    {0x2044, {"FRACTION SLASH", "/"}},
    {0x205F, {"MEDIUM MATHEMATICAL SPACE", " "}},
    {0x2060, {"WORD JOINER", ""}},
    {0x20AC, {"EURO SIGN", "EUR"}},
    {0x2122, {"TRADE MARK SIGN", "TM"}},
    {0x21D0, {"LEFTWARDS DOUBLE ARROW", "<="}},
    {0x21D2, {"RIGHTWARDS DOUBLE ARROW", "=>"}},
    {0x21D4, {"LEFT RIGHT DOUBLE ARROW", "<=>"}},
    {0x2212, {"MINUS SIGN", "-"}},
    {0x2215, {"DIVISION SLASH", "/"}},
    {0x2217, {"ASTERISK OPERATOR", "*"}},
    {0x2260, {"NOT EQUAL TO", "!="}},
    {0x25AA, {"BLACK SMALL SQUARE", "\xFE"}},
    {0x25CF, {"BLACK CIRCLE", "\x07"}},
    {0x25E6, {"WHITE BULLET", "o"}},
    {0x2713, {"CHECK MARK", "v"}},
    {0x2717, {"BALLOT X", "x"}},
    {0x3000, {"IDEOGRAPHIC SPACE", " "}},
    {0xFEFF, {"ZERO WIDTH NO-BREAK SPACE", ""}},
    {0xFFFD, {"REPLACEMENT CHARACTER", "?"}},
};

// U+0100..U+017F, Latin Extended-A: each letter without its accent, two
// characters a letter (a blank second for a single one).
constexpr std::string_view kLatinA =
    "A a A a A a C c C c C c C c D d D d E e E e E e E e E e G g G g G g G g "
    "H h H h I i I i I i I i I i IJijJ j K k k L l L l L l L l L l N n N n N "
    "n 'nN n O o O o O o OEoeR r R r R r S s S s S s S s T t T t T t U u U u "
    "U u U u U u U u W w Y y Y Z z Z z Z z s ";
static_assert(kLatinA.size() == 2 * 0x80);

Transliteration latin_a[0x80];

}  // namespace

const Transliteration* FindTransliteration(char32_t c) {
  if (c >= 0x100 && c < 0x180) {
    static const bool filled = [] {
      for (size_t i = 0; i < 0x80; ++i) {
        std::string_view pair = kLatinA.substr(2 * i, 2);
        if (pair[1] == ' ') pair = pair.substr(0, 1);
        latin_a[i] = {"", pair};
      }
      return true;
    }();
    (void)filled;
    return &latin_a[c - 0x100];
  }
  const auto* it = std::lower_bound(std::begin(kEntries), std::end(kEntries), c,
                                    [](const Entry& e, char32_t x) { return e.c < x; });
  return it != std::end(kEntries) && it->c == c ? &it->t : nullptr;
}

}  // namespace qh
