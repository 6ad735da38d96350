// What a terminal without UTF-8 shows instead of the characters of code
// page 437: lines and corners of boxes as - | + and =, blocks and shades
// as #, accented letters without their accents.
#ifndef QH_BROWSER_ASCII_STAND_IN_H_
#define QH_BROWSER_ASCII_STAND_IN_H_

namespace qh {

// The printable ASCII character that stands in for ch ('?' when none
// fits); ch itself when it is printable ASCII.
char AsciiStandIn(char32_t ch);

}  // namespace qh

#endif  // QH_BROWSER_ASCII_STAND_IN_H_
