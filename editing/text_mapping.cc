#include "editing/text_mapping.h"

#include <array>
#include <bit>
#include <cstring>

#include "qhelp/display.h"
#include "support/utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qh {
namespace {

constexpr uint8_t kTab = 0x09;
constexpr uint8_t kFormFeed = 0x0C;
constexpr char32_t kSymbolForNull = 0x2400;

// Each byte's UTF-8 form, its bytes in the low bytes of a word (so that
// one store of four bytes writes it), and its length.
struct Utf8Form {
  uint32_t bytes;
  uint32_t length;
};

Utf8Form Encode(char32_t c) {
  char bytes[4];
  const size_t n = EncodeUtf8(c, bytes);
  Utf8Form form{0, static_cast<uint32_t>(n)};
  for (size_t k = 0; k < n; ++k) form.bytes |= uint32_t{static_cast<uint8_t>(bytes[k])} << (8 * k);
  return form;
}

// The characters of the first plane, which all the bytes' characters are in.
constexpr char32_t kPlane = 0x10000;

struct Tables {
  std::array<Utf8Form, 256> forms;
  // For the way back, the byte of each character of the plane, or -1: a
  // look-up, as a text in UTF-8 asks it for every character past ASCII.
  std::array<int16_t, kPlane> back;
};

const Tables& TheTables() {
  static const Tables tables = [] {
    Tables t;
    t.back.fill(-1);
    for (int b = 0; b < 256; ++b) {
      const char32_t c = TextChar(static_cast<uint8_t>(b));
      t.forms[b] = Encode(c);
      if (c < kPlane) t.back[c] = static_cast<int16_t>(b);
    }
    return t;
  }();
  return tables;
}

}  // namespace

char32_t TextChar(uint8_t byte) {
  // The screen's graphics, but for the three bytes a text keeps apart.
  if (byte == 0x00) return kSymbolForNull;
  if (byte == kTab || byte == kFormFeed) return byte;
  return DisplayChar(byte);
}

void AppendLineAsText(std::string& out, const uint8_t* bytes, size_t n) {
  const size_t start = out.size();
  // Room for three bytes a character and the fourth of the last store.
  out.resize(start + 3 * n + 1);
  out.resize(start + LineAsText(bytes, n, out.data() + start));
}

size_t LineAsText(const uint8_t* bytes, size_t n, char* const start) {
  static_assert(std::endian::native == std::endian::little,
                "a form's bytes are stored from the low end of its word");
  const Tables& t = TheTables();
  char* to = start;
  auto each = [&](size_t from, size_t end) {
    for (size_t i = from; i < end; ++i) {
      const Utf8Form form = t.forms[bytes[i]];
      std::memcpy(to, &form.bytes, 4);
      to += form.length;
    }
  };
  size_t i = 0;
#if defined(__SSE2__)
  // Printable ASCII stands for itself: sixteen such bytes go as they are.
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    // Below the blank as signed bytes: the controls, and 0x80 to 0xFF.
    const __m128i other = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)),
                                       _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)));
    if (_mm_movemask_epi8(other) != 0) {
      each(i, i + 16);
      continue;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
    to += 16;
  }
#endif
  each(i, n);
  return static_cast<size_t>(to - start);
}

int TextByte(char32_t c) {
  // ASCII, the controls among it too, stands for itself.
  if (c <= 0x7F) return static_cast<int>(c);
  return c < kPlane ? TheTables().back[c] : -1;
}

}  // namespace qh
