#include "browser/cell_grid.h"

#include <algorithm>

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
    const auto lead = static_cast<uint8_t>(utf8[i]);
    size_t n = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    char32_t ch = n == 1 ? lead : n == 2 ? lead & 0x1F : n == 3 ? lead & 0x0F : lead & 0x07;
    bool valid = n != 0 && i + n <= utf8.size();
    for (size_t k = 1; valid && k < n; ++k) {
      const auto next = static_cast<uint8_t>(utf8[i + k]);
      valid = (next >> 6) == 2;
      ch = (ch << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no UTF-8.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (valid && (ch < kLeast[n] || ch > 0x10FFFF || (ch >= 0xD800 && ch < 0xE000)))
      valid = false;
    if (!valid) {
      out += kReplacement;
      ++i;
      continue;
    }
    out += ActsOnTerminal(ch) ? kReplacement : ch;
    i += n;
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

}  // namespace qh
