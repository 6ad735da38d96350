#include "editing/source_reading.h"

#include <cstring>

#include "support/utf8.h"

namespace qh {
namespace {

constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;

}  // namespace

void SourceLook::Take(const uint8_t* data, size_t n) {
  if (n == 0) return;
  const uint8_t* end = data + n;
  for (const uint8_t* p = data; p < end; ++p) {
    p = static_cast<const uint8_t*>(std::memchr(p, kLF, static_cast<size_t>(end - p)));
    if (p == nullptr) break;
    const bool after_cr = p == data ? after_cr_ : p[-1] == kCR;
    ++(after_cr ? crlf_ends_ : bare_line_feeds_);
  }
  after_cr_ = end[-1] == kCR;
  if (utf8_) TakeUtf8(data, n);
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
