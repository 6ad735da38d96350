// A short string: a length byte (0..255) and that many bytes. Source lines,
// packed lines and text lines are all short strings; what a given one may
// hold (254 characters for a source line, 255 bytes for a packed line) is
// up to its user.
#ifndef QH_BUFIO_SHORT_STRING_H_
#define QH_BUFIO_SHORT_STRING_H_

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace qh {

struct ShortString {
  uint8_t length = 0;
  uint8_t chars[255];

  std::string_view view() const {
    return std::string_view(reinterpret_cast<const char*>(chars), length);
  }
  // Stores text, cut to 255 bytes.
  void assign(std::string_view text) {
    length = static_cast<uint8_t>(text.size() > 255 ? 255 : text.size());
    std::memcpy(chars, text.data(), length);
  }
};

}  // namespace qh

#endif  // QH_BUFIO_SHORT_STRING_H_
