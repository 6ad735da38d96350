/*
 * Looks up what to write for a character that code page 437 lacks. Two tables share the work:
 * kEntries, a sorted list searched by halves, and kLatinA, a packed string with two places for
 * each letter of U+0100 to U+017F. FindTransliteration picks the table by the character's range;
 * the first letter of that range to be asked for unpacks kLatinA into latin_a, and later ones
 * index it directly. Both ways give a pointer into static storage, so a caller may keep it and
 * must not free it.
 */
#include "editing/translit.h"

#include <algorithm>
#include <iterator>

namespace qh {
namespace {

// One row of kEntries: the character is the search key, and a pointer to the row's t is what a
// look-up gives out. The braces of each row nest the same way, the key first and then the name and
// the replacement, so the order of these members must stay.
struct Entry {
  char32_t c;
  // Holds views of string literals, which last as long as the program, so nothing is copied or
  // freed.
  Transliteration t;
};

// Sorted by character. Each replacement has only characters with a code
// page 437 form; \x07 is the bullet, \xFE the black square, and the
// pieces of brackets, the heavy, dashed and rounded lines and the blocks
// that code page 437 lacks are written as its nearest line or block
// (\xB3 the light vertical line, \xCD the double horizontal one, ...).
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
    {0x239B, {"LEFT PARENTHESIS UPPER HOOK", "\xDA"}},
    {0x239C, {"LEFT PARENTHESIS EXTENSION", "\xB3"}},
    {0x239D, {"LEFT PARENTHESIS LOWER HOOK", "\xC0"}},
    {0x239E, {"RIGHT PARENTHESIS UPPER HOOK", "\xBF"}},
    {0x239F, {"RIGHT PARENTHESIS EXTENSION", "\xB3"}},
    {0x23A0, {"RIGHT PARENTHESIS LOWER HOOK", "\xD9"}},
    {0x23A1, {"LEFT SQUARE BRACKET UPPER CORNER", "\xDA"}},
    {0x23A2, {"LEFT SQUARE BRACKET EXTENSION", "\xB3"}},
    {0x23A3, {"LEFT SQUARE BRACKET LOWER CORNER", "\xC0"}},
    {0x23A4, {"RIGHT SQUARE BRACKET UPPER CORNER", "\xBF"}},
    {0x23A5, {"RIGHT SQUARE BRACKET EXTENSION", "\xB3"}},
    {0x23A6, {"RIGHT SQUARE BRACKET LOWER CORNER", "\xD9"}},
    {0x23A7, {"LEFT CURLY BRACKET UPPER HOOK", "\xDA"}},
    {0x23A8, {"LEFT CURLY BRACKET MIDDLE PIECE", "\xB4"}},
    {0x23A9, {"LEFT CURLY BRACKET LOWER HOOK", "\xC0"}},
    {0x23AA, {"CURLY BRACKET EXTENSION", "\xB3"}},
    {0x23AB, {"RIGHT CURLY BRACKET UPPER HOOK", "\xBF"}},
    {0x23AC, {"RIGHT CURLY BRACKET MIDDLE PIECE", "\xC3"}},
    {0x23AD, {"RIGHT CURLY BRACKET LOWER HOOK", "\xD9"}},
    {0x23AE, {"INTEGRAL EXTENSION", "\xB3"}},
    {0x23AF, {"HORIZONTAL LINE EXTENSION", "\xC4"}},
    {0x2501, {"BOX DRAWINGS HEAVY HORIZONTAL", "\xCD"}},
    {0x2503, {"BOX DRAWINGS HEAVY VERTICAL", "\xBA"}},
    {0x2504, {"BOX DRAWINGS LIGHT TRIPLE DASH HORIZONTAL", "\xC4"}},
    {0x2505, {"BOX DRAWINGS HEAVY TRIPLE DASH HORIZONTAL", "\xCD"}},
    {0x2506, {"BOX DRAWINGS LIGHT TRIPLE DASH VERTICAL", "\xB3"}},
    {0x2507, {"BOX DRAWINGS HEAVY TRIPLE DASH VERTICAL", "\xBA"}},
    {0x2508, {"BOX DRAWINGS LIGHT QUADRUPLE DASH HORIZONTAL", "\xC4"}},
    {0x2509, {"BOX DRAWINGS HEAVY QUADRUPLE DASH HORIZONTAL", "\xCD"}},
    {0x250A, {"BOX DRAWINGS LIGHT QUADRUPLE DASH VERTICAL", "\xB3"}},
    {0x250B, {"BOX DRAWINGS HEAVY QUADRUPLE DASH VERTICAL", "\xBA"}},
    {0x250F, {"BOX DRAWINGS HEAVY DOWN AND RIGHT", "\xC9"}},
    {0x2513, {"BOX DRAWINGS HEAVY DOWN AND LEFT", "\xBB"}},
    {0x2517, {"BOX DRAWINGS HEAVY UP AND RIGHT", "\xC8"}},
    {0x251B, {"BOX DRAWINGS HEAVY UP AND LEFT", "\xBC"}},
    {0x2523, {"BOX DRAWINGS HEAVY VERTICAL AND RIGHT", "\xCC"}},
    {0x252B, {"BOX DRAWINGS HEAVY VERTICAL AND LEFT", "\xB9"}},
    {0x2533, {"BOX DRAWINGS HEAVY DOWN AND HORIZONTAL", "\xCB"}},
    {0x253B, {"BOX DRAWINGS HEAVY UP AND HORIZONTAL", "\xCA"}},
    {0x254B, {"BOX DRAWINGS HEAVY VERTICAL AND HORIZONTAL", "\xCE"}},
    {0x254C, {"BOX DRAWINGS LIGHT DOUBLE DASH HORIZONTAL", "\xC4"}},
    {0x254D, {"BOX DRAWINGS HEAVY DOUBLE DASH HORIZONTAL", "\xCD"}},
    {0x254E, {"BOX DRAWINGS LIGHT DOUBLE DASH VERTICAL", "\xB3"}},
    {0x254F, {"BOX DRAWINGS HEAVY DOUBLE DASH VERTICAL", "\xBA"}},
    {0x256D, {"BOX DRAWINGS LIGHT ARC DOWN AND RIGHT", "\xDA"}},
    {0x256E, {"BOX DRAWINGS LIGHT ARC DOWN AND LEFT", "\xBF"}},
    {0x256F, {"BOX DRAWINGS LIGHT ARC UP AND LEFT", "\xD9"}},
    {0x2570, {"BOX DRAWINGS LIGHT ARC UP AND RIGHT", "\xC0"}},
    {0x2571, {"BOX DRAWINGS LIGHT DIAGONAL UPPER RIGHT TO LOWER LEFT", "/"}},
    {0x2572, {"BOX DRAWINGS LIGHT DIAGONAL UPPER LEFT TO LOWER RIGHT", "\\"}},
    {0x2573, {"BOX DRAWINGS LIGHT DIAGONAL CROSS", "X"}},
    {0x2574, {"BOX DRAWINGS LIGHT LEFT", "\xC4"}},
    {0x2575, {"BOX DRAWINGS LIGHT UP", "\xB3"}},
    {0x2576, {"BOX DRAWINGS LIGHT RIGHT", "\xC4"}},
    {0x2577, {"BOX DRAWINGS LIGHT DOWN", "\xB3"}},
    {0x2581, {"LOWER ONE EIGHTH BLOCK", "_"}},
    {0x2582, {"LOWER ONE QUARTER BLOCK", "\xDC"}},
    {0x2583, {"LOWER THREE EIGHTHS BLOCK", "\xDC"}},
    {0x2585, {"LOWER FIVE EIGHTHS BLOCK", "\xDC"}},
    {0x2586, {"LOWER THREE QUARTERS BLOCK", "\xDB"}},
    {0x2587, {"LOWER SEVEN EIGHTHS BLOCK", "\xDB"}},
    {0x2589, {"LEFT SEVEN EIGHTHS BLOCK", "\xDB"}},
    {0x258A, {"LEFT THREE QUARTERS BLOCK", "\xDB"}},
    {0x258B, {"LEFT FIVE EIGHTHS BLOCK", "\xDD"}},
    {0x258D, {"LEFT THREE EIGHTHS BLOCK", "\xDD"}},
    {0x258E, {"LEFT ONE QUARTER BLOCK", "\xDD"}},
    {0x258F, {"LEFT ONE EIGHTH BLOCK", "\xDD"}},
    {0x2594, {"UPPER ONE EIGHTH BLOCK", "\xDF"}},
    {0x2595, {"RIGHT ONE EIGHTH BLOCK", "\xDE"}},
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
// Two places for each of the 0x80 letters, 256 in all. A letter's place follows from its position
// alone, so one blank too few would shift every letter after it; this catches a wrong total, but
// not two slips that cancel out. U+0152, for example, is letter 0x52 = 82 and has places 164 and
// 165, "OE".
static_assert(kLatinA.size() == 2 * 0x80);

// The unpacked form of kLatinA, one element a letter, empty until FindTransliteration first gets a
// character of the range. It exists because the function returns a pointer, which needs an object
// that outlives the call. Nothing writes to it after the filling, and pointers to its elements are
// in callers' hands from then on.
Transliteration latin_a[0x80];

}  // namespace

// An entry with an empty replacement and nullptr mean different things: U+200B has an entry that
// writes nothing, so the character is dropped, while U+00A5 has no entry here at all. A caller
// must test the pointer before it looks at the replacement.
const Transliteration* FindTransliteration(char32_t c) {
  // kEntries has no row from U+0100 to U+017F: one added there would never be found, as this
  // branch returns for the whole range.
  if (c >= 0x100 && c < 0x180) {
    // The initializer of a function's static runs once, at the first pass, and a concurrent caller
    // waits for it to end. So the loop is done before any element is read, and filled serves only
    // to trigger it; its value is always true.
    static const bool filled = [] {
      for (size_t i = 0; i < 0x80; ++i) {
        // Letter i has the places 2 i and 2 i + 1. For U+0141, i is 0x41 = 65, and places 130 and
        // 131 hold "L" and a blank.
        std::string_view pair = kLatinA.substr(2 * i, 2);
        // Only the second place is padding. "L " becomes "L", while "OE" for U+0152 and "'n" for
        // U+0149 keep both characters. Without this, a single letter would bring a blank into the
        // text.
        if (pair[1] == ' ') pair = pair.substr(0, 1);
        // The pair is still a view into kLatinA, so no characters are copied. The empty name tells
        // a caller that this table has none to give.
        latin_a[i] = {"", pair};
      }
      return true;
    }();
    (void)filled;
    // The range test above keeps the index from 0 to 0x7F.
    return &latin_a[c - 0x100];
  }
  // Finds the first row whose character is not below c, by halving the range. This holds only
  // while the rows stay in ascending order: a row out of place could hide itself or others without
  // any error.
  const auto* it = std::lower_bound(std::begin(kEntries), std::end(kEntries), c,
                                    [](const Entry& e, char32_t x) { return e.c < x; });
  // The row found may belong to a later character: U+00A5 lands on the row of U+00A6 and gives
  // nullptr. A character above U+FFFD lands on the end, which is no row, so that test must come
  // before it->c is read.
  return it != std::end(kEntries) && it->c == c ? &it->t : nullptr;
}

}  // namespace qh
