#include "editing/source_reading.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "support/utf8.h"

namespace qh {
namespace {

constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;
constexpr uint8_t kFormFeed = 12;
// The compiler's line limit (compiler/line_packer.h's kMaxLine).
constexpr size_t kLineLimit = 254;

#if defined(__SSE2__)
// Bit k for byte k of the 16 that equals c.
inline uint64_t Equal16(__m128i bytes, uint8_t c) {
  return static_cast<uint16_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(c)))));
}
#endif

// The set bits of x (a processor without a popcount of its own is no
// slower at this than at the call the compiler would make).
inline uint64_t Ones(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555ull;
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return (x * 0x0101010101010101ull) >> 56;
}

struct Masks {
  uint64_t lf = 0, cr = 0, ff = 0, high = 0;
};

// Bit k for byte k of the 64 at p.
Masks MasksOf(const uint8_t* p) {
  Masks m;
#if defined(__SSE2__)
  for (unsigned k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    m.lf |= Equal16(v, kLF) << (16 * k);
    m.cr |= Equal16(v, kCR) << (16 * k);
    m.ff |= Equal16(v, kFormFeed) << (16 * k);
    m.high |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(v))} << (16 * k);
  }
#else
  for (unsigned k = 0; k < 64; ++k) {
    m.lf |= uint64_t{p[k] == kLF} << k;
    m.cr |= uint64_t{p[k] == kCR} << k;
    m.ff |= uint64_t{p[k] == kFormFeed} << k;
    m.high |= uint64_t{p[k] >= 0x80} << k;
  }
#endif
  return m;
}

}  // namespace

void SourceLook::Take(const uint8_t* data, size_t n) {
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const Masks m = MasksOf(data + i);
    TakeBlock(data + i, m.lf, m.cr, m.ff, m.high);
  }
  TakeBytes(data + i, n - i);
}

void SourceLook::TakeBlock(const uint8_t* data, uint64_t lf, uint64_t cr, uint64_t ff,
                           uint64_t high) {
  if (utf8_ && (high != 0 || carried_ > 0)) TakeUtf8(data, 64);
  // A line that the compiler's limit cuts in this block: one byte at a
  // time, from the state the bytes before the block left.
  const unsigned first_cr = cr != 0 ? static_cast<unsigned>(__builtin_ctzll(cr)) : 64;
  if (!line_begins_ && line_chars_ + first_cr > kLineLimit) {
    if (cr == 0 && !after_cr_) {
      // No CR (a text with LF ends, say): every line feed is bare, and the
      // limit cuts the line once at most, a block being shorter than it.
      // The piece after the cut begins a line, which a form feed makes a
      // chapter line.
      bare_line_feeds_ += Ones(lf);
      const size_t cut = kLineLimit - line_chars_;
      if (cut < 64) {
        chapter_lines_ += (ff >> cut) & 1;
        line_chars_ = 64 - cut;
      } else {
        line_chars_ += 64;
      }
      return;
    }
    const bool utf8 = utf8_;
    utf8_ = false;  // looked at already
    TakeBytes(data, 64);
    utf8_ = utf8;
    return;
  }
  const uint64_t after_cr = cr << 1 | uint64_t{after_cr_};  // the bytes right after a CR
  const uint64_t swallowed = lf & after_cr;                  // the line feeds of CR LF
  if (lf != 0) {
    crlf_ends_ += Ones(swallowed);
    bare_line_feeds_ += Ones(lf & ~after_cr);
  }
  // Where lines begin: after a CR, after the LF of a CR LF, and at the
  // first byte when a line begins there (unless it is such an LF).
  const uint64_t begins =
      (after_cr & ~lf) | (swallowed << 1) | uint64_t{line_begins_ && !after_cr_};
  if (ff != 0) chapter_lines_ += Ones(begins & ff);
  after_cr_ = (cr >> 63) != 0;
  if (after_cr_ || (swallowed >> 63) != 0) {
    line_begins_ = true;
    line_chars_ = 0;
  } else if (begins != 0) {
    // No CR follows the last line's beginning: the rest are its characters.
    line_begins_ = false;
    line_chars_ = static_cast<size_t>(__builtin_clzll(begins)) + 1;
  } else {
    line_chars_ += 64;
  }
}

void SourceLook::TakeBytes(const uint8_t* data, size_t n) {
  for (size_t k = 0; k < n; ++k) {
    const uint8_t b = data[k];
    if (b == kLF) {
      ++(after_cr_ ? crlf_ends_ : bare_line_feeds_);
      if (after_cr_) {
        after_cr_ = false;
        continue;
      }
    }
    after_cr_ = false;
    if (!line_begins_ && line_chars_ == kLineLimit) line_begins_ = true;
    if (line_begins_) {
      if (b == kFormFeed) ++chapter_lines_;
      line_begins_ = false;
      line_chars_ = 0;
    }
    if (b == kCR) {
      line_begins_ = after_cr_ = true;
    } else {
      ++line_chars_;
    }
  }
  if (utf8_ && n > 0) TakeUtf8(data, n);
}

void SourceLook::TakeUtf8(const uint8_t* data, size_t n) {
  const uint8_t* p = data;
  const uint8_t* end = data + n;
  char32_t c;
  size_t skip;
  // A sequence that the last stretch cut ends in this one, or is broken.
  while (carried_ > 0 && p < end) {
    carry_[carried_++] = *p++;
    const size_t length = DecodeUtf8(carry_, carry_ + carried_, &c, &skip);
    if (length > 0) {
      ++beyond_ascii_;
      carried_ = 0;
    } else if (skip < carried_ || carried_ == sizeof carry_) {
      utf8_ = false;
      return;
    }
  }
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const size_t length = DecodeUtf8(p, end, &c, &skip);
    if (length > 0) {
      ++beyond_ascii_;
      p += length;
    } else if (p + skip == end) {
      std::memcpy(carry_, p, skip);
      carried_ = skip;
      return;
    } else {
      utf8_ = false;
      return;
    }
  }
}

void SourceLook::Finish() {
  if (carried_ > 0) utf8_ = false;
  carried_ = 0;
}

std::string SourceLook::Description() const {
  std::string ends;
  if (bare_line_feeds_ > 0) ends = crlf_ends_ > 0 ? "LF and CR LF" : "LF";
  else if (crlf_ends_ > 0) ends = "CR LF";
  return ends.empty() ? "UTF-8 text" : "UTF-8 text with " + ends + " line ends";
}

int LookAtSource(SourceBytes& source, SourceLook* look) {
  for (;;) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (int code = source.Next(&data, &size)) return code;
    if (size == 0) break;
    look->Take(data, size);
  }
  look->Finish();
  return 0;
}

}  // namespace qh
