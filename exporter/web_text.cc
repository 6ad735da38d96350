#include "exporter/web_text.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Printable ASCII other than the four characters HTML escapes: most of
// the bytes of any help file, and in every form but Markdown's their own
// form, so that they are copied 16 at a time.
constexpr bool Verbatim(int b) {
  return b >= 0x20 && b <= 0x7E && b != '&' && b != '<' && b != '>' && b != '"';
}

// The form of each byte, padded to 8 bytes so that it is copied with one
// fixed-size move.
struct FormTable {
  char bytes[256][8] = {};
  uint8_t size[256] = {};
  bool verbatim = true;  // every Verbatim byte is its own form

  void Set(int b, std::string_view form) {
    form.copy(bytes[b], sizeof bytes[b]);
    size[b] = static_cast<uint8_t>(form.size());
    if (Verbatim(b) && form != std::string(1, static_cast<char>(b))) verbatim = false;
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

// Input bytes converted into a buffer on the stack at a time: the buffer
// is appended once, so that the output string is never filled with room
// that the forms then overwrite.
constexpr size_t kChunk = 256;

// Converts n <= kChunk bytes into p, which has room for 8 * n + 16, moving
// 8 bytes per character and stepping by the form's size; where the table
// allows, runs of Verbatim bytes go 16 at a time. Returns the end.
char* ConvertChunk(char* p, const uint8_t* in, size_t n, const FormTable& forms) {
  size_t i = 0;
#if defined(__SSE2__)
  if (forms.verbatim) {
    const __m128i low = _mm_set1_epi8(0x1F), high = _mm_set1_epi8(0x7F);
    const __m128i amp = _mm_set1_epi8('&'), lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>'),
                  quot = _mm_set1_epi8('"');
    while (i + 16 <= n) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
      // Signed: the bytes from 0x80 are negative, below 0x1F.
      const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(v, low), _mm_cmplt_epi8(v, high));
      const __m128i markup =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, lt)),
                       _mm_or_si128(_mm_cmpeq_epi8(v, gt), _mm_cmpeq_epi8(v, quot)));
      const unsigned verbatim =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(markup, printable)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
      if (verbatim == 0xFFFF) {
        p += 16;
        i += 16;
        continue;
      }
      // The verbatim bytes before the first other one are in place; that
      // one takes its form.
      const int run = __builtin_ctz(~verbatim);
      p += run;
      i += static_cast<size_t>(run);
      std::memcpy(p, forms.bytes[in[i]], 8);
      p += forms.size[in[i]];
      ++i;
    }
  }
#endif
  for (; i < n; ++i) {
    std::memcpy(p, forms.bytes[in[i]], 8);
    p += forms.size[in[i]];
  }
  return p;
}

void AppendEach(std::string& out, std::string_view cp437, const FormTable& forms) {
  char buffer[8 * kChunk + 16];
  const auto* in = reinterpret_cast<const uint8_t*>(cp437.data());
  for (size_t at = 0; at < cp437.size(); at += kChunk) {
    const size_t n = cp437.size() - at < kChunk ? cp437.size() - at : kChunk;
    out.append(buffer, static_cast<size_t>(ConvertChunk(buffer, in + at, n, forms) - buffer));
  }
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
