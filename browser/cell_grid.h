// The screen as the browser draws it: a grid of cells, each a character
// and the style it is drawn in. The terminal layer turns styles into
// attributes and colours; tests read a grid as text.
#ifndef QH_BROWSER_CELL_GRID_H_
#define QH_BROWSER_CELL_GRID_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qh {

enum class Style : uint8_t {
  kText,
  kTitle,       // the title line
  kStatus,      // the status line
  kAlert,       // a message about a fault, in the status line
  kLink,        // a word that names a chapter
  kLinkChosen,  // the link that Enter follows
  kMatch,       // a match of the search
  kMatchCurrent,  // the match that the search went to last
  kHeading,     // a chapter line
  kDamaged,     // a damaged line
  kSelected,    // the chosen row of the chapter list
  kFaint,       // a stand-in for a missing name
};

struct Cell {
  char32_t ch = U' ';
  Style style = Style::kText;
};

class CellGrid {
 public:
  // A grid of blank text cells; sizes below 0 count as 0.
  CellGrid(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  const Cell& at(int x, int y) const { return cells_[Index(x, y)]; }

  // Sets one cell; a place outside the grid is ignored.
  void Put(int x, int y, char32_t ch, Style style);
  // Gives every cell of row y the style (keeping its character).
  void StyleRow(int y, Style style);
  // Writes UTF-8 text from column x on, one cell per character, cut at the
  // right edge; returns the column after it. Bytes that are not UTF-8 and
  // characters that would act on a terminal (C0 and C1 controls, DEL) are
  // drawn as U+FFFD.
  int PutText(int x, int y, std::string_view utf8, Style style);

  // Row y as UTF-8, without the blanks at its end.
  std::string RowText(int y) const;
  // Every row as RowText gives it, each ended by '\n'.
  std::string Text() const;
  // Row y with one letter per cell for its style: '.' text, 'T' title,
  // 'S' status, 'A' alert, 'L' link, 'C' chosen link, 'M' match,
  // 'N' the current match, 'H' heading, 'D' damaged, 'E' selected row,
  // 'F' faint.
  std::string RowStyles(int y) const;

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }

  int width_;
  int height_;
  std::vector<Cell> cells_;
};

// The characters of UTF-8 text, as PutText draws them.
std::u32string DecodeForScreen(std::string_view utf8);

}  // namespace qh

#endif  // QH_BROWSER_CELL_GRID_H_
