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

// The invisible characters that change how a terminal lays text out: the
// zero-width spaces and joiners, and every bidirectional control (the
// direction marks, embeddings, overrides and isolates): a name can be
// shown reversed by U+202E.
bool Invisible(char32_t c) {
  return c == 0x061C || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

void AppendCodePoint(std::string& out, char32_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 15];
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
    } else if (Invisible(c)) {
      AppendCodePoint(out, c);
      i += n;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace qh
