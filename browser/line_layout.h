// Where the characters of a line stand on screen: one column per
// character as a DOS screen shows it, a tab filling up to the next multiple
// of eight; a chapter line, a heading, without its form feed.
#ifndef QH_BROWSER_LINE_LAYOUT_H_
#define QH_BROWSER_LINE_LAYOUT_H_

#include <cstddef>
#include <string_view>
#include <vector>

namespace qh {

inline constexpr size_t kTabStop = 8;

struct ScreenColumn {
  char32_t ch;   // what the column shows (a blank for the tab's columns)
  size_t index;  // the character of the line it belongs to
};

// The columns of a line of code page 437 bytes.
std::vector<ScreenColumn> LayOutLine(std::string_view cp437);

// The column where character `index` of the line begins (the line's width
// for an index at or past its end).
size_t ColumnOf(std::string_view cp437, size_t index);

}  // namespace qh

#endif  // QH_BROWSER_LINE_LAYOUT_H_
