// The help texts' characters on a modern screen: code page 437 in UTF-8,
// as a DOS screen shows each byte.
#ifndef QHELP_DISPLAY_H_
#define QHELP_DISPLAY_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qh {

// The Unicode character that a DOS screen shows for the byte. Bytes 0x80 to
// 0xFF give their code page 437 characters; control bytes give their screen
// graphics instead of acting on a terminal (the form feed of a chapter line
// is U+2640); NUL shows as a blank and tab stays a tab.
char32_t DisplayChar(uint8_t byte);

// The UTF-8 form of a text in code page 437, each byte as DisplayChar
// gives it. Nothing in it can act on a terminal but the tab.
std::string DisplayText(std::string_view cp437);

// A chapter line, a line whose first character is a form feed, is shown as
// a heading: the text after the form feed. Where the shown text of a line
// begins among its bytes: 1 for a chapter line, else 0. (The raw forms,
// show --raw and text, keep the form feed.)
inline size_t ShownFrom(std::string_view line) {
  return !line.empty() && line[0] == '\f' ? 1 : 0;
}
inline bool IsChapterLine(std::string_view line) { return ShownFrom(line) == 1; }

// The code page 437 form of a UTF-8 text, as a user types a chapter name:
// false when the text is not UTF-8 or holds a character that code page 437
// lacks.
bool TypedToCp437(std::string_view utf8, std::string* cp437);

// A text that comes from outside the help file, such as a file name or what
// a user typed, made safe to print on a terminal: UTF-8 is kept, and every
// byte that could act on a terminal (the C0 controls, tab included, DEL,
// the C1 controls U+0080..U+009F) or is not part of valid UTF-8 is shown
// as \xHH; the invisible characters that change the text's layout (the
// zero-width spaces and joiners and the direction marks U+200B..U+200F,
// the embeddings and overrides U+202A..U+202E, the isolates
// U+2066..U+2069, the Arabic letter mark U+061C) are shown as \u202E. Every name and typed text in qhelp's messages and results goes
// through here; chapter names, being code page 437, go through
// DisplayText.
std::string TerminalSafe(std::string_view text);

}  // namespace qh

#endif  // QHELP_DISPLAY_H_
