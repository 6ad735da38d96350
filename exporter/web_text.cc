#include "exporter/web_text.h"

#include <cstdint>
#include <cstring>

#include "qhelp/display.h"
#include "support/utf8.h"

namespace qh {
namespace {

const char* HtmlReference(char32_t c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    default: return nullptr;
  }
}

bool IsAsciiPunctuation(char32_t c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
         (c >= '{' && c <= '~');
}

// The form of each byte, padded to 8 bytes so that it is copied with one
// fixed-size move.
struct FormTable {
  char bytes[256][8] = {};
  uint8_t size[256] = {};
  size_t widest = 0;  // the longest form

  void Set(int b, std::string_view form) {
    form.copy(bytes[b], sizeof bytes[b]);
    size[b] = static_cast<uint8_t>(form.size());
    if (form.size() > widest) widest = form.size();
  }
};

// The forms of every byte, worked out once: an export of the benchmark's
// file converts some 60 million of them.
struct ByteForms {
  FormTable html, markdown, plain;

  ByteForms() {
    for (int b = 0; b < 256; ++b) {
      const char32_t c = DisplayChar(static_cast<uint8_t>(b));
      const std::string shown = DisplayText(std::string(1, static_cast<char>(b)));
      plain.Set(b, shown);
      const char* ref = HtmlReference(c);
      html.Set(b, ref ? std::string_view(ref) : std::string_view(shown));
      if (c == '\t')
        markdown.Set(b, " ");
      else if (IsAsciiPunctuation(c))
        markdown.Set(b, std::string("\\") + static_cast<char>(c));
      else
        markdown.Set(b, shown);
    }
  }
};

const ByteForms& Forms() {
  static const ByteForms forms;
  return forms;
}

// Makes room for the longest forms, then moves 8 bytes per character and
// steps by the form's size: one pass, no per-character append.
void AppendEach(std::string& out, std::string_view cp437, const FormTable& forms) {
  const size_t at = out.size();
  out.resize(at + forms.widest * cp437.size() + 8);
  char* p = out.data() + at;
  for (char c : cp437) {
    const auto b = static_cast<uint8_t>(c);
    std::memcpy(p, forms.bytes[b], 8);
    p += forms.size[b];
  }
  out.resize(static_cast<size_t>(p - out.data()));
}

// Calls take(c, bytes) for each character of a UTF-8 text with the bytes
// that encode it; a byte that begins no valid sequence, and every control
// character but tab and line feed, gives U+FFFD.
template <typename Take>
void EachUtf8(std::string_view s, Take take) {
  size_t i = 0;
  while (i < s.size()) {
    char32_t c = 0;
    const size_t n = DecodeUtf8(s, i, &c);
    const bool control = n > 0 && ((c < 0x20 && c != '\t' && c != '\n') || (c >= 0x7F && c < 0xA0));
    if (n == 0 || control) {
      take(char32_t{0xFFFD}, std::string_view("\xEF\xBF\xBD"));
    } else {
      take(c, s.substr(i, n));
    }
    i += n == 0 ? 1 : n;
  }
}

}  // namespace

void AppendHtmlCp437(std::string& out, std::string_view cp437) {
  AppendEach(out, cp437, Forms().html);
}

void AppendMarkdownCp437(std::string& out, std::string_view cp437) {
  AppendEach(out, cp437, Forms().markdown);
}

void AppendPlainCp437(std::string& out, std::string_view cp437) {
  AppendEach(out, cp437, Forms().plain);
}

void AppendHtmlUtf8(std::string& out, std::string_view utf8) {
  EachUtf8(utf8, [&out](char32_t c, std::string_view bytes) {
    if (const char* ref = HtmlReference(c))
      out += ref;
    else
      out += bytes;
  });
}

void AppendMarkdownUtf8(std::string& out, std::string_view utf8) {
  EachUtf8(utf8, [&out](char32_t c, std::string_view bytes) {
    if (IsAsciiPunctuation(c)) out += '\\';
    if (c == '\t' || c == '\n')
      out += ' ';
    else
      out += bytes;
  });
}

}  // namespace qh
