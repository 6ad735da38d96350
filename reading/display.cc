#include "qhelp/display.h"

#include "reading/cp437.h"
#include "support/utf8.h"

namespace qh {

char32_t DisplayChar(uint8_t byte) { return Cp437Char(byte); }

std::string DisplayText(std::string_view cp437) { return Cp437ToUtf8(cp437); }

bool TypedToCp437(std::string_view utf8, std::string* cp437) {
  return Utf8ToCp437(utf8, cp437);
}

namespace {

void AppendEscaped(std::string& out, uint8_t byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

}  // namespace

std::string TerminalSafe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char32_t c = 0;
    const size_t n = DecodeUtf8(text, i, &c);
    const bool control = c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
    if (n == 0 || control) {
      // An invalid byte alone; a control character byte by byte.
      const size_t bytes = n == 0 ? 1 : n;
      for (size_t k = 0; k < bytes; ++k) AppendEscaped(out, static_cast<uint8_t>(text[i + k]));
      i += bytes;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace qh
