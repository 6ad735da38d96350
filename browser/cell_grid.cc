/*
 * Holds the screen as one row-by-row array that drawing calls fill and text readers turn back into
 * strings. PutText decodes through DecodeForScreen and stores through Put, whose bounds check
 * drops cells outside the grid. at() has no such check, so the readers test the row first.
 */
#include "browser/cell_grid.h"

#include <algorithm>

#include "support/utf8.h"

namespace qh {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool ActsOnTerminal(char32_t ch) { return ch < 0x20 || (ch >= 0x7F && ch < 0xA0); }

}  // namespace

CellGrid::CellGrid(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      cells_(static_cast<size_t>(width_) * height_) {}

void CellGrid::Put(int x, int y, char32_t ch, Style style) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  cells_[Index(x, y)] = {ch, style};
}

void CellGrid::StyleRow(int y, Style style) {
  if (y < 0 || y >= height_) return;
  for (int x = 0; x < width_; ++x) cells_[Index(x, y)].style = style;
}

int CellGrid::PutText(int x, int y, std::string_view utf8, Style style) {
  for (char32_t ch : DecodeForScreen(utf8)) {
    if (x >= width_) break;
    // x advances even where Put drops the cell: from x = -2, the third character lands in column
    // 0.
    Put(x++, y, ch, style);
  }
  return x;
}

std::string CellGrid::RowText(int y) const {
  std::string out;
  if (y < 0 || y >= height_) return out;
  int end = width_;
  while (end > 0 && at(end - 1, y).ch == U' ') --end;
  for (int x = 0; x < end; ++x) AppendUtf8(out, at(x, y).ch);
  return out;
}

std::string CellGrid::Text() const {
  std::string out;
  for (int y = 0; y < height_; ++y) out += RowText(y) + "\n";
  return out;
}

std::string CellGrid::RowStyles(int y) const {
  // Indexed by the number of the Style, so the order must follow the enum: kMatch is 6 and gives
  // 'M'.
  static constexpr char kLetters[] = ".TSALCMNHDEF";
  std::string out;
  if (y < 0 || y >= height_) return out;
  for (int x = 0; x < width_; ++x) out += kLetters[static_cast<int>(at(x, y).style)];
  return out;
}

std::u32string DecodeForScreen(std::string_view utf8) {
  std::u32string out;
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t ch;
    const size_t n = DecodeUtf8(utf8, i, &ch);
    // A byte that begins no character stands for itself, as one cell.
    out += n == 0 || ActsOnTerminal(ch) ? kReplacement : ch;
    i += n == 0 ? 1 : n;
  }
  return out;
}

}  // namespace qh
