/*
 * Maps the bytes of a line to screen columns, as a full list or for one index. Both functions must
 * step tabs alike to agree.
 */
#include "browser/line_layout.h"

#include <cstdint>

#include "qhelp/display.h"

namespace qh {

std::vector<ScreenColumn> LayOutLine(std::string_view cp437) {
  std::vector<ScreenColumn> columns;
  columns.reserve(cp437.size());
  for (size_t i = ShownFrom(cp437); i < cp437.size(); ++i) {
    if (cp437[i] == '\t') {
      do columns.push_back({U' ', i});
      while (columns.size() % kTabStop != 0);
      continue;
    }
    columns.push_back({DisplayChar(static_cast<uint8_t>(cp437[i])), i});
  }
  return columns;
}

size_t ColumnOf(std::string_view cp437, size_t index) {
  size_t column = 0;
  // For "a\tb" and index 2, 'a' gives 1 and the tab (1 / 8 + 1) * 8 = 8.
  for (size_t i = ShownFrom(cp437); i < cp437.size() && i < index; ++i)
    column = cp437[i] == '\t' ? (column / kTabStop + 1) * kTabStop : column + 1;
  return column;
}

}  // namespace qh
