// The characters of `qhelp text` and `qhelp source`: every byte of a help
// text (code page 437) as one Unicode character, and back.
//
// The mapping is injective, so that a text can be edited in any UTF-8
// editor and turned back into exactly the bytes it came from. It gives
// nothing that could act on a terminal or an editor: no NUL, no CR, no LF
// inside a line, no escape or other control character but the two a help
// text needs as they are:
//
//   0x00          U+2400 SYMBOL FOR NUL (a DOS screen shows a blank there,
//                 which would be the blank's own character)
//   0x09          TAB, kept
//   0x0C          FORM FEED, kept: it begins every chapter line
//   0x01..0x1F    otherwise the graphics a DOS screen shows for them:
//                 U+263A WHITE SMILING FACE for 0x01 ... U+25BC BLACK
//                 DOWN-POINTING TRIANGLE for 0x1F, 0x0A U+25D9 INVERSE WHITE
//                 CIRCLE, 0x0D U+266A EIGHTH NOTE, 0x1A U+2192 RIGHTWARDS
//                 ARROW, 0x1B U+2190 LEFTWARDS ARROW
//   0x20..0x7E    ASCII, unchanged
//   0x7F          U+2302 HOUSE
//   0x80..0xFF    code page 437 as the C library's iconv has it (0x80 U+00C7
//                 ... 0xC4 U+2500 BOX DRAWINGS LIGHT HORIZONTAL ... 0xFF
//                 U+00A0 NO-BREAK SPACE)
//
// The full table is in man/qhelp.1. Going back, every character of the
// table gives its byte, and so do the ASCII control characters U+0000 to
// U+001F and U+007F themselves (what a text written by hand may hold);
// line ends are the reader's business.
#ifndef QH_EDITING_TEXT_MAPPING_H_
#define QH_EDITING_TEXT_MAPPING_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace qh {

// The character that stands for the byte in a text.
char32_t TextChar(uint8_t byte);

// Appends the UTF-8 form of the n bytes of a help text line.
void AppendLineAsText(std::string& out, const uint8_t* bytes, size_t n);
// Writes the UTF-8 form of the n bytes of a help text line to `to`, which
// holds at least 3 n + 1 bytes (the bytes beyond the form may be written
// over), and returns its length.
size_t LineAsText(const uint8_t* bytes, size_t n, char* to);

// The byte that the character stands for, or -1 when it stands for none
// (it has no code page 437 form).
int TextByte(char32_t c);

}  // namespace qh

#endif  // QH_EDITING_TEXT_MAPPING_H_
