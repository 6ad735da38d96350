// Code page 437, the character set of the help texts, shown on a UTF-8
// terminal.
#ifndef QH_READING_CP437_H_
#define QH_READING_CP437_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace qh {

// The Unicode character that a DOS screen shows for the byte. Bytes 0x80 to
// 0xFF give their code page 437 characters (0xC4 the horizontal line, 0xFF
// the no-break space). Control bytes give their screen graphics instead of
// acting on the terminal (0x0C the form feed of a chapter line is U+2640,
// 0x1B escape is U+2190, 0x7F is U+2302), so that nothing in a damaged or
// hostile file can move the cursor or change the terminal. NUL shows as a
// blank, as on the DOS screen; tab stays a tab.
char32_t Cp437Char(uint8_t byte);

// Appends the UTF-8 form of the byte's character.
void AppendCp437AsUtf8(std::string& out, uint8_t byte);

// The UTF-8 form of a whole text in code page 437.
std::string Cp437ToUtf8(std::string_view text);

// The code page 437 form of a UTF-8 text, as a user types a chapter name
// on a modern terminal: false when the text is not UTF-8 or holds a
// character that code page 437 lacks. A blank gives the byte 0x20.
bool Utf8ToCp437(std::string_view text, std::string* out);

}  // namespace qh

#endif  // QH_READING_CP437_H_
